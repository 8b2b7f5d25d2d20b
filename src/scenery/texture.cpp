#include "scenery/texture.h"

unsigned int loadTexture(const char*, int, int) { return 0; }
