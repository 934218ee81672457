/*
 * Keeps a summary of each run of indices beside the raw bytes, so a draw's vertex range can be
 * found from a few entries. Lock hands out memory through data; Unlock takes back the byte range
 * that data reports and UpdateRanges rescans the runs it touches. IndexRange then combines
 * whole-run entries with indices read singly. Between Lock and Unlock the entries can lag behind
 * the bytes, so they match the contents only after a successful Unlock.
 */
#include "platform/d3d9/D3D9IndexBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9Hooks.h"

using d3d9hooks::Arg;
using Call = D3D9Call;

namespace {

// Indices per run: a draw's range costs its runs plus at most two partial runs read index by index.
constexpr UINT kRun = 64;

}  // namespace

D3D9IndexBuffer::D3D9IndexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : D3D9Resource(device, pool), data(device->Renderer(), true, length, usage), format(format) {
  // A fresh buffer's indices are all 0.
  UINT runs = (IndexCount() + kRun - 1) / kRun;
  // 100 indices need (100 + 63) / 64 = 2 entries. A failed allocation leaves ranges null, which
  // Allocated reports.
  ranges.reset(new (std::nothrow) Range[std::max(1u, runs)]());
}

uint32_t D3D9IndexBuffer::Index(UINT i) const {
  const BYTE* at = data.Bytes() + static_cast<size_t>(i) * IndexSize();
  if (IndexSize() == 4) {
    uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
  }
  uint16_t value = 0;
  std::memcpy(&value, at, 2);
  return value;
}

void D3D9IndexBuffer::UpdateRanges(UINT firstByte, UINT endByte) {
  if (firstByte >= endByte) return;
  UINT count = IndexCount();
  UINT firstRun = firstByte / IndexSize() / kRun;
  // Rounds outward to whole runs and stops at the buffer's last one. With 16-bit indices, bytes
  // 100 to 300 are indices 50 to 149, so runs 0, 1 and 2 are rescanned.
  UINT endRun = std::min((count + kRun - 1) / kRun, ((endByte + IndexSize() - 1) / IndexSize() + kRun - 1) / kRun);
  for (UINT run = firstRun; run < endRun; ++run) {
    UINT begin = run * kRun;
    UINT end = std::min(count, begin + kRun);
    Range range{Index(begin), Index(begin)};
    for (UINT i = begin + 1; i < end; ++i) {
      uint32_t value = Index(i);
      range.smallest = std::min(range.smallest, value);
      range.largest = std::max(range.largest, value);
    }
    ranges[run] = range;
  }
}

void D3D9IndexBuffer::IndexRange(UINT first, UINT count, uint32_t* smallest, uint32_t* largest) const {
  uint32_t low = Index(first);
  uint32_t high = low;
  UINT end = first + count;
  UINT i = first;
  while (i < end) {
    // Only a run that lies wholly inside the range may use its entry, or indices outside the draw
    // would widen the result. For first 60 and count 140, indices 60 to 63 are read singly, runs 1
    // and 2 come from ranges, and 192 to 199 are read singly.
    if (i % kRun == 0 && i + kRun <= end) {
      low = std::min(low, ranges[i / kRun].smallest);
      high = std::max(high, ranges[i / kRun].largest);
      i += kRun;
    } else {
      uint32_t value = Index(i);
      low = std::min(low, value);
      high = std::max(high, value);
      ++i;
    }
  }
  *smallest = low;
  *largest = high;
}

HRESULT D3D9IndexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** out, DWORD flags) {
  HRESULT hr = d3d9hooks::TakeFault(Call::IndexBufferLock);
  if (hr == S_OK) {
    hr = data.Lock(offsetToLock, sizeToLock, out, flags);
  } else if (out != nullptr) {
    *out = nullptr;
  }
  d3d9hooks::LogCall(Call::IndexBufferLock, {Arg(this), offsetToLock, sizeToLock, flags}, hr);
  return hr;
}

HRESULT D3D9IndexBuffer::Unlock() {
  HRESULT hr = d3d9hooks::TakeFault(Call::IndexBufferUnlock);
  UINT begin = 0;
  UINT end = 0;
  if (hr == S_OK) hr = data.Unlock(&begin, &end);
  // A failed or fault-injected Unlock reports no usable byte range, so the entries stay as they
  // were.
  if (hr == S_OK) UpdateRanges(begin, end);
  d3d9hooks::LogCall(Call::IndexBufferUnlock, {Arg(this)}, hr);
  return hr;
}

void D3D9IndexBuffer::FreeData() {
  data.Free();
  ranges.reset();
}
