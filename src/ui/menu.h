#pragma once
// Main menu and settings screen: pictures, result dial, check mark and click handling.

void loadMenuTextures();
void drawMenu();
void handleMenuClick();
void updateCheckMark();
void spinIdleNeedles();
void setResultNeedles();
