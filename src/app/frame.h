#pragma once
// Draws one whole frame from the shared state, swaps and counts it.

constexpr double kFieldOfViewDegrees = 60.0;
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 2048.0;

// Projection of every frame, then the identity modelview selected.
void applyProjection(int width, int height);

void displayFrame();
