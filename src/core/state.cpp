/*
 * Defines the shared benchmark globals with their start values and lets the whole set be copied
 * out and written back as one byte block. A table records each field's address and size, and
 * copyFields appends each field's bytes in table order, so a saved vector is every field laid end
 * to end. The start values are one such copy, taken while the program loads, and resetDozarState
 * restores from it. saveDozarState and restoreDozarState use the same table, so a vector from one
 * matches the other only while the table's order and sizes stay the same.
 */
#include "core/state.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "core/resolutions.h"

// ---- Window and run mode ----
int windowWidth = 512;
int windowHeight = 384;
int resolutionIndex = kStartResolutionIndex;
int isFullScreen = 0;
int savedWindowX = 0;
int savedWindowY = 0;
int demoMode = 0;
int windowPlacementDueAt = -1;
int windowPlacementChecksLeft = 0;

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
int pressPending = 0;
int pendingPressX = 0;
int pendingPressY = 0;

// ---- Counters and digits ----
int dozarFrameCount = 0;
int framesThisSecond = 0;
// Slot 0 holds the digit 0 and slots 1..7 hold kBlankDigit, so the leading places draw nothing.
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

namespace {

// One entry of the table: where a field lives and how many bytes it spans.
struct FieldBytes {
    void* field;
    size_t size;
};

// Taking the field by reference keeps sizeof at the field's full size. For scoreDigits that is 8
// ints, 32 bytes where int is 4 bytes, and not the size of a pointer.
template <typename T>
FieldBytes bytesOf(T& field) {
    return {&field, sizeof field};
}

// Every field above; resetDozarState puts each back as it was when the program loaded.
const FieldBytes kFields[] = {
    bytesOf(windowWidth),     bytesOf(windowHeight),          bytesOf(resolutionIndex),
    bytesOf(isFullScreen),    bytesOf(savedWindowX),          bytesOf(savedWindowY),
    bytesOf(demoMode),        bytesOf(windowPlacementDueAt), bytesOf(windowPlacementChecksLeft),        bytesOf(menuScreen),            bytesOf(sceneNumber),
    bytesOf(sceneReady),      bytesOf(timeStep),              bytesOf(leftButtonDown),
    bytesOf(mouseX),          bytesOf(mouseY),                bytesOf(clickHandled),
    bytesOf(pressPending),    bytesOf(pendingPressX),         bytesOf(pendingPressY),
    bytesOf(dozarFrameCount), bytesOf(framesThisSecond),      bytesOf(scoreDigits),
    bytesOf(fpsDigits),       bytesOf(cameraRot),             bytesOf(cameraPos),
    bytesOf(sceneryRot),      bytesOf(sceneryPos),            bytesOf(drakenRot),
    bytesOf(drakenPos),       bytesOf(tu95Rot),               bytesOf(tu95Pos),
    bytesOf(lightPosition),   bytesOf(drakenGearDown),        bytesOf(drakenFlameOn),
    bytesOf(drakenContrailOn), bytesOf(terrainSet),           bytesOf(drakenContrailParticles),
    bytesOf(tu95ContrailParticles), bytesOf(tu95PropellerAngle), bytesOf(cloudOffset),
};

// Every field's bytes in the table's order. The definitions above are constants, so they
// already hold when the first copy is taken at load time: the start values.
std::vector<unsigned char> copyFields() {
    std::vector<unsigned char> bytes;
    // Fields go end to end with nothing between them, so a reader can walk the vector by advancing
    // the same sizes in the same order.
    for (const FieldBytes& f : kFields) {
        const auto* first = static_cast<const unsigned char*>(f.field);
        bytes.insert(bytes.end(), first, first + f.size);
    }
    return bytes;
}

// Defined after kFields, which it reads; within one file, namespace-scope objects are initialized
// in order of definition.
const std::vector<unsigned char> startValues = copyFields();

}  // namespace

void resetDozarState() { restoreDozarState(startValues); }

std::vector<unsigned char> saveDozarState() { return copyFields(); }

// saved must hold at least the table's total bytes, as saveDozarState produces them; exactly that
// many bytes are copied, in table order.
void restoreDozarState(const std::vector<unsigned char>& saved) {
    const unsigned char* next = saved.data();
    for (const FieldBytes& f : kFields) {
        std::memcpy(f.field, next, f.size);
        next += f.size;
    }
}
