// The memory of a vertex or index buffer and its lock rules. The memory never
// moves, and stays readable after Unlock, also for write-only buffers.
#pragma once

#include <vector>

#include "platform/d3d9/Direct3D9.h"

class D3D9BufferData {
 public:
  D3D9BufferData(UINT length, DWORD usage);

  UINT Length() const { return length; }
  const BYTE* Bytes() const { return bytes.data(); }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  void Free();

 private:
  UINT length;
  DWORD usage;
  unsigned lockCount = 0;
  std::vector<BYTE> bytes;
};
