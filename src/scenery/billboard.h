#pragma once
// The camera-facing (billboard) matrix shared by the sun and the contrail puffs.

// Keeps the translation of a column-major modelview matrix, the eye-space position of its
// origin, and replaces its upper-left 3 x 3 block (rotation and scale) with the identity, so
// that a quad drawn under it faces the camera, upright and at its modelled size.
void makeCameraFacing(float modelview[16]);
