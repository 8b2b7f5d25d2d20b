#pragma once
// The two aircraft, each mesh built at its exact vertex count and fitted to its extents.
#include "meshes/geometry.h"

struct DrakenMeshes {
    MeshBuilder body, canopy, gear, storeRight, storeLeft, flame;
};
DrakenMeshes buildDraken();

struct Tu95Meshes {
    MeshBuilder fuselage, wings;
};
Tu95Meshes buildTu95();

// Texture atlas regions shared by the mesh generator and the pictures.
namespace atlas {
// J35 body picture
constexpr UvRect kDrakenTop{0.01, 0.01, 0.41, 0.83};      // seen from above: x up the picture, z across
constexpr UvRect kDrakenBottom{0.43, 0.01, 0.83, 0.83};   // seen from below, same orientation
constexpr UvRect kDrakenSide{0.01, 0.855, 0.83, 0.995};   // seen from the side: x across, y up
constexpr UvRect kDrakenCanopy{0.855, 0.895, 0.985, 0.975};
constexpr UvRect kDrakenDark{0.87, 0.05, 0.97, 0.15};     // intake and nozzle openings
// the body's model-space window mapped onto the views above
constexpr double kDrakenXMin = -5.9, kDrakenXMax = 9.35, kDrakenZHalf = 4.8;
constexpr double kDrakenYMin = 0.3, kDrakenYMax = 3.65;

// gear picture
constexpr UvRect kGearTyre{0.0, 0.0, 1.0, 0.25};
constexpr UvRect kGearHub{0.0, 0.25, 0.5, 0.75};
constexpr UvRect kGearStrut{0.5, 0.25, 1.0, 0.5};
constexpr UvRect kGearDoor{0.5, 0.5, 1.0, 0.75};
constexpr UvRect kGearDoorInside{0.0, 0.75, 1.0, 1.0};

// stores picture: left store below, right store above (different serials)
constexpr UvRect kStoreLeft{0.0, 0.0, 1.0, 0.5};
constexpr UvRect kStoreRight{0.0, 0.5, 1.0, 1.0};

// Tu-95 fuselage picture
constexpr UvRect kTuSideRight{0.0, 0.0, 1.0, 0.2};
constexpr UvRect kTuSideLeft{0.0, 0.2, 1.0, 0.4};
constexpr UvRect kTuTop{0.0, 0.4, 1.0, 0.55};
constexpr UvRect kTuBottom{0.0, 0.55, 1.0, 0.7};
constexpr UvRect kTuNacelle{0.0, 0.7, 1.0, 0.95};
constexpr UvRect kTuDark{0.02, 0.96, 0.1, 0.99};
constexpr double kTuXMin = -28.0, kTuXMax = 20.3, kTuYMin = -1.6, kTuYMax = 1.45, kTuZHalf = 1.5;
constexpr double kTuNacelleXMin = -9.0, kTuNacelleXMax = 10.0;

// Tu-95 wings picture
constexpr UvRect kTuWingTop{0.0, 0.0, 1.0, 0.38};
constexpr UvRect kTuWingBottom{0.0, 0.39, 1.0, 0.77};
constexpr UvRect kTuFin{0.0, 0.78, 0.5, 1.0};
constexpr UvRect kTuTail{0.5, 0.78, 1.0, 1.0};
constexpr double kTuWingXMin = -13.0, kTuWingXMax = 8.0, kTuWingZHalf = 25.0;
constexpr double kTuFinXMin = -28.7, kTuFinXMax = -17.0, kTuFinYMin = 0.5, kTuFinYMax = 9.0;
constexpr double kTuTailXMin = -28.5, kTuTailXMax = -19.0, kTuTailZHalf = 8.0;
}  // namespace atlas
