#pragma once
// What the generator draws into each of the program's pictures (src/scenery/pictures.h
// gives their paths and sizes).
#include <functional>
#include <string>
#include <vector>

#include "common/bmp.h"
#include "scenery/pictures.h"

struct PictureDrawing {
    PictureId id;
    bool opaque;                  // alpha 255 everywhere
    std::function<Image()> draw;  // at the table's size
};

// Menu, overlay and scenery pictures (scene_pictures.cpp).
const std::vector<PictureDrawing>& scenePictureDrawings();
// The eight aircraft pictures (aircraft_pictures.cpp).
const std::vector<PictureDrawing>& aircraftPictureDrawings();
// Both lists, scene pictures first.
std::vector<PictureDrawing> allPictureDrawings();

// "" when the drawings give every picture of the table exactly once, else what is wrong.
std::string pictureCoverageError(const std::vector<PictureDrawing>& drawings);

// Writes each drawing to <dir>/<its path>; throws when a drawing's size is not the table's.
void writePictures(const std::string& dir, const std::vector<PictureDrawing>& drawings);
void writeScenePictures(const std::string& dir);
void writeAircraftPictures(const std::string& dir);
// Every picture; throws unless each is drawn exactly once.
void writeAllPictures(const std::string& dir);

// The desktop icon as PNG files <dir>/hicolor/<N>x<N>/apps/qor-dozar.png, one per size.
const std::vector<int>& iconSizes();
void writeIcons(const std::string& dir);
