#include "aircraft/contrail.h"

void drawContrailPuff(float&, float, const float*) {}
