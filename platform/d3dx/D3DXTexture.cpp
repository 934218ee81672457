/*
 * Turns an image file into a one-level Direct3D 9 texture. The file is mapped read-only, decoded
 * to RGBA texels, scaled if the caller asked for another size, then copied into the locked level
 * of a new texture. Failures travel back as HRESULTs, and the caller's texture pointer is written
 * only after the level is unlocked. The short loader is the full one called with default
 * arguments.
 */
#include "platform/d3dx/D3DXTexture.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/base/RegularFile.h"
#include "platform/d3dx/ImageDecoders.h"

namespace {

// An image file named by a model may be anything: only a regular file is
// read, opened without blocking (a FIFO would wait for a writer for ever),
// and only up to the size an image can take.
void ReportUnreadable(const char* path, const char* reason) {
  char entry[1024];
  std::snprintf(entry, sizeof(entry), "D3DX: (ERROR) : texture file '%s' %s\n", path, reason);
  OutputDebugStringA(entry);
}

// The file's bytes, mapped rather than copied: a decoder brings into memory
// only what it reads, so a file that no decoder recognises costs its header.
// The mapping follows the file: should another program cut it short while it
// is decoded, reads past the new end would fault.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() {
    // A size of 0 means nothing was mapped, so there is nothing to unmap.
    if (size != 0) munmap(const_cast<BYTE*>(data), size);
  }
  // A copy would unmap the same range a second time.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // A missing file is not reported here: the caller may look elsewhere for it.
  HRESULT Map(const char* path) {
    RegularFile file;
    switch (file.Open(path)) {
      case RegularFile::Result::Opened:
        break;
      case RegularFile::Result::Missing:
        return D3DXERR_INVALIDDATA;
      case RegularFile::Result::NotRegular:
        ReportUnreadable(path, "is not a regular file");
        return D3DXERR_INVALIDDATA;
      case RegularFile::Result::Failed:
        // errno must be read before any other call can change it.
        ReportUnreadable(path, std::strerror(errno));
        return D3DXERR_INVALIDDATA;
    }
    // Checked before the size is narrowed to size_t and before anything is mapped.
    if (file.GetSize() > kMaxImageFileBytes) {
      char tooLarge[96];
      std::snprintf(tooLarge, sizeof(tooLarge), "is larger than the %llu bytes an image can take",
                    static_cast<unsigned long long>(kMaxImageFileBytes));
      ReportUnreadable(path, tooLarge);
      return D3DXERR_INVALIDDATA;
    }
    // An empty file maps nothing; it decodes as no image all the same.
    if (file.GetSize() == 0) return D3D_OK;
    const size_t length = static_cast<size_t>(file.GetSize());
    // A mapping stays valid after its descriptor is closed, so the local file object need not
    // outlive this call.
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file.GetDescriptor(), 0);
    if (mapped == MAP_FAILED) {
      // Running out of memory says nothing about the file, so it gets its own result and no
      // report.
      if (errno == ENOMEM) return E_OUTOFMEMORY;
      ReportUnreadable(path, std::strerror(errno));
      return D3DXERR_INVALIDDATA;
    }
    // Set only once mmap has succeeded, so the destructor never sees MAP_FAILED.
    data = static_cast<const BYTE*>(mapped);
    size = length;
    return D3D_OK;
  }

  const BYTE* GetData() const { return data; }
  size_t GetSize() const { return size; }

 private:
  const BYTE* data = nullptr;
  size_t size = 0;
};

D3DXIMAGE_FILEFORMAT FileFormatOf(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::Bmp:
      return D3DXIFF_BMP;
    case ImageFileFormat::Jpeg:
      return D3DXIFF_JPG;
    case ImageFileFormat::Tga:
      return D3DXIFF_TGA;
    case ImageFileFormat::Png:
      return D3DXIFF_PNG;
    case ImageFileFormat::Dds:
      return D3DXIFF_DDS;
    case ImageFileFormat::Ppm:
      return D3DXIFF_PPM;
  }
  // Reached only by a value outside the enumerators.
  return D3DXIFF_BMP;
}

bool TakesFileSize(UINT size) {
  return size == 0 || size == D3DX_DEFAULT || size == D3DX_DEFAULT_NONPOW2 || size == D3DX_FROM_FILE;
}

// Texel centres of the target are mapped onto the source image.
DecodedImage Resized(const DecodedImage& source, UINT width, UINT height, bool linear) {
  DecodedImage target;
  target.width = width;
  target.height = height;
  target.hasAlpha = source.hasAlpha;
  target.rgba.resize(static_cast<size_t>(width) * height * 4);
  const float scaleX = static_cast<float>(source.width) / width;
  const float scaleY = static_cast<float>(source.height) / height;
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, static_cast<int>(source.width) - 1);
    y = std::clamp(y, 0, static_cast<int>(source.height) - 1);
    return &source.rgba[(static_cast<size_t>(y) * source.width + x) * 4];
  };
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      BYTE* out = &target.rgba[(static_cast<size_t>(y) * width + x) * 4];
      const float sx = (x + 0.5f) * scaleX, sy = (y + 0.5f) * scaleY;
      // Truncation picks the texel under the mapped centre: from 4 texels to 2 the scale is 2, so
      // targets 0 and 1 map to 1.0 and 3.0 and take source texels 1 and 3.
      if (!linear) {
        std::copy_n(texel(static_cast<int>(sx), static_cast<int>(sy)), 4, out);
        continue;
      }
      // Half a texel is taken off so that whole numbers fall on source texel centres. From 2
      // texels to 4, target 0 gives 0.5 * 0.5 - 0.5 = -0.25. floor makes that texel -1 with weight
      // 0.75, and clamping turns both neighbours into texel 0. A plain cast would round to 0 and
      // leave a negative weight.
      const float fx = sx - 0.5f, fy = sy - 0.5f;
      const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
      const float ax = fx - x0, ay = fy - y0;
      const BYTE *a = texel(x0, y0), *b = texel(x0 + 1, y0), *c = texel(x0, y0 + 1), *d = texel(x0 + 1, y0 + 1);
      for (int k = 0; k < 4; ++k) {
        const float top = a[k] + (b[k] - a[k]) * ax, bottom = c[k] + (d[k] - c[k]) * ax;
        // Both weights lie between 0 and 1, so the blend stays within the range of its four bytes
        // and fits a BYTE.
        out[k] = static_cast<BYTE>(std::lround(top + (bottom - top) * ay));
      }
    }
  }
  return target;
}

// Copies RGBA texels into a locked level as D3DCOLOR (bytes B, G, R, A).
void CopyToLevel(const DecodedImage& image, bool keepAlpha, D3DCOLOR colorKey, const D3DLOCKED_RECT& locked) {
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* in = &image.rgba[static_cast<size_t>(y) * image.width * 4];
    // Rows are stepped by the pitch, which may be larger than width * 4.
    BYTE* out = static_cast<BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
    for (UINT x = 0; x < image.width; ++x, in += 4, out += 4) {
      const BYTE alpha = image.hasAlpha ? in[3] : 0xFF;
      // The key is compared with the image's own alpha, before keepAlpha is applied: 0xFFFF00FF
      // matches opaque magenta but not magenta with alpha 0x80.
      if (colorKey != 0 && D3DCOLOR_ARGB(alpha, in[0], in[1], in[2]) == colorKey) {
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = keepAlpha ? alpha : 0xFF;
    }
  }
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* srcFile, UINT width, UINT height,
                                     UINT /*mipLevels*/, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD /*mipFilter*/, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* /*palette*/, IDirect3DTexture9** texture) {
  if (device == nullptr || srcFile == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
  DecodedImage image;
  ImageFileFormat fileFormat;
  {
    // The block ends the mapping as soon as the texels are decoded, before any scaling or device
    // call.
    MappedFile file;
    const HRESULT mapped = file.Map(srcFile);
    if (FAILED(mapped)) return mapped;
    const HRESULT decoded = DecodeImage(file.GetData(), file.GetSize(), &image, &fileFormat);
    if (FAILED(decoded)) return decoded;
  }

  // Filled before scaling, so it describes the file and not the texture. It stays written even if
  // a later step fails.
  if (srcInfo != nullptr) {
    *srcInfo = D3DXIMAGE_INFO{image.width,
                              image.height,
                              1,
                              1,
                              image.hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                              D3DRTYPE_TEXTURE,
                              FileFormatOf(fileFormat)};
  }
  const UINT targetWidth = TakesFileSize(width) ? image.width : width;
  const UINT targetHeight = TakesFileSize(height) ? image.height : height;
  // The special size values are huge as numbers, so they must be replaced by the file's size
  // before this limit is applied.
  if (targetWidth > kMaxImageDimension || targetHeight > kMaxImageDimension) return D3DERR_INVALIDCALL;
  if (targetWidth != image.width || targetHeight != image.height) {
    // The low byte selects the filter and the mirror and dither flags above it are ignored:
    // 0x00080002 is still point. D3DX_DEFAULT leaves 0xFF, which counts as linear.
    const DWORD kind = filter & 0xFF;
    const bool linear = !(kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT);
    // The old and the scaled image exist together until the assignment, and a failed allocation
    // must leave as an HRESULT, not an exception.
    try {
      image = Resized(image, targetWidth, targetHeight, linear);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  // An explicit X8R8G8B8 is kept even for an image with alpha, whose alpha is then dropped in the
  // copy.
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) {
    format = image.hasAlpha || colorKey != 0 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }

  IDirect3DTexture9* created = nullptr;
  HRESULT hr = device->CreateTexture(image.width, image.height, 1, usage, format, pool, &created, nullptr);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked;
  hr = created->LockRect(0, &locked, nullptr, 0);
  if (FAILED(hr)) {
    // Until it is handed to the caller, the texture's only reference is held here, so each failure
    // from this point must release it.
    created->Release();
    return hr;
  }
  CopyToLevel(image, format == D3DFMT_A8R8G8B8, colorKey, locked);
  hr = created->UnlockRect(0);
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  *texture = created;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* srcFile, IDirect3DTexture9** texture) {
  // The file's size is kept, so the filter is never used. Colour key 0 turns keying off, and the
  // unknown format lets the image's alpha decide.
  return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}
