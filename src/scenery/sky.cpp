#include "scenery/sky.h"

void loadSky1Texture() {}
void loadSky2Textures() {}
void drawSky1() {}
void drawSky2() {}
