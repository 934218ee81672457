// Image file decoders: bytes in, an RGBA image out, no device involved.
//
// Every decoder accepts any byte string: a truncated or inconsistent file, a
// size over kMaxImageDimension, or a header that promises more pixels than
// its data can hold gives D3DXERR_INVALIDDATA, without reading outside the
// bytes and before any large allocation. Memory that runs out gives
// E_OUTOFMEMORY.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

constexpr UINT kMaxImageDimension = 16384;
// The largest file worth reading for an image: every texel of the largest
// image at the widest texel a format stores (16-bit RGBA, 8 bytes), with room
// for headers, palettes, row filters and chunk framing.
constexpr uint64_t kMaxImageFileBytes = uint64_t{kMaxImageDimension} * kMaxImageDimension * 8 + (uint64_t{32} << 20);

enum class ImageFileFormat { Bmp, Jpeg, Tga, Png, Dds, Ppm };

struct DecodedImage {
  UINT width = 0;
  UINT height = 0;
  // The file stores an alpha channel; otherwise every alpha byte is 255.
  bool hasAlpha = false;
  // width x height texels of 4 bytes R, G, B, A; the image's top row first.
  std::vector<BYTE> rgba;
};

HRESULT DecodePng(const BYTE* data, size_t size, DecodedImage* image);
// Baseline and progressive JPEG; any decoder warning (a damaged or cut file)
// fails the decode rather than filling in grey.
HRESULT DecodeJpeg(const BYTE* data, size_t size, DecodedImage* image);
// Colour-mapped, true-colour and grey, raw or RLE, either origin.
HRESULT DecodeTga(const BYTE* data, size_t size, DecodedImage* image);
// 8-bit palette, 24 and 32 bit (BI_RGB or BI_BITFIELDS), bottom-up or top-down.
// A 32-bit bitmap has alpha only through a bit-field alpha mask: the fourth
// byte of a plain one is unused.
HRESULT DecodeBmp(const BYTE* data, size_t size, DecodedImage* image);
// Binary P6, maximum sample value up to 65535.
HRESULT DecodePpm(const BYTE* data, size_t size, DecodedImage* image);
// The top mip level of an uncompressed RGB(A) or DXT1/3/5 surface.
HRESULT DecodeDds(const BYTE* data, size_t size, DecodedImage* image);

// Picks the decoder from the file's signature (TGA has none: it is the
// fallback) and reports which one it used.
HRESULT DecodeImage(const BYTE* data, size_t size, DecodedImage* image, ImageFileFormat* format);
