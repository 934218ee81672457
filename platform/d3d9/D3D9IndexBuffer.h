// An index buffer of 16- or 32-bit indices. It keeps the smallest and largest
// index of every run of indices, updated at Unlock, so a draw learns the
// vertex range its indices reach without reading them all.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d9/D3D9BufferData.h"
#include "platform/d3d9/D3D9Resource.h"

class D3D9IndexBuffer final : public IDirect3DIndexBuffer9, public D3D9Resource {
 public:
  D3D9IndexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
  HRESULT Unlock() override;

  void FreeData() override;
  // False when the buffer's memory could not be allocated.
  bool Allocated() const { return data.Allocated() && ranges != nullptr; }
  D3D9BufferData& Data() { return data; }
  UINT IndexSize() const { return format == D3DFMT_INDEX32 ? 4 : 2; }
  UINT IndexCount() const { return data.Length() / IndexSize(); }
  // The smallest and largest of the `count` (at least 1) indices from `first`, which lie in the buffer.
  void IndexRange(UINT first, UINT count, uint32_t* smallest, uint32_t* largest) const;
  // Index i, which lies in the buffer.
  uint32_t Index(UINT i) const;

 private:
  struct Range {
    uint32_t smallest;
    uint32_t largest;
  };
  void UpdateRanges(UINT firstByte, UINT endByte);

  D3D9BufferData data;
  D3DFORMAT format;
  std::unique_ptr<Range[]> ranges;  // one per run of kRun indices
};
