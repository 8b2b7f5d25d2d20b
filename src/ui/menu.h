#pragma once
// Main menu and settings screen: pictures, result dial, check mark and click handling.

extern unsigned int mainMenuTexture;  // 256 x 256 main menu picture
extern unsigned int settingsTexture;  // 256 x 256 settings picture
extern unsigned int checkTexture;     // 16 x 16 check mark with alpha
extern float widthNeedleAngle;        // degrees, white hand of the result dial
extern float heightNeedleAngle;       // degrees, grey hand of the result dial
extern float checkMarkOffset;         // world units below the first resolution choice

void loadMenuTextures();
void drawMenu();
void handleMenuClick();
// What the benchmark (0) and demo (1) buttons do: the film plays from scene 1 at the chosen size.
void playFilm(int demo);
void updateCheckMark();
void spinIdleNeedles();
void setResultNeedles();
