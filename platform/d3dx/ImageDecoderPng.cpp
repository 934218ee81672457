#include <png.h>

#include <cstring>
#include <utility>

#include "platform/d3dx/ImageBytes.h"
#include "platform/d3dx/ImageDecoders.h"

namespace {

// Deflate expands its input at most about 1032 times. A header whose rows
// (at least one filter byte and one bit per pixel each) could not come out of
// the file's bytes is refused before the image is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kSlackBytes = 4096;

bool DataCanHold(uint64_t width, uint64_t height, size_t size) {
  const uint64_t leastRawBytes = height * (1 + (width + 7) / 8);
  return leastRawBytes <= kMaxDeflateRatio * size + kSlackBytes;
}

// libpng stops reading once it has the pixels, so a file cut after its
// image data would pass; the chunk list must reach IEND inside the file.
bool ReachesEnd(const BYTE* data, size_t size) {
  constexpr size_t kSignatureBytes = 8;
  constexpr size_t kChunkOverhead = 12;  // length, type, checksum
  size_t at = kSignatureBytes;
  while (size >= kChunkOverhead && at <= size - kChunkOverhead) {
    const uint64_t length =
        static_cast<uint64_t>(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
    if (length > size - kChunkOverhead - at) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += kChunkOverhead + length;
  }
  return false;
}

// Frees libpng's reader on every way out.
class PngReader {
 public:
  PngReader() {
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngReader() { png_image_free(&image); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  png_image image;
};

}  // namespace

HRESULT DecodePng(const BYTE* data, size_t size, DecodedImage* image) {
  if (!ReachesEnd(data, size)) return D3DXERR_INVALIDDATA;
  PngReader reader;
  png_image& png = reader.image;
  if (!png_image_begin_read_from_memory(&png, data, size)) return D3DXERR_INVALIDDATA;
  if (!ValidImageSize(png.width, png.height) || !DataCanHold(png.width, png.height, size)) return D3DXERR_INVALIDDATA;
  // Palette transparency (tRNS) counts as alpha as well.
  const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_RGBA;
  DecodedImage decoded;
  if (!AllocateImage(&decoded, png.width, png.height, hasAlpha)) return E_OUTOFMEMORY;
  if (!png_image_finish_read(&png, nullptr, decoded.rgba.data(), 0, nullptr)) return D3DXERR_INVALIDDATA;
  *image = std::move(decoded);
  return S_OK;
}
