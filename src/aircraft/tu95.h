#pragma once
// The Tu-95 bomber with its eight propeller discs and four contrails.

void loadTu95Textures();
void drawTu95();
