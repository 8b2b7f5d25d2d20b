#pragma once
// Digit overlays: the frame rate during runs and the score on the main menu.

extern unsigned int digitsTexture;  // 64 x 64 atlas of 4 x 4 cells: 0..9, then the label

void loadDigitsTexture();
void drawFpsOverlay();
void drawScoreOverlay();
