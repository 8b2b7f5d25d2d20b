#pragma once
// Where the menus' live parts are: hit rectangles, check-mark offsets, the result dial and
// the menu plane. The program acts and draws by these numbers, and the picture generator
// lays the menu pictures out by the same ones, so buttons stay under their rectangles.

// Window pixels from the top-left corner of the 512 x 384 menu window, bounds inclusive.
struct PixelRect {
    int left, top, right, bottom;
};

// Main menu, in the order they are tested.
constexpr PixelRect kBenchmarkButton = {32, 290, 257, 325};
constexpr PixelRect kDemoButton = {354, 290, 482, 326};
constexpr PixelRect kSettingsButton = {32, 338, 257, 373};
constexpr PixelRect kQuitButton = {354, 338, 482, 373};

// Settings screen: the back button, then one box per resolutionIndex (7 = full screen).
constexpr PixelRect kBackButton = {177, 339, 339, 373};
constexpr int kResolutionChoices = 8;
constexpr PixelRect kResolutionBoxes[kResolutionChoices] = {
    {15, 39, 47, 62},   {15, 75, 47, 99},   {15, 111, 47, 133}, {15, 147, 47, 171},
    {15, 182, 47, 207}, {15, 218, 47, 242}, {15, 252, 47, 278}, {15, 290, 47, 315},
};

// World units the check mark sits below the first choice, by resolutionIndex.
constexpr float kCheckMarkOffsets[kResolutionChoices] = {0.0f, 4.4f, 8.85f, 13.25f, 17.7f, 22.15f, 26.6f, 31.0f};

// The menu plane and what sits just in front of it (eye coordinates, identity modelview).
constexpr float kMenuHalfWidth = 32.0f;   // background quad x -32..32
constexpr float kMenuHalfHeight = 24.0f;  // background quad y -24..24
constexpr float kBackgroundZ = -41.5f;
constexpr float kWhiteHandZ = -41.0f;
constexpr float kGreyHandZ = -40.5f;
constexpr float kCheckMarkZ = -41.0f;
// s stops short of the picture's edges so that the repeat wrap does not bleed in.
constexpr float kLeftS = 0.005f;
constexpr float kRightS = 0.995f;
// Check-mark quad at offset 0; it moves down by the offset.
constexpr float kCheckLeft = -28.8f, kCheckRight = -26.8f;
constexpr float kCheckBottom = 16.7f, kCheckTop = 18.7f;

// Result dial: both hands turn about this point of the menu plane, about pixel (305, 330).
constexpr float kPivotX = 6.0f;
constexpr float kPivotY = -17.0f;
constexpr float kWhiteHandLength = 3.5f;  // units

// Hand angles in degrees: 0 points straight down, growing angles turn clockwise on screen.
struct DialMark {
    int size;     // px
    float angle;  // degrees
};
constexpr int kWidthMarkCount = 8;
constexpr DialMark kWidthMarks[kWidthMarkCount] = {
    {320, 57.0f}, {400, 77.0f}, {512, 97.0f}, {640, 130.0f},
    {800, 180.0f}, {1024, 240.0f}, {1152, 275.0f}, {1280, 305.0f},
};
constexpr int kHeightMarkCount = 12;
constexpr DialMark kHeightMarks[kHeightMarkCount] = {
    {240, 39.0f}, {300, 51.0f}, {384, 72.0f}, {480, 90.0f}, {576, 110.0f}, {600, 118.0f},
    {720, 155.0f}, {768, 170.0f}, {800, 180.0f}, {864, 197.0f}, {960, 225.0f}, {1024, 240.0f},
};
constexpr int kLargestWidthMark = 1280;   // px
constexpr int kLargestHeightMark = 1024;  // px
constexpr float kBeyondScaleAngle = 345.0f;  // a size above the largest mark
constexpr float kOffScaleAngle = 5.0f;       // any size not marked
