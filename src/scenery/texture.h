#pragma once
// Turns a BMP file under textures/ into an OpenGL texture object; 0 when it cannot.

unsigned int loadTexture(const char* path, int width, int height);
