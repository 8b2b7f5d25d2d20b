#pragma once

// One embedded aircraft mesh: every three vertices form an independent triangle.
struct MeshTable {
    int vertexCount;          // multiple of 3
    const float* positions;   // 3 floats per vertex, model units
    const float* normals;     // 3 floats per vertex, unit length
    const float* texCoords;   // 2 floats per vertex, or nullptr (the flame)
};
