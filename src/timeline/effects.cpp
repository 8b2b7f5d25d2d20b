/*
 * Places light 0 at one of three fixed points, and advances the bomber's propeller angle, both
 * contrails and the cloud texture offset by constant per-ms amounts times the shared timeStep.
 */
#include "timeline/effects.h"

#include "core/state.h"

namespace {

void placeLight(float x, float y, float z) {
    lightPosition[0] = x;
    lightPosition[1] = y;
    lightPosition[2] = z;
    lightPosition[3] = 1;  // positional light
}

// Each puff moves by the same distance and is never wrapped back into a range.
void advancePuffs(float (&puffs)[kContrailPuffs], double distance) {
    for (float& puff : puffs) puff = float(double(puff) + distance);
}

}  // namespace

void setMenuLight() { placeLight(0, 0, 1000); }
void setGroundLight() { placeLight(0, 10000, 3500); }
void setCloudLight() { placeLight(100, 490, -300); }

void advanceTu95Effects() {
    const double step = timeStep;
    // 0.05 degrees per ms
    tu95PropellerAngle = float(double(tu95PropellerAngle) + 0.05 * step);
    // 0.072 units per ms
    advancePuffs(tu95ContrailParticles, 0.072 * step);
}

void advanceCloudOffset() {
    // 0.0001 texture units per ms
    cloudOffset = float(double(cloudOffset) + 0.0001 * double(timeStep));
}

void advanceDrakenContrail() { advancePuffs(drakenContrailParticles, 0.072 * double(timeStep)); }
