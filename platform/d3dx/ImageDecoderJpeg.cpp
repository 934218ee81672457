#include <csetjmp>
#include <cstdio>
#include <utility>

#include "platform/d3dx/ImageBytes.h"
#include "platform/d3dx/ImageDecoders.h"

// After our headers: jpeglib.h defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace {

// A JPEG does not shrink a picture by much more than a few hundred times; a
// header whose pixel count is out of all proportion to the file is refused
// before libjpeg or we allocate for it.
constexpr uint64_t kMaxPixelsPerByte = 2048;
constexpr uint64_t kSlackPixels = 65536;

struct JpegErrorManager {
  jpeg_error_mgr base;
  jmp_buf exit;
};

[[noreturn]] void ExitOnError(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->exit, 1); }

// Warnings (level -1) mean damaged data: a truncated file would otherwise be
// padded with grey. Trace messages (level >= 0) are dropped.
void FailOnWarning(j_common_ptr info, int level) {
  if (level < 0) ExitOnError(info);
}

// setjmp lives in a frame that owns no object with a destructor; the caller
// keeps the image, and the decompressor is destroyed on every path here.
HRESULT DecodeInto(const BYTE* data, size_t size, DecodedImage* image) {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ExitOnError;
  errors.base.emit_message = FailOnWarning;
  if (setjmp(errors.exit)) {
    jpeg_destroy_decompress(&info);
    return D3DXERR_INVALIDDATA;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const uint64_t pixels = static_cast<uint64_t>(info.image_width) * info.image_height;
  if (!ValidImageSize(info.image_width, info.image_height) || pixels > kMaxPixelsPerByte * size + kSlackPixels) {
    jpeg_destroy_decompress(&info);
    return D3DXERR_INVALIDDATA;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (!AllocateImage(image, info.output_width, info.output_height, false)) {
    jpeg_destroy_decompress(&info);
    return E_OUTOFMEMORY;
  }
  const size_t rowBytes = static_cast<size_t>(info.output_width) * 4;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &image->rgba[info.output_scanline * rowBytes];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return S_OK;
}

}  // namespace

HRESULT DecodeJpeg(const BYTE* data, size_t size, DecodedImage* image) {
  DecodedImage decoded;
  const HRESULT hr = DecodeInto(data, size, &decoded);
  if (FAILED(hr)) return hr;
  *image = std::move(decoded);
  return S_OK;
}
