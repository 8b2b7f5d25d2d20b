#include "meshes/meshes.h"

// Placeholder: the mesh tables are not generated yet.
void writeMeshSources(const std::string&) {}
