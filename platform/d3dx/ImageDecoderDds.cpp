#include <cstring>
#include <utility>

#include "platform/d3dx/ImageBytes.h"
#include "platform/d3dx/ImageDecoders.h"

namespace {

constexpr uint32_t kMagic = 'D' | 'D' << 8 | 'S' << 16 | ' ' << 24;
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr size_t kDataOffset = 4 + kHeaderSize;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCc = 0x4;
constexpr uint32_t kPfRgb = 0x40;

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
         static_cast<uint32_t>(d) << 24;
}

struct DdsHeader {
  uint32_t size, flags, height, width, pitch, depth, mipCount;
  uint32_t pfSize, pfFlags, fourCc, bitCount, masks[4];
};

bool ReadHeader(ImageBytes* bytes, DdsHeader* h) {
  uint32_t magic;
  if (!bytes->U32(&magic) || magic != kMagic) return false;
  if (!bytes->U32(&h->size) || !bytes->U32(&h->flags) || !bytes->U32(&h->height) || !bytes->U32(&h->width) ||
      !bytes->U32(&h->pitch) || !bytes->U32(&h->depth) || !bytes->U32(&h->mipCount) || !bytes->Skip(11 * 4)) {
    return false;
  }
  if (!bytes->U32(&h->pfSize) || !bytes->U32(&h->pfFlags) || !bytes->U32(&h->fourCc) || !bytes->U32(&h->bitCount)) {
    return false;
  }
  for (uint32_t& mask : h->masks) {
    if (!bytes->U32(&mask)) return false;
  }
  return h->size == kHeaderSize && h->pfSize == kPixelFormatSize && bytes->Seek(kDataOffset);
}

uint32_t Le16(const BYTE* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

void Colour565(uint32_t v, BYTE* out) {
  const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  out[0] = static_cast<BYTE>((r << 3) | (r >> 2));
  out[1] = static_cast<BYTE>((g << 2) | (g >> 4));
  out[2] = static_cast<BYTE>((b << 3) | (b >> 2));
  out[3] = 255;
}

// The 16 RGBA texels of a colour block. Without `alwaysFourColours` (DXT1) a
// first endpoint not above the second selects three colours and transparent
// black.
void DecodeColourBlock(const BYTE* block, bool alwaysFourColours, BYTE texels[16][4]) {
  const uint32_t c0 = Le16(block), c1 = Le16(block + 2);
  BYTE palette[4][4];
  Colour565(c0, palette[0]);
  Colour565(c1, palette[1]);
  if (alwaysFourColours || c0 > c1) {
    for (int c = 0; c < 3; ++c) {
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
    const uint32_t index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    std::memcpy(texels[i], palette[index], 4);
  }
}

// DXT3: sixteen explicit 4-bit alphas.
void DecodeExplicitAlpha(const BYTE* block, BYTE texels[16][4]) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
    texels[i][3] = static_cast<BYTE>(nibble * 17);
  }
}

// DXT5: two endpoints and sixteen 3-bit indices into an 8-entry ramp.
void DecodeInterpolatedAlpha(const BYTE* block, BYTE texels[16][4]) {
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t ramp[8] = {a0, a1};
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) ramp[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (uint32_t i = 1; i < 5; ++i) ramp[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    ramp[6] = 0;
    ramp[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) texels[i][3] = static_cast<BYTE>(ramp[(bits >> (3 * i)) & 7]);
}

enum class Compression { Dxt1, Dxt3, Dxt5 };

void DecodeBlocks(const BYTE* in, Compression compression, DecodedImage* image) {
  const size_t blockBytes = compression == Compression::Dxt1 ? 8 : 16;
  const size_t blocksWide = (image->width + 3) / 4, blocksHigh = (image->height + 3) / 4;
  for (size_t by = 0; by < blocksHigh; ++by) {
    for (size_t bx = 0; bx < blocksWide; ++bx, in += blockBytes) {
      BYTE texels[16][4];
      const BYTE* colour = compression == Compression::Dxt1 ? in : in + 8;
      DecodeColourBlock(colour, compression != Compression::Dxt1, texels);
      if (compression == Compression::Dxt3) DecodeExplicitAlpha(in, texels);
      if (compression == Compression::Dxt5) DecodeInterpolatedAlpha(in, texels);
      // Blocks overhang images whose sides are not multiples of 4.
      for (size_t i = 0; i < 16; ++i) {
        const size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x < image->width && y < image->height) std::memcpy(&image->rgba[(y * image->width + x) * 4], texels[i], 4);
      }
    }
  }
}

HRESULT DecodeCompressed(const DdsHeader& h, ImageBytes* bytes, DecodedImage* image) {
  Compression compression;
  switch (h.fourCc) {
    case FourCc('D', 'X', 'T', '1'):
      compression = Compression::Dxt1;
      break;
    case FourCc('D', 'X', 'T', '3'):
      compression = Compression::Dxt3;
      break;
    case FourCc('D', 'X', 'T', '5'):
      compression = Compression::Dxt5;
      break;
    default:
      return D3DXERR_INVALIDDATA;
  }
  const size_t blockBytes = compression == Compression::Dxt1 ? 8 : 16;
  const size_t blocks = static_cast<size_t>((h.width + 3) / 4) * ((h.height + 3) / 4);
  if (bytes->Remaining() / blockBytes < blocks) return D3DXERR_INVALIDDATA;
  DecodedImage decoded;
  AllocateImage(&decoded, h.width, h.height, true);
  DecodeBlocks(bytes->Here(), compression, &decoded);
  *image = std::move(decoded);
  return S_OK;
}

HRESULT DecodeUncompressed(const DdsHeader& h, ImageBytes* bytes, DecodedImage* image) {
  if (h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) return D3DXERR_INVALIDDATA;
  const bool hasAlpha = (h.pfFlags & kPfAlphaPixels) != 0 && h.masks[3] != 0;
  const size_t pixelBytes = h.bitCount / 8;
  const size_t rowBytes = pixelBytes * h.width;
  // Rows are packed unless the header states a longer pitch.
  const size_t pitch = (h.flags & kFlagPitch) && h.pitch > rowBytes ? h.pitch : rowBytes;
  if (bytes->Remaining() < rowBytes || (bytes->Remaining() - rowBytes) / pitch < h.height - 1) {
    return D3DXERR_INVALIDDATA;
  }
  DecodedImage decoded;
  AllocateImage(&decoded, h.width, h.height, hasAlpha);
  BYTE* out = decoded.rgba.data();
  for (size_t y = 0; y < h.height; ++y) {
    const BYTE* in = bytes->Here() + y * pitch;
    for (size_t x = 0; x < h.width; ++x, in += pixelBytes, out += 4) {
      uint32_t pixel = 0;
      for (size_t b = 0; b < pixelBytes; ++b) pixel |= static_cast<uint32_t>(in[b]) << (8 * b);
      for (int c = 0; c < 3; ++c) out[c] = MaskedChannel(pixel, h.masks[c]);
      out[3] = hasAlpha ? MaskedChannel(pixel, h.masks[3]) : 255;
    }
  }
  *image = std::move(decoded);
  return S_OK;
}

}  // namespace

HRESULT DecodeDds(const BYTE* data, size_t size, DecodedImage* image) {
  ImageBytes bytes(data, size);
  DdsHeader h;
  if (!ReadHeader(&bytes, &h) || !ValidImageSize(h.width, h.height)) return D3DXERR_INVALIDDATA;
  if (h.pfFlags & kPfFourCc) return DecodeCompressed(h, &bytes, image);
  if (h.pfFlags & kPfRgb) return DecodeUncompressed(h, &bytes, image);
  return D3DXERR_INVALIDDATA;
}
