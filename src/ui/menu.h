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
// What a press on the menus asks of the window and the process; the menus' own state is
// already changed.
enum class MenuRequest {
    Nothing,
    StartRun,  // the film plays from scene 1: the window takes the chosen size
    Quit,
};

// Acts on a press held or made since the last tick (one press acts once).
MenuRequest takeMenuPress();
// The state a benchmark (0) or demo (1) button sets: the film from scene 1.
MenuRequest playFilm(int demo);
void updateCheckMark();
void spinIdleNeedles();
void setResultNeedles();
