#pragma once
#include <string>

// Menu, overlay and scenery pictures: <dir>/menu, runway, ground2, ground3, sky2.
void writeScenePictures(const std::string& dir);

// The eight aircraft pictures: <dir>/draken and <dir>/tu_95.
void writeAircraftPictures(const std::string& dir);
