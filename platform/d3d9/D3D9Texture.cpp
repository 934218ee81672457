#include "platform/d3d9/D3D9Texture.h"

#include <algorithm>

#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9Hooks.h"

using d3d9hooks::Arg;
using d3d9test::Call;

namespace {

bool IsCompressed(D3DFORMAT format) { return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5; }

}  // namespace

UINT D3D9Texture::FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

D3D9Texture::D3D9Texture(D3D9Device* device, UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : D3D9Resource(device, pool), usage(usage), format(format) {
  texture = device->Renderer().CreateTexture();
  for (UINT level = 0; level < levelCount; ++level) {
    Level entry;
    entry.width = std::max(1u, width >> level);
    entry.height = std::max(1u, height >> level);
    UINT rows = entry.height;
    if (IsCompressed(format)) {
      // Rows of 4x4 blocks: 8 bytes a block for DXT1, 16 for DXT3 and DXT5.
      entry.pitch = std::max(1u, (entry.width + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
      rows = std::max(1u, (entry.height + 3) / 4);
    } else {
      entry.pitch = entry.width * 4;
    }
    entry.bytes.assign(static_cast<size_t>(entry.pitch) * rows, 0);
    entry.locked = false;
    levels.push_back(std::move(entry));
  }
  // Every level exists from the start, so the texture is complete for any filter.
  for (UINT level = 0; level < levelCount; ++level) Upload(level);
}

void D3D9Texture::Upload(UINT level) {
  const Level& entry = levels[level];
  Device()->Renderer().UploadTextureLevel(texture, level, format, entry.width, entry.height, entry.bytes.data(),
                                          static_cast<UINT>(entry.bytes.size()));
  if (level == 0) Device()->Renderer().SetTextureLevelRange(texture, static_cast<UINT>(levels.size()));
}

HRESULT D3D9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (desc == nullptr || level >= levels.size()) return D3DERR_INVALIDCALL;
  desc->Format = format;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage;
  desc->Pool = Pool();
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->MultiSampleQuality = 0;
  desc->Width = levels[level].width;
  desc->Height = levels[level].height;
  return D3D_OK;
}

HRESULT D3D9Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  HRESULT hr = d3d9hooks::TakeFault(Call::TextureLockRect);
  if (hr == S_OK) {
    if (lockedRect == nullptr || rect != nullptr || level >= levels.size() || levels[level].locked ||
        levels[level].bytes.empty()) {
      hr = D3DERR_INVALIDCALL;
    } else {
      levels[level].locked = true;
      lockedRect->Pitch = static_cast<INT>(levels[level].pitch);
      lockedRect->pBits = levels[level].bytes.data();
    }
  }
  d3d9hooks::LogCall(Call::TextureLockRect, {Arg(this), level, Arg(rect), flags}, hr);
  return hr;
}

HRESULT D3D9Texture::UnlockRect(UINT level) {
  HRESULT hr = d3d9hooks::TakeFault(Call::TextureUnlockRect);
  if (hr == S_OK) {
    if (level >= levels.size() || !levels[level].locked) {
      hr = D3DERR_INVALIDCALL;
    } else {
      levels[level].locked = false;
      Upload(level);
    }
  }
  d3d9hooks::LogCall(Call::TextureUnlockRect, {Arg(this), level}, hr);
  return hr;
}

void D3D9Texture::FreeData() {
  for (Level& level : levels) std::vector<BYTE>().swap(level.bytes);
  if (texture != 0) Device()->Renderer().DeleteTexture(texture);
  texture = 0;
}
