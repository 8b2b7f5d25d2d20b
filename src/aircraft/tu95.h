#pragma once
// The Tu-95 bomber with its eight propeller discs and four contrails.

// Texture names, 0 until loaded (or when the file is missing).
extern unsigned int tu95FuselageTexture;   // fuselage and nacelles
extern unsigned int tu95WingsTexture;      // wings, tailplane and fin
extern unsigned int tu95PropellerTexture;  // every propeller face
extern unsigned int tu95ContrailTexture;   // contrail puffs

void loadTu95Textures();

// Expects the modelview to hold the camera and the bomber's placement. Leaves back faces
// culled, texturing and blending off, lighting on, depth writes on, client arrays off and
// the colour white.
void drawTu95();
