// What is drawn into the menu, overlay and scenery pictures (all but the aircraft's), and
// the writing of every picture to its path in the program's table.
#include <stdexcept>
#include <string>

#include "pictures/pictures.h"
#include "pictures/scene_parts.h"

namespace {

// The terrain generator makes a set's four tiles together; each is drawn once per set.
Image terrainTile(bool far, int index) {
    // Each set's four tiles are cached here, near at 0 and far at 1, so one makeTerrainTiles call
    // serves all four pictures of a set and later requests reuse it.
    static std::vector<Image> tiles[2];
    std::vector<Image>& set = tiles[far ? 1 : 0];
    if (set.empty()) set = makeTerrainTiles(far);
    // The index must be 0 to 3, since makeTerrainTiles returns four tiles; each call returns its
    // own copy of the tile.
    return set[size_t(index)];
}

}  // namespace

// Each entry pairs a picture id with its opaque flag and the function that draws it; the list is
// built once, on the first call.
const std::vector<PictureDrawing>& scenePictureDrawings() {
    using P = PictureId;
    static const std::vector<PictureDrawing> drawings = {
        {P::Digits, false, makeDigitsPicture},
        {P::MainMenu, true, makeMainMenuPicture},
        {P::Settings, true, makeSettingsPicture},
        {P::Check, false, makeCheckPicture},
        {P::Runway, true, makeRunwayPicture},
        {P::RunwayGrass, false, makeRunwayGrassPicture},
        {P::RunwayGround, true, makeRunwayGroundPicture},
        {P::Sky1, true, makeSky1Picture},
        {P::NearGround1, true, [] { return terrainTile(false, 0); }},
        {P::NearGround2, true, [] { return terrainTile(false, 1); }},
        {P::NearGround3, true, [] { return terrainTile(false, 2); }},
        {P::NearGround4, true, [] { return terrainTile(false, 3); }},
        {P::FarGround1, true, [] { return terrainTile(true, 0); }},
        {P::FarGround2, true, [] { return terrainTile(true, 1); }},
        {P::FarGround3, true, [] { return terrainTile(true, 2); }},
        {P::FarGround4, true, [] { return terrainTile(true, 3); }},
        {P::Sky2Wall, true, makeSky2WallPicture},
        {P::Sky2Ground, true, makeSky2GroundPicture},
        {P::Sky2Top, true, makeSky2TopPicture},
        {P::CloudBorder, false, makeCloudBorderPicture},
        {P::CloudLayer1, false, [] { return makeCloudLayerPicture(1); }},
        {P::CloudLayer2, false, [] { return makeCloudLayerPicture(2); }},
        {P::CloudLayer3, false, [] { return makeCloudLayerPicture(3); }},
        {P::Sun, false, makeSunPicture},
    };
    // The order here is the order in which writeScenePictures draws and writes.
    return drawings;
}

// Built once, in the drawings' order, taking path and width from the program's table by id and
// opacity from the drawing.
const std::vector<ScenePictureInfo>& scenePictureTable() {
    static const std::vector<ScenePictureInfo> table = [] {
        std::vector<ScenePictureInfo> infos;
        for (const PictureDrawing& d : scenePictureDrawings())
            infos.push_back({pictureInfo(d.id).path, pictureInfo(d.id).width, d.opaque});
        return infos;
    }();
    return table;
}

// Scene drawings come first, then the aircraft's; each call builds a new vector.
std::vector<PictureDrawing> allPictureDrawings() {
    std::vector<PictureDrawing> all = scenePictureDrawings();
    const std::vector<PictureDrawing>& aircraft = aircraftPictureDrawings();
    all.insert(all.end(), aircraft.begin(), aircraft.end());
    return all;
}

// Counts the drawings per picture id and returns an empty string only when every entry of
// kPictures is drawn exactly once; otherwise it lists each other count, joined by "; ", e.g. one
// path drawn 0 times and another drawn 2 times.
std::string pictureCoverageError(const std::vector<PictureDrawing>& drawings) {
    int times[kPictureCount] = {};
    for (const PictureDrawing& d : drawings) {
        // An id outside 0 to kPictureCount - 1 would index past times, so checking stops here with
        // its own message.
        if (int(d.id) < 0 || int(d.id) >= kPictureCount) return "a drawing for no picture of the table";
        ++times[int(d.id)];
    }
    std::string error;
    for (const PictureInfo& picture : kPictures) {
        const int n = times[int(picture.id)];
        if (n != 1) error += (error.empty() ? "" : "; ") + std::string(picture.path) + " drawn " + std::to_string(n) + " times";
    }
    return error;
}

// Drawings are made and written one by one, so a size mismatch throws after the earlier pictures
// are already on disk.
void writePictures(const std::string& dir, const std::vector<PictureDrawing>& drawings) {
    for (const PictureDrawing& d : drawings) {
        const PictureInfo& picture = pictureInfo(d.id);
        const Image image = d.draw();
        // Both width and height must equal the table's, since the program loads the file at those
        // sizes.
        if (image.width != picture.width || image.height != picture.height)
            throw std::runtime_error(std::string(picture.path) + " drawn at " + std::to_string(image.width) + " x " +
                                     std::to_string(image.height) + ", the program loads it at " +
                                     std::to_string(picture.width) + " x " + std::to_string(picture.height));
        writeBmp(dir + "/" + picture.path, image);
    }
}

void writeScenePictures(const std::string& dir) { writePictures(dir, scenePictureDrawings()); }
void writeAircraftPictures(const std::string& dir) { writePictures(dir, aircraftPictureDrawings()); }

// Coverage is checked before anything is drawn, so a missing or duplicated drawing writes no file
// at all.
void writeAllPictures(const std::string& dir) {
    const std::vector<PictureDrawing> all = allPictureDrawings();
    const std::string error = pictureCoverageError(all);
    if (!error.empty()) throw std::runtime_error("the drawings do not match the picture table: " + error);
    writePictures(dir, all);
}
