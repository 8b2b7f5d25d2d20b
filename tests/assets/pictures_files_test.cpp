// Every scene picture exists at its path, with the size and the header the loader and
// ordinary viewers expect, and the opaque ones carry alpha 255 everywhere.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "pictures/scene_parts.h"
#include "pictures_support.h"

namespace {

// Reads four bytes at `at` as a little-endian value; for example, bytes 8A 00 00 00 give 138.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

TEST(PicturesFiles, TableHoldsThe24ScenePictures) {
    EXPECT_EQ(scenePictureTable().size(), 24u);
}

TEST(PicturesFiles, SizeAndHeaderOfEveryFile) {
    for (const ScenePictureInfo& info : scenePictureTable()) {
        SCOPED_TRACE(info.path);
        std::ifstream file(builtPicturePath(info.path), std::ios::binary);
        ASSERT_TRUE(file) << "missing";
        const std::vector<uint8_t> b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Each pixel takes 4 bytes and every picture is square: a size of 256 gives 262144 bytes,
        // so the file is 262282 bytes.
        const uint32_t pixels = uint32_t(info.size) * info.size * 4;
        // 138 is the 14-byte file header plus the 124-byte information header, which is checked at
        // offset 14. Offset 10 must point to the pixels right after it.
        ASSERT_EQ(b.size(), 138u + pixels);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(le32(b, 2), 138u + pixels);
        EXPECT_EQ(le32(b, 10), 138u);
        EXPECT_EQ(le32(b, 14), 124u);
        EXPECT_EQ(le32(b, 18), uint32_t(info.size));
        EXPECT_EQ(le32(b, 22), uint32_t(info.size));  // positive: bottom-up rows
        EXPECT_EQ(le16(b, 26), 1);
        EXPECT_EQ(le16(b, 28), 32);
        EXPECT_EQ(le32(b, 30), 3u);  // BI_BITFIELDS
        EXPECT_EQ(le32(b, 34), pixels);
        // Bytes 54 to 66 hold the red, green, blue and alpha masks, in that order.
        EXPECT_EQ(le32(b, 54), 0x00ff0000u);
        EXPECT_EQ(le32(b, 58), 0x0000ff00u);
        EXPECT_EQ(le32(b, 62), 0x000000ffu);
        EXPECT_EQ(le32(b, 66), 0xff000000u);
    }
}

TEST(PicturesFiles, OpaquePicturesHaveFullAlphaAndTheOthersUseIt) {
    for (const ScenePictureInfo& info : scenePictureTable()) {
        SCOPED_TRACE(info.path);
        const Image image = builtPicture(info.path);
        int below = 0, transparent = 0;
        for (size_t i = 3; i < image.rgba.size(); i += 4) {
            below += image.rgba[i] != 255;
            transparent += image.rgba[i] == 0;
        }
        // An opaque picture may have no alpha below 255, and a cut-out picture must have at least
        // one pixel with alpha 0.
        if (info.opaque) {
            EXPECT_EQ(below, 0);
        } else {
            EXPECT_GT(transparent, 0) << "a cut-out picture with no transparent pixel";
        }
    }
}
