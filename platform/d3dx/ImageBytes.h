// Bounds-checked reading of little-endian image headers, and the checks all
// decoders share before they allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/d3dx/ImageDecoders.h"

// A read cursor over a byte range. Reads past the end fail instead of
// reading outside, and leave the cursor where it was.
class ImageBytes {
 public:
  ImageBytes(const BYTE* bytes, size_t count) : data(bytes), size(count) {}

  size_t Position() const { return position; }
  size_t Remaining() const { return size - position; }
  const BYTE* Here() const { return data + position; }

  bool Seek(size_t offset) {
    if (offset > size) return false;
    position = offset;
    return true;
  }
  bool Skip(size_t count) {
    if (count > Remaining()) return false;
    position += count;
    return true;
  }
  bool U8(uint32_t* value) {
    if (Remaining() < 1) return false;
    *value = data[position++];
    return true;
  }
  bool U16(uint32_t* value) {
    if (Remaining() < 2) return false;
    *value = static_cast<uint32_t>(data[position]) | static_cast<uint32_t>(data[position + 1]) << 8;
    position += 2;
    return true;
  }
  bool U32(uint32_t* value) {
    if (Remaining() < 4) return false;
    *value = static_cast<uint32_t>(data[position]) | static_cast<uint32_t>(data[position + 1]) << 8 |
             static_cast<uint32_t>(data[position + 2]) << 16 | static_cast<uint32_t>(data[position + 3]) << 24;
    position += 4;
    return true;
  }

 private:
  const BYTE* data;
  size_t size;
  size_t position = 0;
};

inline bool ValidImageSize(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageDimension && height <= kMaxImageDimension;
}

// Sizes the image's texel array once its dimensions are known to be valid;
// false when memory runs out (the decoder then answers E_OUTOFMEMORY).
inline bool AllocateImage(DecodedImage* image, UINT width, UINT height, bool hasAlpha) {
  image->width = width;
  image->height = height;
  image->hasAlpha = hasAlpha;
  try {
    image->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Sizes a palette of `entries` RGBA entries; false when memory runs out.
inline bool AllocatePalette(std::vector<BYTE>* palette, size_t entries) {
  try {
    palette->resize(entries * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The value of a channel under a bit mask, scaled to 0..255 (0 without mask).
inline BYTE MaskedChannel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint32_t maximum = mask >> shift;
  const uint64_t value = (pixel & mask) >> shift;
  return static_cast<BYTE>((value * 255 + maximum / 2) / maximum);
}
