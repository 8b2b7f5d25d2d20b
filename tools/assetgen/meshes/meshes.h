#pragma once
#include <string>

// Writes draken_meshes.cpp and tu95_meshes.cpp into dir.
void writeMeshSources(const std::string& dir);

// The text of each generated file.
std::string drakenMeshSource();
std::string tu95MeshSource();
