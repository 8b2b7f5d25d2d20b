#pragma once
// The scene pictures by subject; writeScenePictures (scene_pictures.cpp) writes them all.
#include <string>
#include <vector>

#include "common/bmp.h"
#include "common/canvas.h"

// Menu screens and overlays (menu_pictures.cpp, digits_picture.cpp).
Image makeMainMenuPicture();
Image makeSettingsPicture();
Image makeCheckPicture();
Image makeDigitsPicture();

// The result dial's drawn geometry on the main menu, in window pixels around the hands'
// pivot: the face, the width marks on the rim and the height marks on the inner ring.
struct DialDesign {
    double face;
    double widthTickFrom, widthTickTo;
    double heightTickFrom, heightTickTo;
};
DialDesign mainMenuDial();

// Runway scene and plain sky (runway_pictures.cpp).
Image makeRunwayPicture();
Image makeRunwayGrassPicture();
Image makeRunwayGroundPicture();
Image makeSky1Picture();

// Terrain (terrain_pictures.cpp): the 2 x 2 mosaic of the near set (far = false, tiles of
// 700 units) or the far set (far = true, tiles of 2100 units), as tiles _1 to _4.
std::vector<Image> makeTerrainTiles(bool far);

// Cloud sky (sky_pictures.cpp).
Image makeSky2WallPicture();
Image makeSky2GroundPicture();
Image makeSky2TopPicture();
Image makeCloudBorderPicture();
Image makeCloudLayerPicture(int layer);  // 1 (top, thinnest) to 3 (bottom, densest)
Image makeSunPicture();

// Every scene picture with its path under the texture directory, its size and whether it
// is meant to be opaque; the tests walk this table.
struct ScenePictureInfo {
    const char* path;
    int size;
    bool opaque;
};
const std::vector<ScenePictureInfo>& scenePictureTable();

// Layer helpers shared by the files above.
// Paints an Image into a cairo context at the identity matrix.
void paintImage(cairo_t* cr, const Image& image);
// Reads a cairo layer back as an Image (straight alpha).
Image layerToImage(const CairoLayer& layer);
