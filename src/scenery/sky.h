#pragma once
// The plain sky of scene 1 and the cloud sky of scenes 3 to 9.

void loadSky1Texture();
void loadSky2Textures();
void drawSky1();
void drawSky2();
