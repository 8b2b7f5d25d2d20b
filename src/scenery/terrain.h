#pragma once
// The tiled ground of scene 2, in two sets (near and far).

// Texture names of the near set (ground2_1..4) and the far set (ground3_1..4), one per
// tile; 0 where a picture failed to load. Filled by loadTerrainTextures.
extern unsigned int ground2Textures[4];
extern unsigned int ground3Textures[4];

void loadTerrainTextures();
void drawTerrain();
