/*
 * Turns a TGA file held in memory into a top-first RGBA image. DecodeTga reads the header, rejects
 * unsupported combinations, converts the colour map to RGBA and checks that enough data remains
 * before allocating the image. One of two loops, raw or run-length, then walks the pixels in file
 * order, with TgaPixelFormat converting each stored value and TgaPlacer finding its destination.
 * ImageBytes is the shared read position, so header, identification field, map and pixels must be
 * consumed in that order.
 */
#include <cstring>
#include <utility>

#include "platform/d3dx/ImageBytes.h"
#include "platform/d3dx/ImageDecoders.h"

namespace {

constexpr uint32_t kTypeColourMapped = 1;
constexpr uint32_t kTypeTrueColour = 2;
constexpr uint32_t kTypeGrey = 3;
constexpr uint32_t kTypeRle = 8;  // added to the three types above
constexpr uint32_t kDescriptorAlphaBits = 0x0F;
constexpr uint32_t kDescriptorRightToLeft = 0x10;
constexpr uint32_t kDescriptorTopToBottom = 0x20;
// A packet keeps its length minus one in seven bits, so 0x7F stands for 128 pixels.
constexpr uint32_t kRlePacketMaxPixels = 128;

struct TgaHeader {
  uint32_t idLength, colourMapType, imageType;
  uint32_t mapFirst, mapLength, mapEntryBits;
  uint32_t xOrigin, yOrigin, width, height;
  uint32_t pixelBits, descriptor;
};

// Reads the 18 header bytes in file order. The && chain stops at the first read that fails, so the
// fields are complete only when this returns true.
bool ReadHeader(ImageBytes* bytes, TgaHeader* h) {
  return bytes->U8(&h->idLength) && bytes->U8(&h->colourMapType) && bytes->U8(&h->imageType) &&
         bytes->U16(&h->mapFirst) && bytes->U16(&h->mapLength) && bytes->U8(&h->mapEntryBits) &&
         bytes->U16(&h->xOrigin) && bytes->U16(&h->yOrigin) && bytes->U16(&h->width) && bytes->U16(&h->height) &&
         bytes->U8(&h->pixelBits) && bytes->U8(&h->descriptor);
}

// Repeats the top bits in the low ones so that the full range is reached: 31 gives 248 | 7 = 255,
// 16 gives 128 | 4 = 132, and 0 stays 0.
BYTE Expand5(uint32_t value) { return static_cast<BYTE>((value << 3) | (value >> 2)); }

// One stored colour (a pixel or a colour-map entry) of 15, 16, 24 or 32 bits
// to RGBA; 16-bit colours carry their top bit as alpha only when asked to.
void ColourToRgba(const BYTE* p, uint32_t bits, bool alphaBit, BYTE* out) {
  switch (bits) {
    case 15:
    case 16: {
      // The low byte comes first: bytes 00 7C make 0x7C00, whose red field is 31 and whose green
      // and blue are 0.
      const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
      out[0] = Expand5((v >> 10) & 31);
      out[1] = Expand5((v >> 5) & 31);
      out[2] = Expand5(v & 31);
      // A 15-bit colour is opaque whatever its top bit holds.
      out[3] = (bits == 16 && alphaBit) ? ((v & 0x8000) ? 255 : 0) : 255;
      return;
    }
    case 24:
      // The file stores blue, green, red, so the first and third bytes change places.
      out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
      return;
    default:  // 32
      out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
      return;
  }
}

bool IsColourBits(uint32_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Converts stored pixels to RGBA. It keeps a reference to the palette, which must outlive it, and
// expects a header that has passed ValidPixelBits.
class TgaPixelFormat {
 public:
  TgaPixelFormat(const TgaHeader& h, const std::vector<BYTE>& map)
      : baseType(h.imageType & ~kTypeRle),
        bits(h.pixelBits),
        alphaBit((h.descriptor & kDescriptorAlphaBits) != 0),
        mapFirst(h.mapFirst),
        palette(map) {}

  // Rounds up to whole bytes, so 15-bit pixels take 2.
  size_t BytesPerPixel() const { return (bits + 7) / 8; }

  // False for a colour-map index outside the map.
  bool ToRgba(const BYTE* p, BYTE* out) const {
    if (baseType == kTypeGrey) {
      out[0] = out[1] = out[2] = p[0];
      out[3] = 255;
      return true;
    }
    if (baseType == kTypeTrueColour) {
      ColourToRgba(p, bits, alphaBit, out);
      return true;
    }
    // An index is one byte or two, low byte first; ValidPixelBits admits no other width for mapped
    // images.
    const uint32_t index = bits == 8 ? p[0] : (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8);
    // The first test keeps the subtraction from wrapping below zero. With mapFirst 16 and 32
    // entries the palette has 128 bytes: index 47 gives offset 124 and passes, index 48 gives 128
    // and fails.
    if (index < mapFirst || (index - mapFirst) * 4 >= palette.size()) return false;
    std::memcpy(out, &palette[(index - mapFirst) * 4], 4);
    return true;
  }

 private:
  uint32_t baseType;
  uint32_t bits;
  bool alphaBit;
  uint32_t mapFirst;
  const std::vector<BYTE>& palette;
};

// Writes the n-th pixel of the file's order to its place in a top-first,
// left-to-right image.
class TgaPlacer {
 public:
  TgaPlacer(DecodedImage* target, uint32_t descriptor)
      : image(target),
        topToBottom((descriptor & kDescriptorTopToBottom) != 0),
        rightToLeft((descriptor & kDescriptorRightToLeft) != 0) {}

  // In a 4 x 3 image with neither descriptor flag set, pixel 0 goes to row 2, column 0, byte
  // offset 32. n must be below width x height, or the row falls outside the image.
  BYTE* Texel(size_t n) const {
    const size_t fileRow = n / image->width;
    const size_t fileColumn = n % image->width;
    const size_t row = topToBottom ? fileRow : image->height - 1 - fileRow;
    const size_t column = rightToLeft ? image->width - 1 - fileColumn : fileColumn;
    return &image->rgba[(row * image->width + column) * 4];
  }

 private:
  DecodedImage* image;
  bool topToBottom;
  bool rightToLeft;
};

// Reads without bounds checks: DecodeTga has already made sure that pixels x stride bytes remain.
// Fails only on a bad colour-map index.
bool DecodeRaw(ImageBytes* bytes, const TgaPixelFormat& format, const TgaPlacer& placer, size_t pixels) {
  const size_t stride = format.BytesPerPixel();
  const BYTE* p = bytes->Here();
  for (size_t n = 0; n < pixels; ++n, p += stride) {
    if (!format.ToRgba(p, placer.Texel(n))) return false;
  }
  return true;
}

// Alternates between run packets, one colour repeated, and literal packets, a colour for each
// pixel. n counts pixels across packets, so a packet may cross the end of a row.
bool DecodeRle(ImageBytes* bytes, const TgaPixelFormat& format, const TgaPlacer& placer, size_t pixels) {
  const size_t stride = format.BytesPerPixel();
  size_t n = 0;
  while (n < pixels) {
    uint32_t packet;
    if (!bytes->U8(&packet)) return false;
    // 0x83 is a run of 4 pixels and 0x02 a literal stretch of 3.
    const size_t count = (packet & 0x7F) + 1;
    if (count > pixels - n) return false;  // a packet running past the image
    if (packet & 0x80) {
      BYTE texel[4];
      // The length is tested before the colour is read. It is converted once and then copied to
      // each texel of the run.
      if (bytes->Remaining() < stride || !format.ToRgba(bytes->Here(), texel)) return false;
      bytes->Skip(stride);
      for (size_t i = 0; i < count; ++i) std::memcpy(placer.Texel(n++), texel, 4);
    } else {
      // Checks the whole literal packet at once, which covers every read in the loop below.
      if (bytes->Remaining() / stride < count) return false;
      for (size_t i = 0; i < count; ++i) {
        if (!format.ToRgba(bytes->Here(), placer.Texel(n++))) return false;
        bytes->Skip(stride);
      }
    }
  }
  return true;
}

bool ValidPixelBits(const TgaHeader& h) {
  // With the RLE bit masked off, types 9, 10 and 11 follow the same rules as 1, 2 and 3. Type 0,
  // and so 8, is refused.
  switch (h.imageType & ~kTypeRle) {
    case kTypeColourMapped:
      return h.colourMapType == 1 && (h.pixelBits == 8 || h.pixelBits == 16);
    case kTypeTrueColour:
      return IsColourBits(h.pixelBits);
    case kTypeGrey:
      return h.pixelBits == 8;
    default:
      return false;
  }
}

bool HasAlpha(const TgaHeader& h) {
  const bool alphaBit = (h.descriptor & kDescriptorAlphaBits) != 0;
  // A mapped image takes its colours from the map, so the width of an entry decides, not the width
  // of an index.
  const uint32_t bits = (h.imageType & ~kTypeRle) == kTypeColourMapped ? h.mapEntryBits : h.pixelBits;
  if ((h.imageType & ~kTypeRle) == kTypeGrey) return false;
  // Must agree with ColourToRgba, which yields alpha other than 255 only in these two cases.
  return bits == 32 || (bits == 16 && alphaBit);
}

}  // namespace

HRESULT DecodeTga(const BYTE* data, size_t size, DecodedImage* image) {
  ImageBytes bytes(data, size);
  TgaHeader h;
  if (!ReadHeader(&bytes, &h)) return D3DXERR_INVALIDDATA;
  if (h.colourMapType > 1 || !ValidPixelBits(h) || !ValidImageSize(h.width, h.height)) return D3DXERR_INVALIDDATA;
  // The identification field lies between the header and the colour map and is not used.
  if (!bytes.Skip(h.idLength)) return D3DXERR_INVALIDDATA;

  std::vector<BYTE> palette;
  if (h.colourMapType == 1) {
    if (!IsColourBits(h.mapEntryBits)) return D3DXERR_INVALIDDATA;
    const size_t entryBytes = (h.mapEntryBits + 7) / 8;
    // Division counts whole entries: 770 bytes left hold 256 entries of 3 bytes, enough for a
    // mapLength of 256 but not 257.
    if (bytes.Remaining() / entryBytes < h.mapLength) return D3DXERR_INVALIDDATA;
    // A true-colour image may carry a map it does not use: skip it.
    if ((h.imageType & ~kTypeRle) == kTypeColourMapped) {
      const bool alphaBit = (h.descriptor & kDescriptorAlphaBits) != 0;
      if (!AllocatePalette(&palette, h.mapLength)) return E_OUTOFMEMORY;
      for (size_t i = 0; i < h.mapLength; ++i) {
        ColourToRgba(bytes.Here() + i * entryBytes, h.mapEntryBits, alphaBit, &palette[i * 4]);
      }
    }
    // Runs for an unused map too, since the pixels start after it.
    bytes.Skip(entryBytes * h.mapLength);
  }

  const TgaPixelFormat format(h, palette);
  // Widened before multiplying, so the product is formed in size_t rather than in 32 bits.
  const size_t pixels = static_cast<size_t>(h.width) * h.height;
  const bool rle = (h.imageType & kTypeRle) != 0;
  // The least data that can hold the pixels: checked before the image is
  // allocated, so a short file cannot make a large allocation.
  const size_t packets = (pixels + kRlePacketMaxPixels - 1) / kRlePacketMaxPixels;
  // An RLE file is smallest when each packet is a full run. For 640 x 480 at 24 bits that is 2400
  // packets of 4 bytes, 9600 in all, against 921600 raw.
  const size_t needed = rle ? packets * (1 + format.BytesPerPixel()) : pixels * format.BytesPerPixel();
  if (bytes.Remaining() < needed) return D3DXERR_INVALIDDATA;

  // Decoded into a local, so a failure halfway leaves the caller's image untouched.
  DecodedImage decoded;
  if (!AllocateImage(&decoded, h.width, h.height, HasAlpha(h))) return E_OUTOFMEMORY;
  const TgaPlacer placer(&decoded, h.descriptor);
  const bool ok = rle ? DecodeRle(&bytes, format, placer, pixels) : DecodeRaw(&bytes, format, placer, pixels);
  if (!ok) return D3DXERR_INVALIDDATA;
  *image = std::move(decoded);
  return S_OK;
}
