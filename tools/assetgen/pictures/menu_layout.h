#pragma once
// The numbers the program uses to place the menus, and the
// projection that turns them into window pixels and picture pixels. The menu pictures are
// drawn from these numbers, never from eyeballed positions, and the tests check the
// pictures against them.

#include "common/maths.h"
#include "ui/menu_layout.h"

namespace menu {

// The menu window and its projection: gluPerspective(60, 512/384, 1, 2048), identity
// modelview.
constexpr int kWindowWidth = 512;
constexpr int kWindowHeight = 384;
constexpr double kFovYDegrees = 60.0;
constexpr int kPictureSize = 256;

// The background quad: x -32..32, y -24..24 at z -41.5, s 0.005..0.995 across, t 0..1
// bottom to top.
constexpr double kBackgroundZ = ::kBackgroundZ;
constexpr double kQuadHalfWidth = kMenuHalfWidth;
constexpr double kQuadHalfHeight = kMenuHalfHeight;
constexpr double kS0 = kLeftS;
constexpr double kS1 = kRightS;

// A point in continuous window coordinates: x right, y down, in pixels, so that pixel
// (px, py) covers [px, px + 1) x [py, py + 1) and its centre is (px + 0.5, py + 0.5).
using Point = Point2;

// A hit rectangle in window pixels, bounds inclusive, with the caption drawn on it.
struct Rect {
    int x0, x1, y0, y1;
    const char* label;
};

constexpr Rect labelled(const PixelRect& r, const char* label) { return {r.left, r.right, r.top, r.bottom, label}; }

// Main menu buttons in the order of the table: benchmark, demo, settings, quit.
constexpr Rect kMainButtons[4] = {
    labelled(kBenchmarkButton, "BENCHMARK"),
    labelled(kDemoButton, "DEMO"),
    labelled(::kSettingsButton, "SETTINGS"),
    labelled(kQuitButton, "QUIT"),
};

// Settings screen: back button, then the eight resolution choices.
constexpr Rect kBackButton = labelled(::kBackButton, "BACK");
constexpr Rect kChoices[8] = {
    labelled(kResolutionBoxes[0], "320 x 240"),   labelled(kResolutionBoxes[1], "400 x 300"),
    labelled(kResolutionBoxes[2], "512 x 384"),   labelled(kResolutionBoxes[3], "640 x 480"),
    labelled(kResolutionBoxes[4], "800 x 600"),   labelled(kResolutionBoxes[5], "1024 x 768"),
    labelled(kResolutionBoxes[6], "1280 x 1024"), labelled(kResolutionBoxes[7], "Full screen"),
};

// Check mark quad at z -41, moved down by the offset of the chosen resolution.
constexpr double kCheckX0 = kCheckLeft, kCheckX1 = kCheckRight;
constexpr double kCheckY0 = kCheckBottom, kCheckY1 = kCheckTop;
constexpr double kCheckZ = kCheckMarkZ;
inline constexpr const float (&kCheckOffsets)[8] = kCheckMarkOffsets;

// Result dial: hands pivot at (6, -17); the white hand at z -41, the grey one at -40.5.
constexpr double kPivotX = ::kPivotX, kPivotY = ::kPivotY;
constexpr double kWhiteHandZ = ::kWhiteHandZ, kGreyHandZ = ::kGreyHandZ;
constexpr double kWhiteHandLength = ::kWhiteHandLength;  // tip at (0, -3.5) before rotation

inline constexpr const DialMark (&kWidthMarks)[kWidthMarkCount] = ::kWidthMarks;
inline constexpr const DialMark (&kHeightMarks)[kHeightMarkCount] = ::kHeightMarks;
// Angles for a size above the largest listed one, and for any size not listed.
constexpr double kAboveAngle = kBeyondScaleAngle;
constexpr double kOtherAngle = kOffScaleAngle;

// Score digits: slot quads x -2..6, y -2..-1 at z -12.
constexpr double kScoreX0 = -2.0, kScoreX1 = 6.0;
constexpr double kScoreY0 = -2.0, kScoreY1 = -1.0;
constexpr double kScoreZ = -12.0;

// Projects an eye-space point to continuous window coordinates.
Point eyeToWindow(double x, double y, double z);

// Window coordinates to continuous picture coordinates of the background (column, row
// from the top, 0..256), through the background quad's texture coordinates. The map is
// affine: picture = (ax * x + bx, ay * y + by).
Point windowToPicture(const Point& w);
void windowToPictureAffine(double& ax, double& bx, double& ay, double& by);

// Inverse of windowToPicture.
Point pictureToWindow(const Point& p);

// Window direction of a dial angle: (-sin a, cos a), y down.
Point dialDirection(double angleDegrees);

}  // namespace menu
