/*
 * Chooses an image decoder by comparing the first bytes of the data with a table of signatures.
 * The first match wins and its function gets the whole input, signature included. Data that
 * matches nothing goes to DecodeTga, which does its own checking.
 */
#include "platform/d3dx/ImageDecoders.h"

#include <cstring>

namespace {

bool StartsWith(const BYTE* data, size_t size, const char* signature, size_t length) {
  // The size test comes first so that memcmp never reads past a short file.
  return size >= length && std::memcmp(data, signature, length) == 0;
}

}  // namespace

HRESULT DecodeImage(const BYTE* data, size_t size, DecodedImage* image, ImageFileFormat* format) {
  struct Signature {
    const char* bytes;
    size_t length;
    ImageFileFormat format;
    HRESULT (*decode)(const BYTE*, size_t, DecodedImage*);
  };
  static const Signature kSignatures[] = {
      {"\x89PNG\r\n\x1a\n", 8, ImageFileFormat::Png, DecodePng},
      {"\xFF\xD8\xFF", 3, ImageFileFormat::Jpeg, DecodeJpeg},
      {"BM", 2, ImageFileFormat::Bmp, DecodeBmp},
      {"DDS ", 4, ImageFileFormat::Dds, DecodeDds},
      {"P6", 2, ImageFileFormat::Ppm, DecodePpm},
  };
  for (const Signature& signature : kSignatures) {
    if (StartsWith(data, size, signature.bytes, signature.length)) {
      *format = signature.format;
      // The format is already stored by now, so the caller learns it even when decoding fails.
      return signature.decode(data, size, image);
    }
  }
  *format = ImageFileFormat::Tga;
  return DecodeTga(data, size, image);
}
