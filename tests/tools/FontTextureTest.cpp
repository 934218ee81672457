// The glyph-grid texture that the build renders for the sample's font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr int kCell = 32;
// The font samples u from the cell's left edge to 0.0425 (21.76 texels) and
// the cell's full height.
constexpr double kSampledWidth = 0.0425 * kSize;

struct Image {
  int width = 0;
  int height = 0;
  int bits = 0;
  int alphaBits = 0;
  std::vector<uint8_t> alpha;  // row 0 at the top
  std::vector<uint8_t> rgb;    // three bytes a texel, row 0 at the top
  uint8_t Alpha(int x, int y) const { return alpha[y * width + x]; }
};

std::string TexturePath() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return std::string(dir ? dir : TS_BUILD_DIR "/data") + "/lucida_console_512.tga";
}

// Reads an uncompressed 32-bit TGA; returns false for anything else.
bool ReadTga(const std::string& path, Image* image) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 18 || bytes[2] != 2) return false;
  image->width = bytes[12] | bytes[13] << 8;
  image->height = bytes[14] | bytes[15] << 8;
  image->bits = bytes[16];
  image->alphaBits = bytes[17] & 0x0F;
  const bool topDown = (bytes[17] & 0x20) != 0;
  const size_t start = 18 + bytes[0];
  const size_t texels = static_cast<size_t>(image->width) * image->height;
  if (image->bits != 32 || bytes.size() < start + texels * 4) return false;
  image->alpha.resize(texels);
  image->rgb.resize(texels * 3);
  for (int row = 0; row < image->height; ++row) {
    const int y = topDown ? row : image->height - 1 - row;
    for (int x = 0; x < image->width; ++x) {
      const uint8_t* texel = &bytes[start + (static_cast<size_t>(row) * image->width + x) * 4];
      const size_t at = static_cast<size_t>(y) * image->width + x;
      image->rgb[at * 3] = texel[2];
      image->rgb[at * 3 + 1] = texel[1];
      image->rgb[at * 3 + 2] = texel[0];
      image->alpha[at] = texel[3];
    }
  }
  return true;
}

// Summed coverage of a part of character code's cell.
long Ink(const Image& image, int code, int left, int top, int right, int bottom) {
  long sum = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) sum += image.Alpha((code % 16) * kCell + x, (code / 16) * kCell + y);
  }
  return sum;
}

long CellInk(const Image& image, int code) { return Ink(image, code, 0, 0, kCell, kCell); }

class FontTextureTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ReadTga(TexturePath(), &image)) << TexturePath(); }
  Image image;
};

TEST_F(FontTextureTest, IsA512SquareTrueColourImageWithAlpha) {
  EXPECT_EQ(image.width, kSize);
  EXPECT_EQ(image.height, kSize);
  EXPECT_EQ(image.bits, 32);
  EXPECT_EQ(image.alphaBits, 8);
}

TEST_F(FontTextureTest, PrintableAsciiHasInkAndControlCodesAreTransparent) {
  for (int code = 33; code <= 126; ++code) EXPECT_GT(CellInk(image, code), 0) << "code " << code;
  for (int code = 0; code < 32; ++code) EXPECT_EQ(CellInk(image, code), 0) << "code " << code;
  EXPECT_EQ(CellInk(image, 32), 0);
  EXPECT_EQ(CellInk(image, 127), 0);
  // The seed quad before every line shows texel (0, 0).
  EXPECT_EQ(image.Alpha(0, 0), 0);
}

TEST_F(FontTextureTest, GlyphsAreWhiteAndDistinct) {
  for (size_t i = 0; i < image.alpha.size(); ++i) {
    if (image.alpha[i] == 0) continue;
    ASSERT_EQ(image.rgb[i * 3] & image.rgb[i * 3 + 1] & image.rgb[i * 3 + 2], 0xFF) << "texel " << i;
  }
  EXPECT_NE(CellInk(image, 'A'), CellInk(image, 'B'));
  EXPECT_NE(CellInk(image, 'i'), CellInk(image, 'W'));
}

// Ink anywhere outside the sampled part of a cell would be lost, and ink on a
// cell's border would bleed into the neighbour through linear filtering.
TEST_F(FontTextureTest, InkStaysInsideTheSampledPartOfItsCell) {
  const int sampledRight = static_cast<int>(kSampledWidth);  // last texel sampled at least in part: 21
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(Ink(image, code, sampledRight, 0, kCell, kCell), 0) << "code " << code;
    EXPECT_EQ(Ink(image, code, 0, 0, 1, kCell), 0) << "code " << code;
    EXPECT_EQ(Ink(image, code, 0, 0, kCell, 1), 0) << "code " << code;
    EXPECT_EQ(Ink(image, code, 0, kCell - 1, kCell, kCell), 0) << "code " << code;
  }
}

// The rows run top to bottom and the glyphs stand upright: an underscore
// sits low in its cell, an apostrophe high, and both fill much of the
// sampled width or height.
TEST_F(FontTextureTest, GlyphsStandUprightAndFillTheSampledPart) {
  const int half = kCell / 2;
  EXPECT_GT(Ink(image, '_', 0, half, kCell, kCell), 0);
  EXPECT_EQ(Ink(image, '_', 0, 0, kCell, half), 0);
  EXPECT_GT(Ink(image, '\'', 0, 0, kCell, half), 0);
  EXPECT_EQ(Ink(image, '\'', 0, half, kCell, kCell), 0);

  int top = kCell, bottom = 0, left = kCell, right = 0;
  for (int code : {'M', 'W', 'g', '|'}) {
    for (int y = 0; y < kCell; ++y) {
      for (int x = 0; x < kCell; ++x) {
        if (image.Alpha((code % 16) * kCell + x, (code / 16) * kCell + y) < 128) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  EXPECT_GE(bottom - top + 1, kCell * 3 / 4);
  EXPECT_GE(right - left + 1, static_cast<int>(kSampledWidth * 2 / 3));
}

}  // namespace
