#pragma once
// Shared benchmark state: one set of plain globals through which every subsystem talks.
// Flags are ints holding 0 or 1; angles are degrees, positions world units, times ms.

#include <vector>

// ---- Window and run mode ----
extern int windowWidth;      // px, drawing area, read from the toolkit every frame
extern int windowHeight;     // px
extern int resolutionIndex;  // 0..6 index resolutionTable, 7 = full screen
extern int isFullScreen;     // 1 while the window is full screen
extern int savedWindowX;     // px, window position taken before full screen
extern int savedWindowY;     // px
extern int demoMode;         // 0 = benchmark run, 1 = demo run
extern int windowPlacementDueAt;  // ms of the tick clock to check the window's place, -1 = none
extern int windowPlacementChecksLeft;  // checks before giving up on a window that moves back

// ---- Screens and scenes ----
extern int menuScreen;   // 0 = run playing, 1 = main menu, 2 = settings
extern int sceneNumber;  // 0 in the menus, 1..9 during a run
extern int sceneReady;   // 1 once the current scene's start values are set
extern int timeStep;     // ms between the two latest timeline ticks

// ---- Mouse ----
extern int leftButtonDown;  // 1 from a left press until its release
extern int mouseX;          // px from the left edge of the latest press, 0 after release
extern int mouseY;          // px from the top edge of the latest press, 0 after release
extern int clickHandled;    // 1 once the current press has acted
// A press stays pending until a tick has looked at it, so that a press released before the
// next tick still acts once, at the press position.
extern int pressPending;    // 1 from a left press until the next tick
extern int pendingPressX;   // px from the left edge of the pending press
extern int pendingPressY;   // px from the top edge of the pending press

// ---- Counters and digits ----
constexpr int kFpsDigitSlots = 5;
constexpr int kScoreDigitSlots = 8;
constexpr int kBlankDigit = 10;  // digit slot value that draws nothing
extern int dozarFrameCount;   // frames presented in the current run: the score
extern int framesThisSecond;  // frames presented since the last frame-rate tick
extern int scoreDigits[kScoreDigitSlots];  // least significant first
extern int fpsDigits[kFpsDigitSlots];      // least significant first

// ---- Transforms: x, y, z; rotations in degrees about x, y, z ----
extern float cameraRot[3];
extern float cameraPos[3];
extern float sceneryRot[3];
extern float sceneryPos[3];
extern float drakenRot[3];
extern float drakenPos[3];
extern float tu95Rot[3];
extern float tu95Pos[3];

// ---- Light ----
extern float lightPosition[4];  // homogeneous world position of light 0

// ---- Model switches and animation values ----
constexpr int kContrailPuffs = 50;
extern int drakenGearDown;    // 1 = landing gear drawn
extern int drakenFlameOn;     // 1 = exhaust flame drawn
extern int drakenContrailOn;  // 1 = contrail drawn
extern int terrainSet;        // 1 = near tiles (ground2), 0 = far tiles (ground3)
extern float drakenContrailParticles[kContrailPuffs];  // units behind the emitter
extern float tu95ContrailParticles[kContrailPuffs];    // units behind the engines
extern float tu95PropellerAngle;  // degrees
extern float cloudOffset;         // texture units of cloud scroll

// Puts every field back to the value it had when the program started (for tests and the
// stepped film; the windowed benchmark never calls it).
void resetDozarState();
// Every field's bytes, to put back later: the windowed stress run's checks replay the film
// from the start values between passes and return to the menu as it was.
std::vector<unsigned char> saveDozarState();
void restoreDozarState(const std::vector<unsigned char>& saved);
