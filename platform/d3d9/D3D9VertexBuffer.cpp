/*
 * Puts the counted vertex buffer interface over a D3D9BufferData, which does the real locking.
 * Each call asks for an injected fault, works only if none is due, then logs the result.
 */
#include "platform/d3d9/D3D9VertexBuffer.h"

#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9Hooks.h"

using d3d9hooks::Arg;
using Call = D3D9Call;

D3D9VertexBuffer::D3D9VertexBuffer(D3D9Device* device, UINT length, DWORD usage, D3DPOOL pool)
    : D3D9Resource(device, pool), data(device->Renderer(), false, length, usage) {}

// An injected fault sets *out to null, so the caller is not left with an old pointer.
HRESULT D3D9VertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** out, DWORD flags) {
  HRESULT hr = d3d9hooks::TakeFault(Call::VertexBufferLock);
  if (hr == S_OK) {
    hr = data.Lock(offsetToLock, sizeToLock, out, flags);
  } else if (out != nullptr) {
    *out = nullptr;
  }
  d3d9hooks::LogCall(Call::VertexBufferLock, {Arg(this), offsetToLock, sizeToLock, flags}, hr);
  return hr;
}

HRESULT D3D9VertexBuffer::Unlock() {
  HRESULT hr = d3d9hooks::TakeFault(Call::VertexBufferUnlock);
  if (hr == S_OK) hr = data.Unlock();
  d3d9hooks::LogCall(Call::VertexBufferUnlock, {Arg(this)}, hr);
  return hr;
}
