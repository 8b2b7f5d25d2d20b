#include "ui/menu.h"

void loadMenuTextures() {}
void drawMenu() {}
void handleMenuClick() {}
void updateCheckMark() {}
void spinIdleNeedles() {}
void setResultNeedles() {}
