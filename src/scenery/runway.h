#pragma once
// The airfield of scene 1: ground, grass strip and runway.

// Texture names; 0 where a picture failed to load. Filled by loadRunwayTextures.
extern unsigned int runwayTexture;
extern unsigned int runwayGrassTexture;
extern unsigned int runwayGroundTexture;

void loadRunwayTextures();
void drawRunway();
