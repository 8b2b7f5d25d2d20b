#pragma once
// The J35 Draken fighter with its gear, stores, exhaust flame and contrail.

// Texture names, 0 until loaded (or when the file is missing).
extern unsigned int drakenBodyTexture;      // body and canopy
extern unsigned int drakenGearTexture;      // landing gear
extern unsigned int drakenStoresTexture;    // both stores
extern unsigned int drakenContrailTexture;  // contrail puffs

void loadDrakenTextures();

// Expects the modelview to hold the camera and the fighter's placement. Leaves back faces
// culled, texturing and blending off, lighting on, client arrays off, the colour white.
void drawDraken();
