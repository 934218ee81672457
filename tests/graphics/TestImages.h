// Small image files written by the tests themselves.
#pragma once

#include <cstdint>
#include <string>

// An uncompressed 24-bit TGA, top row first, every texel of one colour.
void WriteTga(const std::string& path, int width, int height, uint32_t rgb);
