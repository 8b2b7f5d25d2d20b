// The menu pictures line up with the program's numbers: buttons under their hit
// rectangles, the settings boxes where the check mark lands, the dial's marks at the angles
// of the width and height tables, a dark panel behind the score digits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "pictures/menu_layout.h"
#include "pictures/preview.h"
#include "pictures/scene_parts.h"
#include "pictures_support.h"

namespace {

// The background's colour at a window pixel, as the program shows it (through the quad's
// texture coordinates and linear filtering).
void shown(const Image& picture, double wx, double wy, double rgb[3]) {
    const menu::Point p = menu::windowToPicture(menu::Point{wx, wy});
    double rgba[4];
    sampleTexture(picture, p.x / menu::kPictureSize, 1.0 - p.y / menu::kPictureSize, rgba);
    for (int c = 0; c < 3; ++c) rgb[c] = rgba[c] * 255.0;
}

struct Contrast {
    double meanDistance;  // between the inside's mean colour and the surrounding ring's
    double edgeShare;     // share of inside pixels far (> 60) from the ring's mean colour
};

// Inside: the rectangle inset by 2 pixels; surroundings: a ring 3 to 6 pixels outside it.
Contrast contrast(const Image& picture, const menu::Rect& r) {
    double in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
    int nIn = 0, nOut = 0;
    std::vector<std::array<double, 3>> inside;
    for (int y = r.y0 - 6; y <= r.y1 + 6; ++y) {
        for (int x = r.x0 - 6; x <= r.x1 + 6; ++x) {
            if (x < 0 || y < 0 || x >= menu::kWindowWidth || y >= menu::kWindowHeight) continue;
            const int dx = std::max(r.x0 - x, x - r.x1), dy = std::max(r.y0 - y, y - r.y1);
            const int outside = std::max(dx, dy);
            double c[3];
            shown(picture, x + 0.5, y + 0.5, c);
            if (x >= r.x0 + 2 && x <= r.x1 - 2 && y >= r.y0 + 2 && y <= r.y1 - 2) {
                for (int k = 0; k < 3; ++k) in[k] += c[k];
                inside.push_back({c[0], c[1], c[2]});
                ++nIn;
            } else if (outside >= 3) {
                for (int k = 0; k < 3; ++k) out[k] += c[k];
                ++nOut;
            }
        }
    }
    Contrast result{0, 0};
    for (int k = 0; k < 3; ++k) result.meanDistance += std::fabs(in[k] / nIn - out[k] / nOut) / 3.0;
    int far = 0;
    for (const auto& c : inside) {
        double d = 0;
        for (int k = 0; k < 3; ++k) d += std::fabs(c[size_t(k)] - out[k] / nOut) / 3.0;
        far += d > 60.0;
    }
    result.edgeShare = double(far) / nIn;
    return result;
}

}  // namespace

TEST(PicturesMenu, MainButtonsStandOutInsideTheirHitRectangles) {
    const Image picture = builtPicture("menu/main.bmp");
    for (const menu::Rect& r : menu::kMainButtons) {
        const Contrast c = contrast(picture, r);
        EXPECT_GT(c.meanDistance, 30.0) << r.label;
        EXPECT_GT(c.edgeShare, 0.35) << r.label;
    }
}

TEST(PicturesMenu, SettingsBoxesAndBackButtonStandOutInsideTheirHitRectangles) {
    const Image picture = builtPicture("menu/settings.bmp");
    const Contrast back = contrast(picture, menu::kBackButton);
    EXPECT_GT(back.meanDistance, 30.0);
    EXPECT_GT(back.edgeShare, 0.35);
    for (const menu::Rect& r : menu::kChoices) {
        // A box: a bright outline around a dark well, within the rectangle.
        const Contrast c = contrast(picture, r);
        EXPECT_GT(c.edgeShare, 0.15) << r.label;
    }
}

TEST(PicturesMenu, EachChoiceBoxIsCentredWhereTheCheckMarkLands) {
    const Image picture = builtPicture("menu/settings.bmp");
    for (int i = 0; i < 8; ++i) {
        const menu::Rect& r = menu::kChoices[i];
        const double off = menu::kCheckOffsets[i];
        const menu::Point c = menu::eyeToWindow((menu::kCheckX0 + menu::kCheckX1) / 2,
                                                (menu::kCheckY0 + menu::kCheckY1) / 2 - off, menu::kCheckZ);
        // The mark's centre lies within the choice's hit rectangle...
        EXPECT_GE(c.x, r.x0) << i;
        EXPECT_LE(c.x, r.x1 + 1) << i;
        EXPECT_GE(c.y, r.y0) << i;
        EXPECT_LE(c.y, r.y1 + 1) << i;
        // ...and the box is symmetric about it: its bright outline crosses the horizontal
        // and vertical lines through the centre at equal distances on either side.
        auto edgeAt = [&](double dx, double dy) {
            for (int k = 4; k < 20; ++k) {
                double rgb[3];
                shown(picture, c.x + dx * k, c.y + dy * k, rgb);
                if (rgb[0] + rgb[1] + rgb[2] > 3 * 120) return k;
            }
            return -1;
        };
        const int left = edgeAt(-1, 0), right = edgeAt(1, 0), up = edgeAt(0, -1), down = edgeAt(0, 1);
        EXPECT_GT(left, 0) << i;
        EXPECT_GT(up, 0) << i;
        EXPECT_LE(std::abs(left - right), 1) << i;
        EXPECT_LE(std::abs(up - down), 1) << i;
    }
}

TEST(PicturesMenu, DialMarksStandAtTheTableAngles) {
    const Image picture = builtPicture("menu/main.bmp");
    const menu::Point pivot = menu::eyeToWindow(menu::kPivotX, menu::kPivotY, menu::kWhiteHandZ);
    // The pivot lies in the gap between the left and right buttons, near (304, 328).
    EXPECT_NEAR(pivot.x, 304.5, 1.5);
    EXPECT_NEAR(pivot.y, 329.0, 2.0);
    const DialDesign dial = mainMenuDial();
    auto lum = [&](double angle, double r) {
        const menu::Point d = menu::dialDirection(angle);
        double rgb[3];
        shown(picture, pivot.x + d.x * r, pivot.y + d.y * r, rgb);
        return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    };
    const double wr = (dial.widthTickFrom + dial.widthTickTo) / 2;
    const double hr = (dial.heightTickFrom + dial.heightTickTo) / 2;
    for (const DialMark& m : menu::kWidthMarks) EXPECT_GT(lum(m.angle, wr), 130.0) << m.size;
    for (const DialMark& m : menu::kHeightMarks) EXPECT_GT(lum(m.angle, hr), 100.0) << m.size;
    // Halfway between neighbouring width marks the rim carries no mark.
    for (int i = 0; i + 1 < 8; ++i) {
        const double between = (menu::kWidthMarks[i].angle + menu::kWidthMarks[i + 1].angle) / 2;
        EXPECT_LT(lum(between, wr), 110.0) << between;
    }
}

TEST(PicturesMenu, ScoreSlotsSitOnADarkPanel) {
    const Image picture = builtPicture("menu/main.bmp");
    const menu::Point a = menu::eyeToWindow(menu::kScoreX0, menu::kScoreY1, menu::kScoreZ);
    const menu::Point b = menu::eyeToWindow(menu::kScoreX1, menu::kScoreY0, menu::kScoreZ);
    double sum = 0.0;
    int n = 0;
    for (double y = a.y + 1; y < b.y - 1; y += 1.0) {
        for (double x = a.x + 1; x < b.x - 1; x += 1.0) {
            double rgb[3];
            shown(picture, x, y, rgb);
            sum += 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
            ++n;
        }
    }
    EXPECT_LT(sum / n, 30.0);
}
