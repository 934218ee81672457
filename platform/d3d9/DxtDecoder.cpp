/*
 * Expands DXT1, DXT3 and DXT5 data to 32-bit texels with bytes B, G, R, A. DecodeDxtLevel walks
 * the blocks row by row and copies out the texels that DecodeDxtBlock makes. The colour step
 * writes all four bytes of a texel and the alpha step then replaces the fourth, so colour has to
 * come first.
 */
#include "platform/d3d9/DxtDecoder.h"

#include <cstring>

namespace {

uint32_t Le16(const BYTE* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

// Bytes B, G, R, A of an opaque RGB565 colour, each channel widened by repeating its top bits.
void Colour565(uint32_t v, BYTE* out) {
  const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  // Full scale stays full scale: 31 gives 248 | 7 = 255, where a plain shift would stop at 248.
  out[0] = static_cast<BYTE>((b << 3) | (b >> 2));
  out[1] = static_cast<BYTE>((g << 2) | (g >> 4));
  out[2] = static_cast<BYTE>((r << 3) | (r >> 2));
  out[3] = 255;
}

// Without `alwaysFourColours` (DXT1) a first endpoint not above the second
// selects three colours and transparent black.
void DecodeColourBlock(const BYTE* block, bool alwaysFourColours, BYTE texels[16][4]) {
  const uint32_t c0 = Le16(block), c1 = Le16(block + 2);
  BYTE palette[4][4];
  Colour565(c0, palette[0]);
  Colour565(c1, palette[1]);
  if (alwaysFourColours || c0 > c1) {
    for (int c = 0; c < 3; ++c) {
      // Adding 1 before dividing rounds to the nearest third: endpoints 255 and 0 give 170 and 85.
      palette[2][c] = static_cast<BYTE>((2 * palette[0][c] + palette[1][c] + 1) / 3);
      palette[3][c] = static_cast<BYTE>((palette[0][c] + 2 * palette[1][c] + 1) / 3);
    }
    palette[2][3] = palette[3][3] = 255;
  } else {
    for (int c = 0; c < 3; ++c) palette[2][c] = static_cast<BYTE>((palette[0][c] + palette[1][c] + 1) / 2);
    palette[2][3] = 255;
    std::memset(palette[3], 0, 4);
  }
  for (int i = 0; i < 16; ++i) {
    // Each row has one byte, its leftmost texel in the lowest two bits: texel 6 reads bits 4 and 5
    // of block[5].
    const uint32_t index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    std::memcpy(texels[i], palette[index], 4);
  }
}

// DXT3: sixteen explicit 4-bit alphas.
void DecodeExplicitAlpha(const BYTE* block, BYTE texels[16][4]) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
    // 17 stretches 0..15 over 0..255 exactly, as 15 * 17 = 255.
    texels[i][3] = static_cast<BYTE>(nibble * 17);
  }
}

// DXT5: two endpoints and sixteen 3-bit indices into an 8-entry ramp.
void DecodeInterpolatedAlpha(const BYTE* block, BYTE texels[16][4]) {
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t ramp[8] = {a0, a1};
  if (a0 > a1) {
    // Six steps lie between the endpoints: for 255 and 0, ramp[2] is (6 * 255 + 3) / 7 = 219.
    for (uint32_t i = 1; i < 7; ++i) ramp[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (uint32_t i = 1; i < 5; ++i) ramp[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    ramp[6] = 0;
    ramp[7] = 255;
  }
  // The indices are gathered into one 48-bit number because some cross a byte edge: texel 2 uses
  // bits 6 to 8.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) texels[i][3] = static_cast<BYTE>(ramp[(bits >> (3 * i)) & 7]);
}

}  // namespace

bool IsDxtFormat(D3DFORMAT format) { return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5; }

// Gives 16 for anything but DXT1, so check IsDxtFormat first.
UINT DxtBlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, BYTE texels[16][4]) {
  // In the 16-byte formats the alpha half comes first and the colour half second.
  const BYTE* colour = format == D3DFMT_DXT1 ? block : block + 8;
  DecodeColourBlock(colour, format != D3DFMT_DXT1, texels);
  if (format == D3DFMT_DXT3) DecodeExplicitAlpha(block, texels);
  if (format == D3DFMT_DXT5) DecodeInterpolatedAlpha(block, texels);
}

void DecodeDxtLevel(D3DFORMAT format, UINT width, UINT height, const BYTE* blocks, BYTE* texels) {
  const size_t blockBytes = DxtBlockBytes(format);
  const size_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  for (size_t by = 0; by < blocksHigh; ++by) {
    for (size_t bx = 0; bx < blocksWide; ++bx, blocks += blockBytes) {
      BYTE block[16][4];
      DecodeDxtBlock(format, blocks, block);
      for (size_t i = 0; i < 16; ++i) {
        const size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Edge blocks can reach past the level: at width 5, the second block keeps one column and
        // drops three.
        if (x < width && y < height) std::memcpy(texels + (y * width + x) * 4, block[i], 4);
      }
    }
  }
}
