// Small image-file writers for the decoder tests: each turns an RGBA image
// (top row first) into the bytes of one file layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct TestImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // top row first

  const uint8_t* Texel(uint32_t x, uint32_t y) const { return &rgba[(y * width + x) * 4]; }
};

// Every texel differs from its neighbours in every channel; alpha is 255
// unless `withAlpha`.
TestImage MakeTestImage(uint32_t width, uint32_t height, bool withAlpha);
// The same image with every alpha set to 255.
TestImage Opaque(TestImage image);

struct TgaOptions {
  uint32_t bits = 32;  // 16 (with alpha bit), 24, 32; 8 writes grey or a colour map
  bool rle = false;
  bool topOrigin = false;
  bool rightToLeft = false;
  bool grey = false;
  // Colour-mapped: 8-bit indices into a 24-bit map of the image's colours,
  // whose first entry is numbered `mapFirst`.
  bool colourMapped = false;
  uint32_t mapFirst = 0;
};
Bytes EncodeTga(const TestImage& image, const TgaOptions& options);

struct BmpOptions {
  uint32_t bits = 24;  // 8 (palette of the image's colours), 24, 32
  bool topDown = false;
  bool alphaBitfields = false;  // 32 bit: a 108-byte header with an alpha mask
};
Bytes EncodeBmp(const TestImage& image, const BmpOptions& options);

// Maximum sample 255 (one byte per sample) or above (two bytes, big-endian);
// the header carries a comment line.
Bytes EncodePpm(const TestImage& image, uint32_t maxValue);

// Uncompressed DDS with 24-bit RGB or 32-bit ARGB pixels.
Bytes EncodeDdsRgb(const TestImage& image, bool withAlpha);
// A DDS of the given four-character code around ready-made blocks.
Bytes MakeDdsBlocks(uint32_t width, uint32_t height, const char fourCc[4], const Bytes& blocks);

Bytes EncodePng(const TestImage& image, bool withAlpha);
Bytes EncodeJpeg(const TestImage& image, int quality);

// Little-endian stores into an encoded file, for the bad-input cases.
void Put16(Bytes* bytes, size_t offset, uint32_t value);
void Put32(Bytes* bytes, size_t offset, uint32_t value);
