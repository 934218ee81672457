// A vertex buffer; the device's SetFVF, not the creation FVF, says how draws read it.
#pragma once

#include "platform/d3d9/D3D9BufferData.h"
#include "platform/d3d9/D3D9Resource.h"

class D3D9VertexBuffer final : public IDirect3DVertexBuffer9, public D3D9Resource {
 public:
  D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DPOOL pool);

  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
  HRESULT Unlock() override;

  void FreeData() override { data.Free(); }
  // False when the buffer's memory could not be allocated.
  bool Allocated() const { return data.Allocated(); }
  D3D9BufferData& Data() { return data; }

 private:
  D3D9BufferData data;
};
