/*
 * Decodes the first level of a DDS file into RGBA. ReadHeader checks the fixed header and leaves
 * the cursor at the pixel data, then the pixel format flags pick either DXT blocks or plain pixels
 * described by bit masks. Both paths compare the remaining bytes with the size they need before
 * reading through the cursor's pointer, and replace the caller's image only on success.
 */
#include <utility>

#include "platform/d3d9/DxtDecoder.h"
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

// The fields stand in file order; the reserved words between mipCount and pfSize are skipped and
// not kept.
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
  // After the masks the cursor is at 4 + 28 + 44 + 16 + 16 = 108. The seek to 128 passes the last
  // 20 header bytes and fails if the file ends before them.
  return h->size == kHeaderSize && h->pfSize == kPixelFormatSize && bytes->Seek(kDataOffset);
}

HRESULT DecodeCompressed(const DdsHeader& h, ImageBytes* bytes, DecodedImage* image) {
  D3DFORMAT format;
  switch (h.fourCc) {
    case FourCc('D', 'X', 'T', '1'):
      format = D3DFMT_DXT1;
      break;
    case FourCc('D', 'X', 'T', '3'):
      format = D3DFMT_DXT3;
      break;
    case FourCc('D', 'X', 'T', '5'):
      format = D3DFMT_DXT5;
      break;
    default:
      return D3DXERR_INVALIDDATA;
  }
  // Blocks cover 4x4 texels and partly used ones are stored whole, so a 5x4 image takes 2 blocks
  // and a 1x1 image takes 1.
  const size_t blocks = static_cast<size_t>((h.width + 3) / 4) * ((h.height + 3) / 4);
  if (bytes->Remaining() / DxtBlockBytes(format) < blocks) return D3DXERR_INVALIDDATA;
  DecodedImage decoded;
  // Alpha is reported for all three formats, since DXT1 blocks can hold transparent texels too.
  if (!AllocateImage(&decoded, h.width, h.height, true)) return E_OUTOFMEMORY;
  DecodeDxtLevel(format, h.width, h.height, bytes->Here(), decoded.rgba.data());
  // The decoder gives B, G, R, A; images are R, G, B, A.
  for (size_t i = 0; i < decoded.rgba.size(); i += 4) std::swap(decoded.rgba[i], decoded.rgba[i + 2]);
  *image = std::move(decoded);
  return S_OK;
}

HRESULT DecodeUncompressed(const DdsHeader& h, ImageBytes* bytes, DecodedImage* image) {
  if (h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) return D3DXERR_INVALIDDATA;
  // Both the flag and a mask are needed; otherwise the texels are made opaque.
  const bool hasAlpha = (h.pfFlags & kPfAlphaPixels) != 0 && h.masks[3] != 0;
  const size_t pixelBytes = h.bitCount / 8;
  const size_t rowBytes = pixelBytes * h.width;
  // Rows are packed unless the header states a longer pitch.
  const size_t pitch = (h.flags & kFlagPitch) && h.pitch > rowBytes ? h.pitch : rowBytes;
  // The last row needs only its pixels, not the full pitch: two rows of 12 bytes at pitch 16 fit
  // in 28 bytes, as (28 - 12) / 16 = 1. The height is at least 1 here, so height - 1 cannot wrap.
  if (bytes->Remaining() < rowBytes || (bytes->Remaining() - rowBytes) / pitch < h.height - 1) {
    return D3DXERR_INVALIDDATA;
  }
  DecodedImage decoded;
  if (!AllocateImage(&decoded, h.width, h.height, hasAlpha)) return E_OUTOFMEMORY;
  BYTE* out = decoded.rgba.data();
  for (size_t y = 0; y < h.height; ++y) {
    const BYTE* in = bytes->Here() + y * pitch;
    for (size_t x = 0; x < h.width; ++x, in += pixelBytes, out += 4) {
      uint32_t pixel = 0;
      // Building the pixel from its low byte up lets 16, 24 and 32 bits share the masks: bytes 1F
      // 00 give 0x001F, which is full intensity under a mask of 0x001F.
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
  // The size check must come before either decoder, whose block and row arithmetic relies on
  // small, non-zero sides.
  if (!ReadHeader(&bytes, &h) || !ValidImageSize(h.width, h.height)) return D3DXERR_INVALIDDATA;
  // The four-character code is tested first, so it wins when both flags are set.
  if (h.pfFlags & kPfFourCc) return DecodeCompressed(h, &bytes, image);
  if (h.pfFlags & kPfRgb) return DecodeUncompressed(h, &bytes, image);
  return D3DXERR_INVALIDDATA;
}
