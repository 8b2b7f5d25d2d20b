// Placeholder until the mesh generator writes this file.
#include "aircraft/meshes/meshes.h"

const MeshTable tu95Fuselage = {0, nullptr, nullptr, nullptr};
const MeshTable tu95Wings = {0, nullptr, nullptr, nullptr};
