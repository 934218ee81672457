// Writes the font's glyph-grid texture: a 512 x 512 TGA, 32 bits with alpha,
// 16 x 16 cells of 32 x 32 texels indexed by character code (column c % 16,
// row c / 16, row 0 at the top). Glyphs are white, their alpha the coverage.
//
// The font samples only the left 0.0425 of each cell's 0.0625 width, so every
// glyph is drawn into the left 21 columns of its cell, one texel inside the
// cell's border: linear filtering at the sampled edges then never picks up a
// neighbour's ink. Codes 32-126 and 160-255 (Latin-1) get glyphs; control
// codes stay transparent, texel (0, 0) included, which the text's seed quads
// show.
//
// usage: make_font_texture <font.ttf> <output.tga>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTextureSize = 512;
constexpr int kCellSize = kTextureSize / 16;
// Texels of a cell that may hold ink: the sampled width (0.0425 x 512 = 21.76)
// and height, less one texel on every side.
constexpr int kInkLeft = 1;
constexpr int kInkRight = 20;  // inclusive
constexpr int kInkTop = 1;
constexpr int kInkBottom = kCellSize - 2;  // inclusive
constexpr int kInkWidth = kInkRight - kInkLeft + 1;
constexpr int kInkHeight = kInkBottom - kInkTop + 1;

bool HasGlyph(int code) { return (code >= 32 && code <= 126) || code >= 160; }

class FreeTypeFace {
 public:
  FreeTypeFace() = default;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  bool Open(const char* path) { return FT_Init_FreeType(&library) == 0 && FT_New_Face(library, path, 0, &face) == 0; }
  FT_Face Get() const { return face; }

 private:
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// The largest pixel size whose line (ascender to descender) and advance fit
// the inked part of a cell. Returns the ascender in pixels through ascender.
bool ChooseSize(FT_Face face, int* ascender) {
  for (int pixels = kCellSize; pixels > 4; --pixels) {
    if (FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return false;
    const FT_Size_Metrics& metrics = face->size->metrics;
    const long up = (metrics.ascender + 63) / 64;
    const long down = (-metrics.descender + 63) / 64;
    const long advance = (metrics.max_advance + 63) / 64;
    if (up + down <= kInkHeight && advance <= kInkWidth) {
      *ascender = static_cast<int>(up);
      return true;
    }
  }
  return false;
}

// Coverage of the whole texture, row 0 at the top.
bool RenderGrid(FT_Face face, std::vector<uint8_t>* coverage) {
  int ascender = 0;
  if (!ChooseSize(face, &ascender)) return false;
  coverage->assign(kTextureSize * kTextureSize, 0);
  for (int code = 0; code < 256; ++code) {
    if (!HasGlyph(code)) continue;
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    const int advance = static_cast<int>((slot->advance.x + 32) / 64);
    const int penX = kInkLeft + std::max(0, (kInkWidth - advance) / 2);
    const int baseline = kInkTop + ascender;
    const int cellX = (code % 16) * kCellSize;
    const int cellY = (code / 16) * kCellSize;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = baseline - slot->bitmap_top + static_cast<int>(row);
      if (y < kInkTop || y > kInkBottom) continue;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int x = penX + slot->bitmap_left + static_cast<int>(column);
        if (x < kInkLeft || x > kInkRight) continue;
        const uint8_t value = bitmap.buffer[static_cast<long>(row) * bitmap.pitch + column];
        (*coverage)[(cellY + y) * kTextureSize + cellX + x] = value;
      }
    }
  }
  return true;
}

// Uncompressed true-colour TGA with 8 alpha bits, stored bottom row first
// (the format's default origin).
bool WriteTga(const char* path, const std::vector<uint8_t>& coverage) {
  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  header[12] = kTextureSize & 0xFF;
  header[13] = kTextureSize >> 8;
  header[14] = kTextureSize & 0xFF;
  header[15] = kTextureSize >> 8;
  header[16] = 32;    // bits per pixel
  header[17] = 0x08;  // 8 alpha bits, origin bottom-left
  std::vector<uint8_t> pixels;
  pixels.reserve(kTextureSize * kTextureSize * 4);
  for (int y = kTextureSize - 1; y >= 0; --y) {
    for (int x = 0; x < kTextureSize; ++x) {
      // White everywhere, so filtering at a glyph's edge never darkens it.
      pixels.insert(pixels.end(), {0xFF, 0xFF, 0xFF, coverage[y * kTextureSize + x]});
    }
  }
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written =
      std::fwrite(header, sizeof header, 1, file) == 1 && std::fwrite(pixels.data(), pixels.size(), 1, file) == 1;
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <output.tga>\n", argv[0]);
    return 2;
  }
  FreeTypeFace face;
  if (!face.Open(argv[1])) {
    std::fprintf(stderr, "cannot open the font '%s'\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> coverage;
  if (!RenderGrid(face.Get(), &coverage)) {
    std::fprintf(stderr, "the font '%s' does not fit a %d-texel cell\n", argv[1], kCellSize);
    return 1;
  }
  if (!WriteTga(argv[2], coverage)) {
    std::fprintf(stderr, "cannot write '%s'\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
