// The generator draws every picture of the program's table exactly once, at its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures/pictures.h"
#include "temp_dir.h"

namespace {

TEST(PicturesTable, GeneratorDrawsEveryPictureOnce) {
    const std::vector<PictureDrawing> all = allPictureDrawings();
    // The full table must pass the coverage check, which answers with an empty string when there
    // is nothing to report.
    EXPECT_EQ(pictureCoverageError(all), "");

    // Dropping every Sun drawing should make the check count it 0 times.
    std::vector<PictureDrawing> withoutSun, sunTwice;
    for (const PictureDrawing& d : all)
        if (d.id != PictureId::Sun) withoutSun.push_back(d);
    sunTwice = all;
    // A copy of the first drawing, relabelled as Sun, gives Sun one drawing more than the full
    // table, so 2 in all.
    sunTwice.push_back(all.front());
    sunTwice.back().id = PictureId::Sun;
    const struct {
        const char* name;
        std::vector<PictureDrawing> drawings;
        const char* error;
    } faulty[] = {
        {"one left out", withoutSun, "sky2/sun.bmp drawn 0 times"},
        {"one drawn twice", sunTwice, "sky2/sun.bmp drawn 2 times"},
    };
    for (const auto& f : faulty) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(pictureCoverageError(f.drawings), f.error);
    }
}

TEST(PicturesTable, DrawingAtAnotherSizeIsRefused) {
    // The drawer returns 8 x 8, while the program loads this picture at 16 x 16.
    const std::vector<PictureDrawing> wrong = {{PictureId::Check, false, [] { return Image(8, 8); }}};
    try {
        // Reaching the next line means writePictures accepted the wrong size instead of throwing.
        writePictures(makeTempDir("dozar-wrong-size"), wrong);
        FAIL() << "a picture drawn at 8 x 8 was written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "menu/check.bmp drawn at 8 x 8, the program loads it at 16 x 16");
    }
}

}  // namespace
