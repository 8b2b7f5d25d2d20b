// writeScenePictures: the menu, overlay and scenery pictures, 24 files (all but the
// aircraft's).
#include <string>

#include "pictures/pictures.h"
#include "pictures/scene_parts.h"

const std::vector<ScenePictureInfo>& scenePictureTable() {
    static const std::vector<ScenePictureInfo> table = {
        {"menu/digits.bmp", 64, false},
        {"menu/main.bmp", 256, true},
        {"menu/settings.bmp", 256, true},
        {"menu/check.bmp", 16, false},
        {"runway/runway.bmp", 256, true},
        {"runway/grass_runway.bmp", 256, false},
        {"runway/ground.bmp", 256, true},
        {"runway/sky1.bmp", 256, true},
        {"ground2/ground2_1.bmp", 256, true},
        {"ground2/ground2_2.bmp", 256, true},
        {"ground2/ground2_3.bmp", 256, true},
        {"ground2/ground2_4.bmp", 256, true},
        {"ground3/ground3_1.bmp", 256, true},
        {"ground3/ground3_2.bmp", 256, true},
        {"ground3/ground3_3.bmp", 256, true},
        {"ground3/ground3_4.bmp", 256, true},
        {"sky2/sky2.bmp", 256, true},
        {"sky2/sky2_ground.bmp", 256, true},
        {"sky2/sky2_top.bmp", 256, true},
        {"sky2/sky2_cloud_border.bmp", 256, false},
        {"sky2/sky2_cloudl1.bmp", 256, false},
        {"sky2/sky2_cloudl2.bmp", 256, false},
        {"sky2/sky2_cloudl3.bmp", 256, false},
        {"sky2/sun.bmp", 128, false},
    };
    return table;
}

void writeScenePictures(const std::string& dir) {
    const std::string root = dir + "/";
    writeBmp(root + "menu/digits.bmp", makeDigitsPicture());
    writeBmp(root + "menu/main.bmp", makeMainMenuPicture());
    writeBmp(root + "menu/settings.bmp", makeSettingsPicture());
    writeBmp(root + "menu/check.bmp", makeCheckPicture());

    writeBmp(root + "runway/runway.bmp", makeRunwayPicture());
    writeBmp(root + "runway/grass_runway.bmp", makeRunwayGrassPicture());
    writeBmp(root + "runway/ground.bmp", makeRunwayGroundPicture());
    writeBmp(root + "runway/sky1.bmp", makeSky1Picture());

    const std::vector<Image> nearTiles = makeTerrainTiles(false);
    const std::vector<Image> farTiles = makeTerrainTiles(true);
    for (int i = 0; i < 4; ++i) {
        writeBmp(root + "ground2/ground2_" + std::to_string(i + 1) + ".bmp", nearTiles[i]);
        writeBmp(root + "ground3/ground3_" + std::to_string(i + 1) + ".bmp", farTiles[i]);
    }

    writeBmp(root + "sky2/sky2.bmp", makeSky2WallPicture());
    writeBmp(root + "sky2/sky2_ground.bmp", makeSky2GroundPicture());
    writeBmp(root + "sky2/sky2_top.bmp", makeSky2TopPicture());
    writeBmp(root + "sky2/sky2_cloud_border.bmp", makeCloudBorderPicture());
    for (int layer = 1; layer <= 3; ++layer)
        writeBmp(root + "sky2/sky2_cloudl" + std::to_string(layer) + ".bmp", makeCloudLayerPicture(layer));
    writeBmp(root + "sky2/sun.bmp", makeSunPicture());
}
