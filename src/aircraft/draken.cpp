#include "aircraft/draken.h"

void loadDrakenTextures() {}
void drawDraken() {}
