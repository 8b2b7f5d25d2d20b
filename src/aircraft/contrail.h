#pragma once
// One camera-facing contrail puff; wraps its distance by 150 once drawn at 150 or more.
// distance: units behind the emitter; setBack: units from the model origin to the row;
// emitter: x, y, z offset in aircraft coordinates.

// Distance after which a puff starts over at the emitter, units.
constexpr float kPuffPeriod = 150.0f;

struct PuffLook {
    float size;     // half the quad's side, units
    float opacity;  // alpha; below 0 past d = 134, which GL clamps to invisible
};

// How a puff looks at the given distance behind its emitter.
PuffLook puffLook(float distance);

// Expects lighting off, the puff texture bound and enabled, blending on and depth writes
// off; leaves the colour white.
void drawContrailPuff(float& distance, float setBack, const float emitter[3]);
