#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGB rows, top row first, as a deflate-compressed PNG file. False when the
// file cannot be written.
bool writeCompressedPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopFirst);
