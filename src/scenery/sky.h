#pragma once
// The plain sky of scene 1 and the cloud sky of scenes 3 to 9.

// Texture names; 0 where a picture failed to load. Filled by the load routines below.
extern unsigned int sky1Texture;
extern unsigned int sky2WallTexture;
extern unsigned int sky2GroundTexture;
extern unsigned int sky2TopTexture;
extern unsigned int cloudBorderTexture;
extern unsigned int cloudLayer1Texture;
extern unsigned int cloudLayer2Texture;
extern unsigned int cloudLayer3Texture;
extern unsigned int sunTexture;

void loadSky1Texture();
void loadSky2Textures();
void drawSky1();
void drawSky2();
