#include "ui/menu.h"

#include <cstddef>
#include <iterator>

#include "core/state.h"
#include "core/toolkit.h"
#include "scenery/pictures.h"
#include "ui/menu_layout.h"
#include "ui/textured_quads.h"

unsigned int mainMenuTexture = 0;
unsigned int settingsTexture = 0;
unsigned int checkTexture = 0;
float widthNeedleAngle = 0.0f;
float heightNeedleAngle = 0.0f;
float checkMarkOffset = 0.0f;

MenuRequest playFilm(int demo) {
    sceneNumber = 1;
    menuScreen = 0;
    demoMode = demo;
    return MenuRequest::StartRun;
}

namespace {

// ---- Click handling ----

MenuRequest openSettings(int) {
    sceneNumber = 0;
    menuScreen = 2;
    updateCheckMark();
    return MenuRequest::Nothing;
}

MenuRequest quit(int) { return MenuRequest::Quit; }

MenuRequest backToMainMenu(int) {
    sceneNumber = 0;
    menuScreen = 1;
    return MenuRequest::Nothing;
}

// The run starts later with this size; the window is not resized here.
MenuRequest chooseResolution(int index) {
    resolutionIndex = index;
    return MenuRequest::Nothing;
}

struct HitRect {
    PixelRect area;
    MenuRequest (*act)(int);
    int argument;
};

const HitRect mainMenuRects[] = {
    {kBenchmarkButton, playFilm, 0},
    {kDemoButton, playFilm, 1},
    {kSettingsButton, openSettings, 0},
    {kQuitButton, quit, 0},
};

const HitRect settingsRects[] = {
    {kBackButton, backToMainMenu, 0},       {kResolutionBoxes[0], chooseResolution, 0},
    {kResolutionBoxes[1], chooseResolution, 1}, {kResolutionBoxes[2], chooseResolution, 2},
    {kResolutionBoxes[3], chooseResolution, 3}, {kResolutionBoxes[4], chooseResolution, 4},
    {kResolutionBoxes[5], chooseResolution, 5}, {kResolutionBoxes[6], chooseResolution, 6},
    {kResolutionBoxes[7], chooseResolution, 7},
};

bool contains(const PixelRect& rect, int x, int y) {
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

template <std::size_t N>
MenuRequest actOnPress(const HitRect (&rects)[N], int x, int y) {
    for (const HitRect& rect : rects) {
        if (!contains(rect.area, x, y)) continue;
        const MenuRequest request = rect.act(rect.argument);
        // One press acts once, however many ticks see it held.
        clickHandled = 1;
        return request;
    }
    return MenuRequest::Nothing;
}

// ---- Dial ----

template <std::size_t N>
float dialAngle(const DialMark (&marks)[N], int largest, int size) {
    for (const DialMark& mark : marks) {
        if (mark.size == size) return mark.angle;
    }
    return size > largest ? kBeyondScaleAngle : kOffScaleAngle;
}

// ---- Drawing ----

void drawBackground(unsigned int texture) {
    beginTexturedQuads(texture);
    glTexCoord2f(kLeftS, 0.0f);
    glVertex3f(-kMenuHalfWidth, -kMenuHalfHeight, kBackgroundZ);
    glTexCoord2f(kRightS, 0.0f);
    glVertex3f(kMenuHalfWidth, -kMenuHalfHeight, kBackgroundZ);
    glTexCoord2f(kRightS, 1.0f);
    glVertex3f(kMenuHalfWidth, kMenuHalfHeight, kBackgroundZ);
    glTexCoord2f(kLeftS, 1.0f);
    glVertex3f(-kMenuHalfWidth, kMenuHalfHeight, kBackgroundZ);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

// Angle 0 points straight down; growing angles turn clockwise on screen.
void turnAboutPivot(float angle) {
    glTranslatef(kPivotX, kPivotY, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, -1.0f);
}

// One hand of the dial: a quad in the menu plane before it is turned, x and y per corner.
struct Hand {
    const float* angle;  // degrees
    float grey;          // colour, the same in all three channels
    float z;
    float corners[4][2];
};

// White: tapered, for the width. Grey: a diamond 3 units long with a 1-unit tail, for the
// height, half a unit in front of the white one.
const Hand kHands[2] = {
    {&widthNeedleAngle, 1.0f, kWhiteHandZ,
     {{-0.5f, 0.0f}, {-0.1f, -kWhiteHandLength}, {0.1f, -kWhiteHandLength}, {0.5f, 0.0f}}},
    {&heightNeedleAngle, 0.8f, kGreyHandZ, {{-1.0f, 0.0f}, {0.0f, -3.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}},
};

void drawHand(const Hand& hand) {
    glPushMatrix();
    turnAboutPivot(*hand.angle);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor3f(hand.grey, hand.grey, hand.grey);
    for (const auto& corner : hand.corners) glVertex3f(corner[0], corner[1], hand.z);
    glEnd();
    glPopMatrix();
}

void drawCheckMark() {
    const float bottom = kCheckBottom - checkMarkOffset;
    const float top = kCheckTop - checkMarkOffset;
    // The mark's alpha lets the box picture show around it.
    glEnable(GL_BLEND);
    beginTexturedQuads(checkTexture);
    glTexCoord2f(kLeftS, 0.0f);
    glVertex3f(kCheckLeft, bottom, kCheckMarkZ);
    glTexCoord2f(kRightS, 0.0f);
    glVertex3f(kCheckRight, bottom, kCheckMarkZ);
    glTexCoord2f(kRightS, 1.0f);
    glVertex3f(kCheckRight, top, kCheckMarkZ);
    glTexCoord2f(kLeftS, 1.0f);
    glVertex3f(kCheckLeft, top, kCheckMarkZ);
    glEnd();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

}  // namespace

void loadMenuTextures() {
    mainMenuTexture = loadPicture(PictureId::MainMenu);
    settingsTexture = loadPicture(PictureId::Settings);
    checkTexture = loadPicture(PictureId::Check);
}

void drawMenu() {
    if (menuScreen == 1) {
        drawBackground(mainMenuTexture);
        for (const Hand& hand : kHands) drawHand(hand);
    } else if (menuScreen == 2) {
        drawBackground(settingsTexture);
        drawCheckMark();
    }
}

MenuRequest takeMenuPress() {
    // Keeps the mark in step with keys that changed the index during a demo run.
    if (menuScreen == 2) updateCheckMark();
    // Every tick takes the pending press, so one made during a run never acts on the menu.
    const int pending = pressPending;
    pressPending = 0;
    if (menuScreen == 0) return MenuRequest::Nothing;
    int x = mouseX, y = mouseY;
    const bool held = leftButtonDown == 1 && clickHandled == 0;
    // Pressed and released since the last tick: it acts once at the press position, and the
    // release that would clear clickHandled has already come.
    const bool releasedUnseen = leftButtonDown == 0 && pending == 1;
    if (!held && !releasedUnseen) return MenuRequest::Nothing;
    if (releasedUnseen) {
        x = pendingPressX;
        y = pendingPressY;
    }
    MenuRequest request = MenuRequest::Nothing;
    if (menuScreen == 1) request = actOnPress(mainMenuRects, x, y);
    else if (menuScreen == 2) request = actOnPress(settingsRects, x, y);
    if (releasedUnseen) clickHandled = 0;
    return request;
}

void updateCheckMark() {
    if (resolutionIndex < 0 || resolutionIndex >= kResolutionChoices) return;
    checkMarkOffset = kCheckMarkOffsets[resolutionIndex];
}

void spinIdleNeedles() {
    // A score reading 0 means none is held. Per tick, never wrapped.
    if (scoreDigits[0] != 0 || scoreDigits[1] != kBlankDigit) return;
    heightNeedleAngle += 1.0f;
    widthNeedleAngle += 2.0f;
}

void setResultNeedles() {
    widthNeedleAngle = dialAngle(kWidthMarks, kLargestWidthMark, toolkitGet(GLUT_WINDOW_WIDTH));
    heightNeedleAngle = dialAngle(kHeightMarks, kLargestHeightMark, toolkitGet(GLUT_WINDOW_HEIGHT));
}
