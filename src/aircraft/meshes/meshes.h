#pragma once
#include "aircraft/mesh.h"

// Generated tables (see tools/assetgen/meshes), in storage and drawing order.
extern const MeshTable drakenBody;
extern const MeshTable drakenCanopy;
extern const MeshTable drakenGear;
extern const MeshTable drakenStoreRight;
extern const MeshTable drakenStoreLeft;
extern const MeshTable drakenFlame;
extern const MeshTable tu95Fuselage;
extern const MeshTable tu95Wings;
