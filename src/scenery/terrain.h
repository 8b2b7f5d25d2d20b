#pragma once
// The tiled ground of scene 2, in two sets (near and far).

void loadTerrainTextures();
void drawTerrain();
