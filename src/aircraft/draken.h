#pragma once
// The J35 Draken fighter with its gear, stores, exhaust flame and contrail.

void loadDrakenTextures();
void drawDraken();
