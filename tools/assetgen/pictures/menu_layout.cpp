/*
 * Maps eye space, the 512 x 384 menu window and the 256 x 256 background picture onto one another;
 * pictureToWindow inverts windowToPicture through the two-point affine fit.
 */
#include "pictures/menu_layout.h"

#include <cmath>

#include "common/maths.h"

namespace menu {

namespace {

double tanHalfFov() { return std::tan(kFovYDegrees * 0.5 * kPi / 180.0); }

double aspect() { return double(kWindowWidth) / double(kWindowHeight); }

}  // namespace

// z must be negative; a point with x = y = 0 lands on the window centre (256, 192).
Point eyeToWindow(double x, double y, double z) {
    const double depth = -z;
    const double ndcX = x / (depth * tanHalfFov() * aspect());
    const double ndcY = y / (depth * tanHalfFov());
    return Point{(ndcX + 1.0) * 0.5 * kWindowWidth, (1.0 - ndcY) * 0.5 * kWindowHeight};
}

Point windowToPicture(const Point& w) {
    const double depth = -kBackgroundZ;
    const double x = (2.0 * w.x / kWindowWidth - 1.0) * depth * tanHalfFov() * aspect();
    const double y = (1.0 - 2.0 * w.y / kWindowHeight) * depth * tanHalfFov();
    const double s = kS0 + (kS1 - kS0) * (x + kQuadHalfWidth) / (2.0 * kQuadHalfWidth);
    const double t = (y + kQuadHalfHeight) / (2.0 * kQuadHalfHeight);
    return Point{s * kPictureSize, (1.0 - t) * kPictureSize};
}

// windowToPicture is linear in each axis separately, so its values at (0, 0) and (1, 1) give
// offset and slope exactly.
void windowToPictureAffine(double& ax, double& bx, double& ay, double& by) {
    const Point p0 = windowToPicture(Point{0.0, 0.0});
    const Point p1 = windowToPicture(Point{1.0, 1.0});
    ax = p1.x - p0.x;
    bx = p0.x;
    ay = p1.y - p0.y;
    by = p0.y;
}

Point pictureToWindow(const Point& p) {
    double ax, bx, ay, by;
    windowToPictureAffine(ax, bx, ay, by);
    return Point{(p.x - bx) / ax, (p.y - by) / ay};
}

// Angle 0 points straight down the window; 90 points left.
Point dialDirection(double angleDegrees) {
    const double a = angleDegrees * kPi / 180.0;
    return Point{-std::sin(a), std::cos(a)};
}

}  // namespace menu
