#pragma once
// The airfield of scene 1: ground, grass strip and runway.

void loadRunwayTextures();
void drawRunway();
