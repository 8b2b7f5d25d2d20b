#include "ui/digits.h"

void loadDigitsTexture() {}
void drawFpsOverlay() {}
void drawScoreOverlay() {}
