/*
 * Builds a TGA image of one colour in memory, an 18-byte header followed by the repeated texel,
 * and saves it in one write.
 */
#include "TestImages.h"

#include <fstream>
#include <vector>

void WriteTga(const std::string& path, int width, int height, uint32_t rgb) {
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = uint8_t(width & 0xFF);
  bytes[13] = uint8_t(width >> 8);
  bytes[14] = uint8_t(height & 0xFF);
  bytes[15] = uint8_t(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;  // top-left origin
  for (int i = 0; i < width * height; ++i) {
    // TGA stores blue first: 0xFF0000 becomes 00 00 FF.
    bytes.push_back(uint8_t(rgb & 0xFF));
    bytes.push_back(uint8_t((rgb >> 8) & 0xFF));
    bytes.push_back(uint8_t((rgb >> 16) & 0xFF));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
