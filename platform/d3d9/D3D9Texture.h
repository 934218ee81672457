// A 2D texture with its mip chain. Each level keeps a CPU copy that locks hand
// out; UnlockRect sends the level to OpenGL.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "platform/d3d9/D3D9Resource.h"

class D3D9Texture final : public IDirect3DTexture9, public D3D9Resource {
 public:
  // Holds nothing until Allocate.
  D3D9Texture(D3D9Device* device, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~D3D9Texture() override;

  // The number of levels of a full chain down to 1x1.
  static UINT FullChainLevels(UINT width, UINT height);

  // Makes the levels' memory and the OpenGL texture, every level zeroed;
  // E_OUTOFMEMORY when memory runs out.
  HRESULT Allocate(UINT width, UINT height, UINT levelCount);

  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  void FreeData() override;
  GLuint GlTexture() const { return texture; }

 private:
  struct Level {
    UINT width;
    UINT height;
    UINT pitch;
    std::unique_ptr<BYTE[]> bytes;
    size_t size;
    bool locked;
  };

  // E_OUTOFMEMORY when a DXT level must be decoded for the driver and memory runs out.
  HRESULT Upload(UINT level);

  DWORD usage;
  D3DFORMAT format;
  std::vector<Level> levels;
  GLuint texture = 0;
};
