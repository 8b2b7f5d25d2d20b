// Composes the previews of the generated pictures (menus in the 512 x 384 window with the
// hit rectangles, terrain mosaics) into <build>/previews as PNG files, for
// people to look at; and checks that composing them works on the built pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pictures/preview.h"

TEST(PicturesPreview, WritesEveryPreview) {
    const std::string textures = std::string(DOZAR_BUILD_DIR) + "/textures";
    const std::string out = std::string(DOZAR_BUILD_DIR) + "/previews";
    writePicturePreviews(textures, out);
    EXPECT_TRUE(std::filesystem::exists(out + "/menu_main_hits.png"));
    EXPECT_TRUE(std::filesystem::exists(out + "/mosaic_ground2.png"));
}
