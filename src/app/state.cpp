/*
 * Defines the program's shared globals: the window's size and mode, the menu and scene position,
 * mouse state, the frame counters and their display digits, the camera, scenery and aircraft
 * transforms, the light, and the model switches with their animation values. resetDozarState sets
 * each of them back to a starting value, so that a stress pass begins from the state a fresh start
 * has.
 */
#include "app/state.h"

#include <algorithm>
#include <iterator>

// ---- Window and run mode ----
int windowWidth = 512;
int windowHeight = 384;
int resolutionIndex = 4;  // 800 x 600
int isFullScreen = 0;
int savedWindowX = 0;
int savedWindowY = 0;
int demoMode = 0;

// ---- Screens and scenes ----
int menuScreen = 1;
int sceneNumber = 0;
int sceneReady = 0;
int timeStep = 0;

// ---- Mouse ----
int leftButtonDown = 0;
int mouseX = 0;
int mouseY = 0;
int clickHandled = 0;

// ---- Counters and digits ----
int dozarFrameCount = 0;
int framesThisSecond = 0;
int scoreDigits[kScoreDigitSlots] = {0, 10, 10, 10, 10, 10, 10, 10};  // reads as 0
int fpsDigits[kFpsDigitSlots] = {0, 0, 0, 0, 0};

// ---- Transforms ----
float cameraRot[3] = {0, 0, 0};
float cameraPos[3] = {0, 0, 0};
float sceneryRot[3] = {0, 0, 0};
float sceneryPos[3] = {0, 0, 0};
float drakenRot[3] = {0, 0, 0};
float drakenPos[3] = {0, 0, 0};
float tu95Rot[3] = {0, 0, 0};
float tu95Pos[3] = {0, 0, 0};

// ---- Light ----
float lightPosition[4] = {0, 0, 0, 0};

// ---- Model switches and animation values ----
int drakenGearDown = 1;
int drakenFlameOn = 1;
int drakenContrailOn = 0;
int terrainSet = 1;
float drakenContrailParticles[kContrailPuffs] = {};
float tu95ContrailParticles[kContrailPuffs] = {};
float tu95PropellerAngle = 0;
float cloudOffset = 0;

void resetDozarState() {
    windowWidth = 512;
    windowHeight = 384;
    resolutionIndex = 4;
    isFullScreen = 0;
    savedWindowX = savedWindowY = 0;
    demoMode = 0;
    menuScreen = 1;
    sceneNumber = 0;
    sceneReady = 0;
    timeStep = 0;
    leftButtonDown = mouseX = mouseY = clickHandled = 0;
    dozarFrameCount = 0;
    framesThisSecond = 0;
    // The score digits become a lone 0 in the least significant slot with every other slot blank,
    // as computeScoreDigits leaves them for a zero count.
    std::fill(std::begin(scoreDigits), std::end(scoreDigits), kBlankDigit);
    scoreDigits[0] = 0;
    std::fill(std::begin(fpsDigits), std::end(fpsDigits), 0);
    // Each transform group is three floats, so one loop over the eight pointers clears them all.
    for (float* group : {cameraRot, cameraPos, sceneryRot, sceneryPos, drakenRot, drakenPos, tu95Rot, tu95Pos})
        std::fill(group, group + 3, 0.0f);
    std::fill(std::begin(lightPosition), std::end(lightPosition), 0.0f);
    drakenGearDown = 1;
    drakenFlameOn = 1;
    drakenContrailOn = 0;
    terrainSet = 1;
    std::fill(std::begin(drakenContrailParticles), std::end(drakenContrailParticles), 0.0f);
    std::fill(std::begin(tu95ContrailParticles), std::end(tu95ContrailParticles), 0.0f);
    tu95PropellerAngle = 0;
    cloudOffset = 0;
}
