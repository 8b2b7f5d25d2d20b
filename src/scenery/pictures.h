#pragma once
// Every picture the program loads: its file under textures/, its size and the part of the
// program that loads it. The loaders, the picture generator, the check for missing pictures
// and the tests all read this table.
#include <string>
#include <vector>

enum class PictureId : int {
    Digits,
    MainMenu,
    Settings,
    Check,
    DrakenBody,
    DrakenGear,
    DrakenStores,
    DrakenContrail,
    Runway,
    RunwayGrass,
    RunwayGround,
    Sky1,
    NearGround1,
    NearGround2,
    NearGround3,
    NearGround4,
    FarGround1,
    FarGround2,
    FarGround3,
    FarGround4,
    Sky2Wall,
    Sky2Ground,
    Sky2Top,
    CloudBorder,
    CloudLayer1,
    CloudLayer2,
    CloudLayer3,
    Sun,
    Tu95Fuselage,
    Tu95Wings,
    Tu95Propeller,
    Tu95Contrail,
};
constexpr int kPictureCount = 32;

// The function that loads a picture, named by its subsystem.
enum class PictureLoader { Digits, Menu, Draken, Runway, Sky1, Terrain, Sky2, Tu95 };

struct PictureInfo {
    PictureId id;
    const char* path;  // under textures/
    int width, height;  // px
    PictureLoader loader;
};

// In PictureId order.
inline constexpr PictureInfo kPictures[kPictureCount] = {
    {PictureId::Digits, "menu/digits.bmp", 64, 64, PictureLoader::Digits},
    {PictureId::MainMenu, "menu/main.bmp", 256, 256, PictureLoader::Menu},
    {PictureId::Settings, "menu/settings.bmp", 256, 256, PictureLoader::Menu},
    {PictureId::Check, "menu/check.bmp", 16, 16, PictureLoader::Menu},
    {PictureId::DrakenBody, "draken/J35_draken.bmp", 256, 256, PictureLoader::Draken},
    {PictureId::DrakenGear, "draken/J35_draken_w.bmp", 256, 256, PictureLoader::Draken},
    {PictureId::DrakenStores, "draken/J35_draken_sw.bmp", 128, 128, PictureLoader::Draken},
    {PictureId::DrakenContrail, "draken/contrail2.bmp", 128, 128, PictureLoader::Draken},
    {PictureId::Runway, "runway/runway.bmp", 256, 256, PictureLoader::Runway},
    {PictureId::RunwayGrass, "runway/grass_runway.bmp", 256, 256, PictureLoader::Runway},
    {PictureId::RunwayGround, "runway/ground.bmp", 256, 256, PictureLoader::Runway},
    {PictureId::Sky1, "runway/sky1.bmp", 256, 256, PictureLoader::Sky1},
    {PictureId::NearGround1, "ground2/ground2_1.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::NearGround2, "ground2/ground2_2.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::NearGround3, "ground2/ground2_3.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::NearGround4, "ground2/ground2_4.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::FarGround1, "ground3/ground3_1.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::FarGround2, "ground3/ground3_2.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::FarGround3, "ground3/ground3_3.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::FarGround4, "ground3/ground3_4.bmp", 256, 256, PictureLoader::Terrain},
    {PictureId::Sky2Wall, "sky2/sky2.bmp", 256, 256, PictureLoader::Sky2},
    {PictureId::Sky2Ground, "sky2/sky2_ground.bmp", 256, 256, PictureLoader::Sky2},
    {PictureId::Sky2Top, "sky2/sky2_top.bmp", 256, 256, PictureLoader::Sky2},
    {PictureId::CloudBorder, "sky2/sky2_cloud_border.bmp", 256, 256, PictureLoader::Sky2},
    {PictureId::CloudLayer1, "sky2/sky2_cloudl1.bmp", 256, 256, PictureLoader::Sky2},
    {PictureId::CloudLayer2, "sky2/sky2_cloudl2.bmp", 256, 256, PictureLoader::Sky2},
    {PictureId::CloudLayer3, "sky2/sky2_cloudl3.bmp", 256, 256, PictureLoader::Sky2},
    {PictureId::Sun, "sky2/sun.bmp", 128, 128, PictureLoader::Sky2},
    {PictureId::Tu95Fuselage, "tu_95/tu_95_fuselage.bmp", 256, 256, PictureLoader::Tu95},
    {PictureId::Tu95Wings, "tu_95/tu_95_wings.bmp", 256, 256, PictureLoader::Tu95},
    {PictureId::Tu95Propeller, "tu_95/tu_95_f_prop.bmp", 256, 256, PictureLoader::Tu95},
    {PictureId::Tu95Contrail, "tu_95/contrail.bmp", 128, 128, PictureLoader::Tu95},
};

constexpr bool picturesInIdOrder() {
    for (int i = 0; i < kPictureCount; ++i)
        if (int(kPictures[i].id) != i) return false;
    return true;
}
static_assert(picturesInIdOrder(), "kPictures[i] describes PictureId i");

constexpr const PictureInfo& pictureInfo(PictureId id) { return kPictures[int(id)]; }
constexpr PictureId pictureAfter(PictureId id, int steps) { return PictureId(int(id) + steps); }

// The directory that holds textures/: "" (the working directory) or a path ending in '/'.
void setPictureRoot(const std::string& root);
const std::string& pictureRoot();

// root + "textures/" + the picture's path.
std::string picturePath(PictureId id);

// Loads the picture as a texture through loadTexture at its table size; 0 when it cannot.
// The name is also kept for loadedPictureName.
unsigned int loadPicture(PictureId id);
// The texture name of the last loadPicture(id), 0 before it or when it failed.
unsigned int loadedPictureName(PictureId id);
// Every loadedPictureName back to 0 (the GL names stay as they are).
void forgetLoadedPictures();

// Where the pictures are looked for, in order: the working directory, the executable's
// directory, ../share/qor-dozar from there (an installation under any prefix), the data
// directory of the configured install prefix.
std::vector<std::string> pictureRootCandidates();

struct PictureSearch {
    std::string root;                  // the first candidate holding every picture, else the fullest
    std::vector<std::string> missing;  // table paths missing under root; empty when complete
};
// Looks at each candidate in turn; only regular files count.
PictureSearch findPictures(const std::vector<std::string>& candidates);

// The one line printed when pictures are missing, starting with kMissingPicturesPrefix.
std::string missingPicturesMessage(const PictureSearch& search, const std::vector<std::string>& candidates);
