#pragma once
// Constants shared by the picture and mesh generators.

constexpr double kPi = 3.14159265358979323846;
