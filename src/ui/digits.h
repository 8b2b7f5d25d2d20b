#pragma once
// Digit overlays: the frame rate during runs and the score on the main menu.

void loadDigitsTexture();
void drawFpsOverlay();
void drawScoreOverlay();
