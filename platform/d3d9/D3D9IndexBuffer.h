// An index buffer of 16- or 32-bit indices.
#pragma once

#include "platform/d3d9/D3D9BufferData.h"
#include "platform/d3d9/D3D9Resource.h"

class D3D9IndexBuffer final : public IDirect3DIndexBuffer9, public D3D9Resource {
 public:
  D3D9IndexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
  HRESULT Unlock() override;

  void FreeData() override { data.Free(); }
  const D3D9BufferData& Data() const { return data; }
  UINT IndexSize() const { return format == D3DFMT_INDEX32 ? 4 : 2; }

 private:
  D3D9BufferData data;
  D3DFORMAT format;
};
