#include "pictures/pictures.h"

// Placeholder: the scenery and menu pictures are not drawn yet.
void writeScenePictures(const std::string&) {}
