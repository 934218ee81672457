/*
 * Decodes binary PPM data (P6) into opaque RGBA. DecodePpm reads width, height and the maximum
 * sample value as text through ReadHeaderNumber, checks that enough sample bytes follow, then
 * scales each sample to 0..255. Bytes after the last sample are ignored.
 */
#include <utility>

#include "platform/d3dx/ImageBytes.h"
#include "platform/d3dx/ImageDecoders.h"

namespace {

constexpr uint32_t kMaxSampleValue = 65535;

bool IsSpace(BYTE c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips white space and '#' comments, then reads one decimal header number.
// Numbers above `limit` fail at the first digit that passes it.
bool ReadHeaderNumber(ImageBytes* bytes, uint32_t limit, uint32_t* value) {
  uint32_t c;
  for (;;) {
    if (!bytes->U8(&c)) return false;
    if (c == '#') {
      do {
        if (!bytes->U8(&c)) return false;
      } while (c != '\n' && c != '\r');
    } else if (!IsSpace(static_cast<BYTE>(c))) {
      break;
    }
  }
  if (c < '0' || c > '9') return false;
  uint64_t number = c - '0';
  // Digits are looked at before they are consumed, so the byte after the number stays unread;
  // DecodePpm relies on this to check the separator itself.
  while (bytes->Remaining() > 0 && *bytes->Here() >= '0' && *bytes->Here() <= '9') {
    // The number is within the limit before each further digit, so this product cannot overflow.
    number = number * 10 + (*bytes->Here() - '0');
    if (number > limit) return false;
    bytes->Skip(1);
  }
  *value = static_cast<uint32_t>(number);
  return true;
}

}  // namespace

HRESULT DecodePpm(const BYTE* data, size_t size, DecodedImage* image) {
  ImageBytes bytes(data, size);
  uint32_t p, six, width, height, maximum, separator;
  if (!bytes.U8(&p) || !bytes.U8(&six) || p != 'P' || six != '6') return D3DXERR_INVALIDDATA;
  if (!ReadHeaderNumber(&bytes, kMaxImageDimension, &width) || !ReadHeaderNumber(&bytes, kMaxImageDimension, &height) ||
      !ReadHeaderNumber(&bytes, kMaxSampleValue, &maximum)) {
    return D3DXERR_INVALIDDATA;
  }
  // Exactly one white-space byte ends the header; the samples follow.
  if (!bytes.U8(&separator) || !IsSpace(static_cast<BYTE>(separator))) return D3DXERR_INVALIDDATA;
  // A maximum of 0 has to be refused because the scaling below divides by it.
  if (!ValidImageSize(width, height) || maximum == 0) return D3DXERR_INVALIDDATA;
  const size_t sampleBytes = maximum > 255 ? 2 : 1;
  const size_t pixels = static_cast<size_t>(width) * height;
  if (bytes.Remaining() / (3 * sampleBytes) < pixels) return D3DXERR_INVALIDDATA;

  DecodedImage decoded;
  if (!AllocateImage(&decoded, width, height, false)) return E_OUTOFMEMORY;
  const BYTE* in = bytes.Here();
  for (size_t i = 0; i < pixels; ++i) {
    for (size_t c = 0; c < 3; ++c, in += sampleBytes) {
      // Two-byte samples are stored high byte first, unlike the little-endian reads of ImageBytes.
      const uint32_t sample = sampleBytes == 2 ? (static_cast<uint32_t>(in[0]) << 8 | in[1]) : in[0];
      // Samples above the stated maximum are clamped to it.
      const uint32_t clamped = sample > maximum ? maximum : sample;
      // Adding half the maximum rounds to nearest: sample 7 of 15 gives (1785 + 7) / 15 = 119.
      // Even 65535 * 255 fits in 32 bits.
      decoded.rgba[i * 4 + c] = static_cast<BYTE>((clamped * 255 + maximum / 2) / maximum);
    }
    decoded.rgba[i * 4 + 3] = 255;
  }
  *image = std::move(decoded);
  return S_OK;
}
