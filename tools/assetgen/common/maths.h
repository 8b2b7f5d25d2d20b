#pragma once
// Constants and the plane point shared by the picture and mesh generators.

constexpr double kPi = 3.14159265358979323846;

// A point or offset in a plane; each user says which plane and units.
struct Point2 {
    double x, y;
};
