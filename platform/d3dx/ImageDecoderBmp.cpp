/*
 * Decodes uncompressed BMP data of 8, 24 or 32 bits per pixel into RGBA rows, top row first.
 * DecodeBmp reads the file header, and one of two header readers fills a BmpInfo and leaves the
 * cursor where a palette would start. The pixels are found through the offset in the file header
 * instead. Sizes are checked against the data before rows are read through plain pointers, and the
 * caller's image is replaced only on success.
 */
#include <utility>

#include "platform/d3dx/ImageBytes.h"
#include "platform/d3dx/ImageDecoders.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kHeaderWithRgbMasks = 52;
constexpr uint32_t kHeaderWithAlphaMask = 56;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

struct BmpInfo {
  int64_t width = 0;
  int64_t height = 0;  // negative: the rows are stored top row first
  uint32_t bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t coloursUsed = 0;
  // The defaults fit a plain 32-bit pixel stored as B, G, R and an unused byte; bit fields replace
  // them.
  uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};  // red, green, blue, alpha
  size_t paletteEntryBytes = 4;
};

// The short header has unsigned 16-bit sizes, so its rows always run bottom-up, and its palette
// entries have no fourth byte. Compression keeps its default.
bool ReadCoreHeader(ImageBytes* bytes, BmpInfo* info) {
  uint32_t width, height, planes;
  if (!bytes->U16(&width) || !bytes->U16(&height) || !bytes->U16(&planes) || !bytes->U16(&info->bitCount)) {
    return false;
  }
  info->width = width;
  info->height = height;
  info->paletteEntryBytes = 3;
  return planes == 1;
}

bool ReadInfoHeader(ImageBytes* bytes, uint32_t headerSize, BmpInfo* info) {
  // The header size counts its own four bytes, which the caller has already read. For a 40-byte
  // header at offset 14 the cursor stands at 18, start is 14 and the header ends at 54.
  const size_t start = bytes->Position() - 4;
  uint32_t width, height, planes, imageSize, xDensity, yDensity, important;
  if (!bytes->U32(&width) || !bytes->U32(&height) || !bytes->U16(&planes) || !bytes->U16(&info->bitCount) ||
      !bytes->U32(&info->compression) || !bytes->U32(&imageSize) || !bytes->U32(&xDensity) || !bytes->U32(&yDensity) ||
      !bytes->U32(&info->coloursUsed) || !bytes->U32(&important)) {
    return false;
  }
  // The sizes are signed in the file: a height of 0xFFFFFFFE is -2, two rows stored top-down. The
  // 64-bit fields let the caller negate even the lowest 32-bit value without overflow.
  info->width = static_cast<int32_t>(width);
  info->height = static_cast<int32_t>(height);
  if (planes != 1) return false;
  const bool bitfields = info->compression == kBiBitfields || info->compression == kBiAlphaBitfields;
  if (bitfields) {
    // The masks are part of the larger headers, and follow the 40-byte one.
    const uint32_t maskCount = headerSize >= kHeaderWithAlphaMask || info->compression == kBiAlphaBitfields ? 4 : 3;
    // Clearing the defaults first leaves the alpha mask at 0, meaning no alpha, when only three
    // masks are read.
    for (uint32_t i = 0; i < 4; ++i) info->masks[i] = 0;
    for (uint32_t i = 0; i < maskCount; ++i) {
      if (!bytes->U32(&info->masks[i])) return false;
    }
    if (headerSize >= kHeaderWithRgbMasks) bytes->Seek(start + headerSize);
  } else if (!bytes->Seek(start + headerSize)) {
    return false;
  }
  // Run-length and other compressed kinds fail here. Bit fields need 32 bits because only that
  // pixel path applies the masks.
  return info->compression == kBiRgb || (bitfields && info->bitCount == 32);
}

}  // namespace

HRESULT DecodeBmp(const BYTE* data, size_t size, DecodedImage* image) {
  ImageBytes bytes(data, size);
  uint32_t signature, fileSize, reserved, pixelOffset, headerSize;
  // The signature is read as a little-endian number, so 'B' is the low byte. fileSize and reserved
  // are read only to move the cursor on.
  if (!bytes.U16(&signature) || signature != ('B' | 'M' << 8) || !bytes.U32(&fileSize) || !bytes.U32(&reserved) ||
      !bytes.U32(&pixelOffset) || !bytes.U32(&headerSize)) {
    return D3DXERR_INVALIDDATA;
  }
  BmpInfo info;
  const bool headerRead = headerSize == kCoreHeaderSize   ? ReadCoreHeader(&bytes, &info)
                          : headerSize >= kInfoHeaderSize ? ReadInfoHeader(&bytes, headerSize, &info)
                                                          : false;
  if (!headerRead) return D3DXERR_INVALIDDATA;
  const bool topDown = info.height < 0;
  const int64_t height = topDown ? -info.height : info.height;
  // A negative width is passed as 0, which ValidImageSize refuses.
  if (!ValidImageSize(info.width < 0 ? 0 : info.width, height)) return D3DXERR_INVALIDDATA;
  if (info.bitCount != 8 && info.bitCount != 24 && info.bitCount != 32) return D3DXERR_INVALIDDATA;

  std::vector<BYTE> palette;  // RGBA entries
  if (info.bitCount == 8) {
    const uint32_t entries = info.coloursUsed == 0 ? 256 : info.coloursUsed;
    // Dividing what remains avoids a product that could overflow, and covers the unchecked pointer
    // reads in the loop below. A count of 0 in the file stands for all 256 entries.
    if (entries > 256 || bytes.Remaining() / info.paletteEntryBytes < entries) return D3DXERR_INVALIDDATA;
    if (!AllocatePalette(&palette, entries)) return E_OUTOFMEMORY;
    for (uint32_t i = 0; i < entries; ++i) {
      const BYTE* p = bytes.Here() + i * info.paletteEntryBytes;
      palette[i * 4] = p[2], palette[i * 4 + 1] = p[1], palette[i * 4 + 2] = p[0], palette[i * 4 + 3] = 255;
    }
  }

  const size_t width = static_cast<size_t>(info.width);
  const size_t rows = static_cast<size_t>(height);
  // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
  // 3 words, so 12 bytes of which 9 are used.
  const size_t stride = (width * info.bitCount + 31) / 32 * 4;
  // The offset must be compared with size before the subtraction, which would otherwise wrap
  // around.
  if (pixelOffset < kFileHeaderSize || pixelOffset > size || (size - pixelOffset) / stride < rows) {
    return D3DXERR_INVALIDDATA;
  }
  // Alpha only where a bit field names it: the fourth byte of a plain 32-bit
  // bitmap is unused.
  const bool hasAlpha = info.bitCount == 32 && info.masks[3] != 0;

  DecodedImage decoded;
  if (!AllocateImage(&decoded, static_cast<UINT>(width), static_cast<UINT>(rows), hasAlpha)) return E_OUTOFMEMORY;
  for (size_t fileRow = 0; fileRow < rows; ++fileRow) {
    const BYTE* p = data + pixelOffset + fileRow * stride;
    // Bottom-up files are turned over here: with 3 rows, file row 0 goes to image row 2.
    BYTE* out = &decoded.rgba[(topDown ? fileRow : rows - 1 - fileRow) * width * 4];
    for (size_t x = 0; x < width; ++x, out += 4) {
      if (info.bitCount == 8) {
        const size_t index = p[x];
        // A palette may have fewer than 256 entries, so a pixel can name one that does not exist;
        // the whole image is then refused.
        if (index * 4 >= palette.size()) return D3DXERR_INVALIDDATA;
        for (int c = 0; c < 4; ++c) out[c] = palette[index * 4 + c];
      } else if (info.bitCount == 24) {
        out[0] = p[x * 3 + 2], out[1] = p[x * 3 + 1], out[2] = p[x * 3], out[3] = 255;
      } else {
        const BYTE* q = p + x * 4;
        const uint32_t pixel = static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
                               static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[3]) << 24;
        for (int c = 0; c < 3; ++c) out[c] = MaskedChannel(pixel, info.masks[c]);
        out[3] = hasAlpha ? MaskedChannel(pixel, info.masks[3]) : 255;
      }
    }
  }
  *image = std::move(decoded);
  return S_OK;
}
