#include "scenery/terrain.h"

void loadTerrainTextures() {}
void drawTerrain() {}
