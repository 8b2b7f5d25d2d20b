#pragma once
// What every front end does once its GL context is current: the fixed state every frame
// relies on, then every picture as a texture.

// The GL state every frame relies on: lighting, light 0, colour material, normalisation,
// the ambient colour and the clear colour.
void setUpGlState();

// Every picture of the program, from textures/ under the picture root.
void loadAllTextures();
