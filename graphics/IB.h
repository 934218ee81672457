// An index buffer of 16-bit indices with their system-memory copy and the
// per-triangle connectivity that the shadow volumes use.
#pragma once

#include <cstdint>

#include "core/List.h"
#include "core/ObjectImpl.h"
#include "graphics/TriangleInfo.h"

class TSGraphics;
class IDirect3DIndexBuffer9;

// While a failed device reset leaves it without its Direct3D buffer, Active,
// Lock and Unlock fail with an entry until the next reset brings it back.
class IB final : public ObjectImpl<IB> {
 public:
  const String& GetClassName() override;
  // Binds the indices for drawing; S_FALSE when they are bound already.
  virtual HRESULT Active();
  // Locks the whole buffer into *data and hands out the system copy in
  // *indices; both are written together.
  virtual HRESULT Lock(void** data, unsigned short** indices);
  // Unlocks and rebuilds the triangle connectivity from the system copy.
  virtual HRESULT Unlock();
  virtual unsigned GetCount();

  bool IsDynamic() const { return dynamic; }
  const uint16_t* GetIndices() const { return indices; }
  // indexCount / 3 records, triangle t using indices 3t, 3t+1 and 3t+2.
  TriangleInfo* GetTriangleInfos() const { return triangles; }
  unsigned GetTriangleCount() const { return indexCount / 3; }
  // The Direct3D buffer; NULL while a failed device reset left it without one.
  IDirect3DIndexBuffer9* GetD3DBuffer() const { return d3dIndexBuffer; }

 private:
  friend class ObjectImpl<IB>;
  friend class TSGraphics;
  void Destroy();

  bool dynamic = false;
  uint16_t* indices = nullptr;        // indexCount entries; freed with the buffer
  TriangleInfo* triangles = nullptr;  // indexCount / 3 records; freed with the buffer
  unsigned indexCount = 0;
  TSGraphics* owner = nullptr;
  IDirect3DIndexBuffer9* d3dIndexBuffer = nullptr;
};

template <>
inline bool ListElementMatches<IB>(const IB& stored, const IB& wanted) {
  return stored.GetD3DBuffer() != nullptr && stored.GetD3DBuffer() == wanted.GetD3DBuffer();
}
