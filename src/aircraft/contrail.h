#pragma once
// One camera-facing contrail puff; wraps its distance by 150 once drawn at 150 or more.
// distance: units behind the emitter; setBack: units from the model origin to the row;
// emitter: x, y, z offset in aircraft coordinates.

void drawContrailPuff(float& distance, float setBack, const float emitter[3]);
