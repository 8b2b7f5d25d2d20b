#pragma once
// The numbers the program uses to place the menus (Part 3.1 and 3.2 of the spec), and the
// projection that turns them into window pixels and picture pixels. The menu pictures are
// drawn from these numbers, never from eyeballed positions, and the tests check the
// pictures against them.

namespace menu {

// The menu window and its projection (Part 1.3): gluPerspective(60, 512/384, 1, 2048),
// identity modelview.
constexpr int kWindowWidth = 512;
constexpr int kWindowHeight = 384;
constexpr double kFovYDegrees = 60.0;
constexpr int kPictureSize = 256;

// The background quad (Part 3.1): x -32..32, y -24..24 at z -41.5, s 0.005..0.995 across,
// t 0..1 bottom to top.
constexpr double kBackgroundZ = -41.5;
constexpr double kQuadHalfWidth = 32.0;
constexpr double kQuadHalfHeight = 24.0;
constexpr double kS0 = 0.005;
constexpr double kS1 = 0.995;

// A point in continuous window coordinates: x right, y down, in pixels, so that pixel
// (px, py) covers [px, px + 1) x [py, py + 1) and its centre is (px + 0.5, py + 0.5).
struct Point {
    double x;
    double y;
};

// A hit rectangle in window pixels, bounds inclusive (Part 3.1).
struct Rect {
    int x0, x1, y0, y1;
    const char* label;
};

// Main menu buttons in the order of the table: benchmark, demo, settings, quit.
constexpr Rect kMainButtons[4] = {
    {32, 257, 290, 325, "BENCHMARK"},
    {354, 482, 290, 326, "DEMO"},
    {32, 257, 338, 373, "SETTINGS"},
    {354, 482, 338, 373, "QUIT"},
};

// Settings screen: back button, then the eight resolution choices.
constexpr Rect kBackButton = {177, 339, 339, 373, "BACK"};
constexpr Rect kChoices[8] = {
    {15, 47, 39, 62, "320 x 240"},    {15, 47, 75, 99, "400 x 300"},
    {15, 47, 111, 133, "512 x 384"},  {15, 47, 147, 171, "640 x 480"},
    {15, 47, 182, 207, "800 x 600"},  {15, 47, 218, 242, "1024 x 768"},
    {15, 47, 252, 278, "1280 x 1024"}, {15, 47, 290, 315, "Full screen"},
};

// Check mark quad: x -28.8..-26.8, y (16.7 - offset)..(18.7 - offset) at z -41, with the
// offset of the chosen resolution (world units).
constexpr double kCheckX0 = -28.8, kCheckX1 = -26.8;
constexpr double kCheckY0 = 16.7, kCheckY1 = 18.7;
constexpr double kCheckZ = -41.0;
constexpr double kCheckOffsets[8] = {0.0, 4.4, 8.85, 13.25, 17.7, 22.15, 26.6, 31.0};

// Result dial: hands pivot at (6, -17); the white hand at z -41, the grey one at -40.5.
constexpr double kPivotX = 6.0, kPivotY = -17.0;
constexpr double kWhiteHandZ = -41.0, kGreyHandZ = -40.5;
constexpr double kWhiteHandLength = 3.5;  // units, tip at (0, -3.5) before rotation

struct DialMark {
    int value;
    double angle;  // degrees, 0 straight down, growing clockwise on screen
};
constexpr DialMark kWidthMarks[8] = {{320, 57},  {400, 77},   {512, 97},   {640, 130},
                                     {800, 180}, {1024, 240}, {1152, 275}, {1280, 305}};
constexpr DialMark kHeightMarks[12] = {{240, 39},  {300, 51},  {384, 72},  {480, 90},
                                       {576, 110}, {600, 118}, {720, 155}, {768, 170},
                                       {800, 180}, {864, 197}, {960, 225}, {1024, 240}};
// Angles for a size above the largest listed one, and for any size not listed.
constexpr double kAboveAngle = 345.0;
constexpr double kOtherAngle = 5.0;

// Score digits (Part 3.2): slot quads x -2..6, y -2..-1 at z -12.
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
