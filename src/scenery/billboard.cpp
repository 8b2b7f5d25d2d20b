#include "scenery/billboard.h"

void makeCameraFacing(float modelview[16]) {
    // Column-major: 0, 5 and 10 on the diagonal; 12, 13, 14 the translation stays.
    const int diagonal[3] = {0, 5, 10};
    const int offDiagonal[6] = {1, 2, 4, 6, 8, 9};
    for (int i : diagonal) modelview[i] = 1.0f;
    for (int i : offDiagonal) modelview[i] = 0.0f;
}
