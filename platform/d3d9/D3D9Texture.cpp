/*
 * Keeps a texture's mip levels in CPU memory and mirrors them into one OpenGL texture. Allocate
 * makes zeroed levels and uploads each. LockRect then hands out a pointer into a level's memory,
 * and UnlockRect passes that level through Upload again, so OpenGL sees an edit only after the
 * unlock. FreeData gives up both sides. Locks and unlocks first ask for an injected fault and
 * finish by logging their result.
 */
#include "platform/d3d9/D3D9Texture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/DxtDecoder.h"

using d3d9hooks::Arg;
using Call = D3D9Call;

// Halves both sides, rounding down and holding at 1, until both are 1: 8x2 goes to 4x1, 2x1 and
// 1x1, which makes 4 levels.
UINT D3D9Texture::FullChainLevels(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

D3D9Texture::D3D9Texture(D3D9Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : D3D9Resource(device, pool), usage(usage), format(format) {}

D3D9Texture::~D3D9Texture() { FreeData(); }

HRESULT D3D9Texture::Allocate(UINT width, UINT height, UINT levelCount) {
  std::vector<Level> made;
  try {
    made.reserve(levelCount);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (UINT level = 0; level < levelCount; ++level) {
    Level entry;
    entry.width = std::max(1u, width >> level);
    entry.height = std::max(1u, height >> level);
    UINT rows = entry.height;
    // A 5x5 DXT1 level takes 2 by 2 blocks of 8 bytes: pitch 16, size 32.
    if (IsDxtFormat(format)) {
      // Rows of 4x4 blocks.
      entry.pitch = std::max(1u, (entry.width + 3) / 4) * DxtBlockBytes(format);
      rows = std::max(1u, (entry.height + 3) / 4);
    } else {
      entry.pitch = entry.width * 4;
    }
    entry.size = static_cast<size_t>(entry.pitch) * rows;
    entry.bytes.reset(new (std::nothrow) BYTE[entry.size]());
    if (entry.bytes == nullptr) return E_OUTOFMEMORY;
    entry.locked = false;
    made.push_back(std::move(entry));  // within the reserved capacity: no allocation
  }
  // The chain is built apart and moved in whole, so running out of memory above leaves the object
  // as it was.
  levels = std::move(made);
  texture = Device()->Renderer().CreateTexture();
  // Every level exists from the start, so the texture is complete for any filter.
  for (UINT level = 0; level < levelCount; ++level) {
    // On failure the levels and the OpenGL texture stay in place until FreeData, which the
    // destructor runs.
    HRESULT hr = Upload(level);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

HRESULT D3D9Texture::Upload(UINT level) {
  const Level& entry = levels[level];
  GlRenderer& renderer = Device()->Renderer();
  // Only the temporary copy is decoded; the level's own bytes stay in DXT form, as the pitch given
  // by LockRect implies.
  if (IsDxtFormat(format) && !renderer.CompressesDxt()) {
    const size_t texels = static_cast<size_t>(entry.width) * entry.height;
    std::unique_ptr<BYTE[]> decoded(new (std::nothrow) BYTE[texels * 4]);
    if (decoded == nullptr) return E_OUTOFMEMORY;
    DecodeDxtLevel(format, entry.width, entry.height, entry.bytes.get(), decoded.get());
    renderer.UploadTextureLevel(texture, level, D3DFMT_A8R8G8B8, entry.width, entry.height, decoded.get(),
                                static_cast<UINT>(texels * 4));
  } else {
    renderer.UploadTextureLevel(texture, level, format, entry.width, entry.height, entry.bytes.get(),
                                static_cast<UINT>(entry.size));
  }
  if (level == 0) renderer.SetTextureLevelRange(texture, static_cast<UINT>(levels.size()));
  return D3D_OK;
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

// Locks whole levels only, each at most once at a time, though different levels may be locked
// together. The flags are logged and otherwise ignored. On failure lockedRect is not written.
HRESULT D3D9Texture::LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
  HRESULT hr = d3d9hooks::TakeFault(Call::TextureLockRect);
  if (hr == S_OK) {
    if (lockedRect == nullptr || rect != nullptr || level >= levels.size() || levels[level].locked ||
        levels[level].bytes == nullptr) {
      hr = D3DERR_INVALIDCALL;
    } else {
      levels[level].locked = true;
      lockedRect->Pitch = static_cast<INT>(levels[level].pitch);
      lockedRect->pBits = levels[level].bytes.get();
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
      // Cleared before the upload, so the level can be locked again even if Upload runs out of
      // memory.
      levels[level].locked = false;
      hr = Upload(level);
    }
  }
  d3d9hooks::LogCall(Call::TextureUnlockRect, {Arg(this), level}, hr);
  return hr;
}

// The level records stay, so GetLevelDesc still answers, while LockRect refuses because the bytes
// are null. Zeroing the handle keeps a later call, such as the destructor's, from deleting the
// texture twice.
void D3D9Texture::FreeData() {
  for (Level& level : levels) level.bytes.reset();
  if (texture != 0) Device()->Renderer().DeleteTexture(texture);
  texture = 0;
}
