#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGB rows, top row first, as an uncompressed PNG file. Returns false when
// the file cannot be written.
bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopFirst);
