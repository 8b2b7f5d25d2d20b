#include "scenery/runway.h"

void loadRunwayTextures() {}
void drawRunway() {}
