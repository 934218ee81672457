#include "platform/d3d9/D3D9BufferData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/GlRenderer.h"

namespace {

// What a discarded buffer holds when a test asks: contents are undefined, and a
// pattern shows reads of stale data.
constexpr BYTE kDiscardedByte = 0xCD;

}  // namespace

D3D9BufferData::D3D9BufferData(GlRenderer& renderer, bool indices, UINT length, DWORD usage)
    : renderer(renderer),
      target(indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER),
      length(length),
      usage(usage),
      bytes(new (std::nothrow) BYTE[length]()) {}

D3D9BufferData::~D3D9BufferData() { Free(); }

HRESULT D3D9BufferData::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (bytes == nullptr || offset > length) return D3DERR_INVALIDCALL;
  if (size == 0) size = length - offset;  // 0 locks to the end
  if (size > length - offset) return D3DERR_INVALIDCALL;
  if ((flags & D3DLOCK_DISCARD) && !(usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  if ((flags & D3DLOCK_DISCARD) && d3d9hooks::DiscardedBuffersFilled()) {
    std::memset(bytes.get(), kDiscardedByte, length);
    // Every byte changed: an index buffer's ranges must see the fill outside the locked bytes too.
    dirtyBegin = 0;
    dirtyEnd = length;
  } else if (dirtyBegin == dirtyEnd) {
    dirtyBegin = offset;
    dirtyEnd = offset + size;
  } else {
    dirtyBegin = std::min(dirtyBegin, offset);
    dirtyEnd = std::max(dirtyEnd, offset + size);
  }
  ++lockCount;
  normalScanKept = false;
  *data = bytes.get() + offset;
  return D3D_OK;
}

HRESULT D3D9BufferData::Unlock(UINT* begin, UINT* end) {
  if (lockCount == 0) return D3DERR_INVALIDCALL;
  if (--lockCount > 0) return D3D_OK;
  if (begin != nullptr) *begin = dirtyBegin;
  if (end != nullptr) *end = dirtyEnd;
  if (usage & D3DUSAGE_DYNAMIC) {
    // New content: the next draw gives the object fresh storage and what it reads.
    uploadedBegin = uploadedEnd = 0;
    dirtyBegin = dirtyEnd = 0;
  } else {
    Upload(dirtyBegin, dirtyEnd);
  }
  return D3D_OK;
}

void D3D9BufferData::Free() {
  if (object != 0) renderer.DeleteBuffer(object);
  object = 0;
  stored = false;
  normalScanKept = false;
  bytes.reset();
}

void D3D9BufferData::Upload(UINT begin, UINT end) {
  if (object == 0) object = renderer.CreateBuffer();
  if (!stored) {
    renderer.BufferData(target, object, length, bytes.get(), false);
    stored = true;
  } else if (begin < end) {
    renderer.BufferSubData(target, object, begin, end - begin, bytes.get() + begin);
  }
  dirtyBegin = dirtyEnd = 0;
}

GLuint D3D9BufferData::Prepare(UINT begin, UINT end) {
  if (!(usage & D3DUSAGE_DYNAMIC)) {
    // Filled at Unlock (the device draws from no locked buffer); never locked, it gets what memory holds.
    if (!stored) Upload(dirtyBegin, dirtyEnd);
    return object;
  }
  if (object == 0) object = renderer.CreateBuffer();
  if (uploadedBegin < uploadedEnd && begin >= uploadedBegin && end <= uploadedEnd) return object;
  // Orphaning: fresh storage, while the driver may still draw from the old one.
  // It holds what this draw reads and what earlier draws of this content uploaded;
  // writing into storage a queued draw uses would wait for the draw.
  if (uploadedBegin < uploadedEnd) {
    begin = std::min(begin, uploadedBegin);
    end = std::max(end, uploadedEnd);
  }
  if (begin == 0) {
    renderer.BufferData(target, object, end, bytes.get(), true);
  } else {
    renderer.BufferData(target, object, end, nullptr, true);
    renderer.BufferSubData(target, object, begin, end - begin, bytes.get() + begin);
  }
  uploadedBegin = begin;
  uploadedEnd = end;
  return object;
}

float D3D9BufferData::LongestNormalSquared(UINT base, UINT stride, UINT offset, UINT first, UINT end) {
  if (normalScanKept && normalScan.base == base && normalScan.stride == stride && normalScan.offset == offset &&
      normalScan.first == first && normalScan.end == end) {
    return normalScan.longestSquared;
  }
  float longest = INFINITY;
  const bool inMemory =
      bytes != nullptr && first < end &&
      static_cast<size_t>(base) + static_cast<size_t>(end - 1) * stride + offset + 3 * sizeof(float) <= length;
  if (inMemory) {
    longest = 0.0f;
    for (UINT v = first; v < end; ++v) {
      float n[3];
      std::memcpy(n, bytes.get() + base + static_cast<size_t>(v) * stride + offset, sizeof n);
      const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
      if (!(squared <= longest)) longest = std::isnan(squared) ? INFINITY : squared;
    }
  }
  normalScan = {base, stride, offset, first, end, longest};
  normalScanKept = true;
  return longest;
}
