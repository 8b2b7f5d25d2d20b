// Placeholder until the mesh generator writes this file.
#include "aircraft/meshes/meshes.h"

// Each of these tables holds no vertices, so drawTexturedMesh asks glDrawArrays for zero of them
// and nothing is drawn.
const MeshTable drakenBody = {0, nullptr, nullptr, nullptr};
const MeshTable drakenCanopy = {0, nullptr, nullptr, nullptr};
const MeshTable drakenGear = {0, nullptr, nullptr, nullptr};
const MeshTable drakenStoreRight = {0, nullptr, nullptr, nullptr};
const MeshTable drakenStoreLeft = {0, nullptr, nullptr, nullptr};
const MeshTable drakenFlame = {0, nullptr, nullptr, nullptr};
