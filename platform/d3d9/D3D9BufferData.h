// The memory of a vertex or index buffer, its lock rules and its OpenGL buffer
// object. The memory never moves, and stays readable after Unlock, also for
// write-only buffers. A static buffer's object is filled at Unlock; a dynamic
// buffer's gets fresh storage (orphaning) at the first draw after an Unlock,
// with only the bytes the draws read.
#pragma once

#include <GL/gl.h>

#include <memory>

#include "platform/d3d9/Direct3D9.h"

class GlRenderer;

class D3D9BufferData {
 public:
  // indices: the object is drawn from as GL_ELEMENT_ARRAY_BUFFER. Allocation
  // failure leaves a buffer without memory (Allocated false) rather than throwing.
  D3D9BufferData(GlRenderer& renderer, bool indices, UINT length, DWORD usage);
  ~D3D9BufferData();
  D3D9BufferData(const D3D9BufferData&) = delete;
  D3D9BufferData& operator=(const D3D9BufferData&) = delete;

  bool Allocated() const { return bytes != nullptr; }
  UINT Length() const { return length; }
  const BYTE* Bytes() const { return bytes.get(); }
  // An outstanding Lock: the memory may be changing and is not yet in the object.
  bool Locked() const { return lockCount > 0; }
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  // On the last Unlock, the bytes locked since the last one: [begin, end).
  HRESULT Unlock(UINT* begin = nullptr, UINT* end = nullptr);
  void Free();
  // The buffer object, holding bytes [begin, end) as the memory has them now.
  GLuint Prepare(UINT begin, UINT end);
  // The largest squared length of the three floats at byte `offset` of the vertices
  // [first, end) of `stride` bytes from byte `base`; infinite when one is not a number
  // or lies past the memory. Kept for the range last asked until the bytes change, as
  // draws of a static buffer ask the same every frame.
  float LongestNormalSquared(UINT base, UINT stride, UINT offset, UINT first, UINT end);

 private:
  void Upload(UINT begin, UINT end);

  GlRenderer& renderer;
  GLenum target;
  UINT length;
  DWORD usage;
  unsigned lockCount = 0;
  std::unique_ptr<BYTE[]> bytes;
  GLuint object = 0;
  bool stored = false;  // the object has storage of `length` bytes
  // Bytes locked and not yet in the object.
  UINT dirtyBegin = 0;
  UINT dirtyEnd = 0;
  // Dynamic buffers: the bytes the object holds of the memory's current content;
  // its storage ends at uploadedEnd.
  UINT uploadedBegin = 0;
  UINT uploadedEnd = 0;
  struct NormalScan {
    UINT base, stride, offset, first, end;
    float longestSquared;
  };
  NormalScan normalScan{};
  bool normalScanKept = false;
};
