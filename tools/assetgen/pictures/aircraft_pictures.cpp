#include "pictures/pictures.h"

// Placeholder: the aircraft pictures are not drawn yet.
void writeAircraftPictures(const std::string&) {}
