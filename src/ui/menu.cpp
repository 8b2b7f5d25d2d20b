#include "ui/menu.h"

#include <cstddef>
#include <iterator>

#include "app/input.h"
#include "app/process.h"
#include "app/state.h"
#include "app/toolkit.h"
#include "scenery/texture.h"

unsigned int mainMenuTexture = 0;
unsigned int settingsTexture = 0;
unsigned int checkTexture = 0;
float widthNeedleAngle = 0.0f;
float heightNeedleAngle = 0.0f;
float checkMarkOffset = 0.0f;

namespace {

// ---- Click handling ----

void startRun(int demo) {
    sceneNumber = 1;
    menuScreen = 0;
    demoMode = demo;
    applyResolution();
}

void openSettings(int) {
    sceneNumber = 0;
    menuScreen = 2;
    updateCheckMark();
}

void quit(int) { endProcess(); }

void backToMainMenu(int) {
    sceneNumber = 0;
    menuScreen = 1;
}

// The run starts later with this size; the window is not resized here.
void chooseResolution(int index) { resolutionIndex = index; }

// Window pixels from the top-left corner, bounds inclusive.
struct HitRect {
    int left, top, right, bottom;
    void (*act)(int);
    int argument;
};

const HitRect mainMenuRects[] = {
    {32, 290, 257, 325, startRun, 0},
    {354, 290, 482, 326, startRun, 1},
    {32, 338, 257, 373, openSettings, 0},
    {354, 338, 482, 373, quit, 0},
};

const HitRect settingsRects[] = {
    {177, 339, 339, 373, backToMainMenu, 0},
    {15, 39, 47, 62, chooseResolution, 0},
    {15, 75, 47, 99, chooseResolution, 1},
    {15, 111, 47, 133, chooseResolution, 2},
    {15, 147, 47, 171, chooseResolution, 3},
    {15, 182, 47, 207, chooseResolution, 4},
    {15, 218, 47, 242, chooseResolution, 5},
    {15, 252, 47, 278, chooseResolution, 6},
    {15, 290, 47, 315, chooseResolution, 7},
};

bool contains(const HitRect& rect, int x, int y) {
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

template <std::size_t N>
void actOnPress(const HitRect (&rects)[N]) {
    for (const HitRect& rect : rects) {
        if (!contains(rect, mouseX, mouseY)) continue;
        rect.act(rect.argument);
        // One press acts once, however many ticks see it held.
        clickHandled = 1;
        return;
    }
}

// ---- Check mark and dial ----

// World units below the first choice, by resolutionIndex.
const float checkMarkOffsets[] = {0.0f, 4.4f, 8.85f, 13.25f, 17.7f, 22.15f, 26.6f, 31.0f};

struct DialMark {
    int size;     // px
    float angle;  // degrees
};

const DialMark widthMarks[] = {
    {320, 57.0f}, {400, 77.0f}, {512, 97.0f}, {640, 130.0f},
    {800, 180.0f}, {1024, 240.0f}, {1152, 275.0f}, {1280, 305.0f},
};
const DialMark heightMarks[] = {
    {240, 39.0f}, {300, 51.0f}, {384, 72.0f}, {480, 90.0f}, {576, 110.0f}, {600, 118.0f},
    {720, 155.0f}, {768, 170.0f}, {800, 180.0f}, {864, 197.0f}, {960, 225.0f}, {1024, 240.0f},
};
constexpr int kLargestWidthMark = 1280;   // px
constexpr int kLargestHeightMark = 1024;  // px
constexpr float kBeyondScaleAngle = 345.0f;
constexpr float kOffScaleAngle = 5.0f;

template <std::size_t N>
float dialAngle(const DialMark (&marks)[N], int largest, int size) {
    for (const DialMark& mark : marks)
        if (mark.size == size) return mark.angle;
    return size > largest ? kBeyondScaleAngle : kOffScaleAngle;
}

// ---- Drawing ----

// Menu plane z; the dial's hands and the check mark sit just in front of it.
constexpr float kBackgroundZ = -41.5f;
constexpr float kWhiteHandZ = -41.0f;
constexpr float kGreyHandZ = -40.5f;
constexpr float kCheckMarkZ = -41.0f;
// Dial pivot in the menu plane, about pixel (305, 330).
constexpr float kPivotX = 6.0f;
constexpr float kPivotY = -17.0f;
// s stops short of the edges so that the repeat wrap does not bleed in.
constexpr float kLeftS = 0.005f;
constexpr float kRightS = 0.995f;

void drawBackground(unsigned int texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(kLeftS, 0.0f);
    glVertex3f(-32.0f, -24.0f, kBackgroundZ);
    glTexCoord2f(kRightS, 0.0f);
    glVertex3f(32.0f, -24.0f, kBackgroundZ);
    glTexCoord2f(kRightS, 1.0f);
    glVertex3f(32.0f, 24.0f, kBackgroundZ);
    glTexCoord2f(kLeftS, 1.0f);
    glVertex3f(-32.0f, 24.0f, kBackgroundZ);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Angle 0 points straight down; growing angles turn clockwise on screen.
void turnAboutPivot(float angle) {
    glTranslatef(kPivotX, kPivotY, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, -1.0f);
}

void drawWhiteHand() {
    glPushMatrix();
    turnAboutPivot(widthNeedleAngle);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    // Tapered, 3.5 units long.
    glVertex3f(-0.5f, 0.0f, kWhiteHandZ);
    glVertex3f(-0.1f, -3.5f, kWhiteHandZ);
    glVertex3f(0.1f, -3.5f, kWhiteHandZ);
    glVertex3f(0.5f, 0.0f, kWhiteHandZ);
    glEnd();
    glPopMatrix();
}

void drawGreyHand() {
    glPushMatrix();
    turnAboutPivot(heightNeedleAngle);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor3f(0.8f, 0.8f, 0.8f);
    // A diamond 3 units long with a 1-unit tail.
    glVertex3f(-1.0f, 0.0f, kGreyHandZ);
    glVertex3f(0.0f, -3.0f, kGreyHandZ);
    glVertex3f(1.0f, 0.0f, kGreyHandZ);
    glVertex3f(0.0f, 1.0f, kGreyHandZ);
    glEnd();
    glPopMatrix();
}

void drawCheckMark() {
    const float bottom = 16.7f - checkMarkOffset;
    const float top = 18.7f - checkMarkOffset;
    // The mark's alpha lets the box picture show around it.
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, checkTexture);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(kLeftS, 0.0f);
    glVertex3f(-28.8f, bottom, kCheckMarkZ);
    glTexCoord2f(kRightS, 0.0f);
    glVertex3f(-26.8f, bottom, kCheckMarkZ);
    glTexCoord2f(kRightS, 1.0f);
    glVertex3f(-26.8f, top, kCheckMarkZ);
    glTexCoord2f(kLeftS, 1.0f);
    glVertex3f(-28.8f, top, kCheckMarkZ);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

void loadMenuTextures() {
    mainMenuTexture = loadTexture("textures/menu/main.bmp", 256, 256);
    settingsTexture = loadTexture("textures/menu/settings.bmp", 256, 256);
    checkTexture = loadTexture("textures/menu/check.bmp", 16, 16);
}

void drawMenu() {
    if (menuScreen == 1) {
        drawBackground(mainMenuTexture);
        drawWhiteHand();
        drawGreyHand();
    } else if (menuScreen == 2) {
        drawBackground(settingsTexture);
        drawCheckMark();
    }
}

void handleMenuClick() {
    // Keeps the mark in step with keys that changed the index during a demo run.
    if (menuScreen == 2) updateCheckMark();
    if (menuScreen == 0 || leftButtonDown != 1 || clickHandled != 0) return;
    if (menuScreen == 1) actOnPress(mainMenuRects);
    else if (menuScreen == 2) actOnPress(settingsRects);
}

void updateCheckMark() {
    if (resolutionIndex < 0 || resolutionIndex >= int(std::size(checkMarkOffsets))) return;
    checkMarkOffset = checkMarkOffsets[resolutionIndex];
}

void spinIdleNeedles() {
    // A score reading 0 means none is held. Per tick, never wrapped.
    if (scoreDigits[0] != 0 || scoreDigits[1] != kBlankDigit) return;
    heightNeedleAngle += 1.0f;
    widthNeedleAngle += 2.0f;
}

void setResultNeedles() {
    widthNeedleAngle = dialAngle(widthMarks, kLargestWidthMark, glutGet(GLUT_WINDOW_WIDTH));
    heightNeedleAngle = dialAngle(heightMarks, kLargestHeightMark, glutGet(GLUT_WINDOW_HEIGHT));
}
