#pragma once
// Hands one embedded mesh to GL through client arrays, with its texture.
#include "aircraft/mesh.h"

// Binds and enables the texture, draws the mesh's vertexCount vertices as independent
// triangles, then disables the three client arrays and texturing again. A translucent mesh
// is drawn with blending on while its texture is enabled.
void drawTexturedMesh(const MeshTable& mesh, unsigned int texture, bool translucent = false);
