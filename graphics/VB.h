// A vertex buffer of the graphics manager, with the system-memory copy of its
// vertex positions that the shadow-volume code reads.
#pragma once

#include "core/List.h"
#include "core/ObjectImpl.h"
#include "platform/d3dx/D3DXMath.h"

class TSGraphics;
class IDirect3DVertexBuffer9;

// While a failed device reset leaves it without its Direct3D buffer, Active,
// Lock and Unlock fail with an entry until the next reset brings it back.
class VB final : public ObjectImpl<VB> {
 public:
  const String& GetClassName() override;
  // Binds the buffer to a stream (only stream 0 in the fixed pipeline); S_FALSE
  // when it is bound already.
  virtual HRESULT Active(unsigned stream);
  // Locks the whole buffer into *data (DISCARD for dynamic buffers); positions,
  // when not NULL, receives the positions copy to write along.
  virtual HRESULT Lock(void** data, D3DXVECTOR3** positions);
  virtual HRESULT Unlock();
  virtual unsigned GetCount();

  bool IsDynamic() const { return dynamic; }
  DWORD GetFvf() const { return fvf; }
  unsigned GetStride() const { return stride; }
  // The positions copy: the buffer's own array, or for a dynamic buffer the
  // manager's shared scratch as it stands now (valid for the buffer written
  // last). NULL while a dynamic buffer's scratch could not be allocated.
  D3DXVECTOR3* GetPositions() const;
  // The Direct3D buffer; NULL while a failed device reset left it without one.
  IDirect3DVertexBuffer9* GetD3DBuffer() const { return d3dVertexBuffer; }

 private:
  friend class ObjectImpl<VB>;
  friend class TSGraphics;
  void Destroy();

  bool dynamic = false;
  DWORD fvf = 0;
  unsigned stride = 1;
  unsigned vertexCount = 0;
  D3DXVECTOR3* positions = nullptr;  // static buffers only; freed with the buffer
  TSGraphics* owner = nullptr;
  IDirect3DVertexBuffer9* d3dVertexBuffer = nullptr;
};

// A buffer is found in its list by its own node; two buffers never share a
// Direct3D object, so that is the fallback match.
template <>
inline bool ListElementMatches<VB>(const VB& stored, const VB& wanted) {
  return stored.GetD3DBuffer() != nullptr && stored.GetD3DBuffer() == wanted.GetD3DBuffer();
}
