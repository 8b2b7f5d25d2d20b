#include "aircraft/tu95.h"

void loadTu95Textures() {}
void drawTu95() {}
