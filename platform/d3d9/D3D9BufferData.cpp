#include "platform/d3d9/D3D9BufferData.h"

#include <cstring>

namespace {

// What a discarded buffer holds: contents are undefined, and a pattern shows reads of stale data.
constexpr BYTE kDiscardedByte = 0xCD;

}  // namespace

D3D9BufferData::D3D9BufferData(UINT length, DWORD usage) : length(length), usage(usage), bytes(length) {}

HRESULT D3D9BufferData::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (bytes.empty() || offset > length) return D3DERR_INVALIDCALL;
  if (size == 0) size = length - offset;  // 0 locks to the end
  if (size > length - offset) return D3DERR_INVALIDCALL;
  if ((flags & D3DLOCK_DISCARD) && !(usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  if (flags & D3DLOCK_DISCARD) std::memset(bytes.data(), kDiscardedByte, bytes.size());
  ++lockCount;
  *data = bytes.data() + offset;
  return D3D_OK;
}

HRESULT D3D9BufferData::Unlock() {
  if (lockCount == 0) return D3DERR_INVALIDCALL;
  --lockCount;
  return D3D_OK;
}

void D3D9BufferData::Free() { std::vector<BYTE>().swap(bytes); }
