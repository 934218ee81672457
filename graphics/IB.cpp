/*
 * Binds an index buffer to the device, opens it for writing and tears it down. Active and Destroy
 * share the record in CurrentResources of what is bound, and a successful Unlock has the owner
 * generate connectivity data for the buffer.
 */
#include "graphics/IB.h"

#include "core/LogScope.h"
#include "graphics/DeviceBufferLock.h"
#include "graphics/ResourceCache.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphres";
}

const String& IB::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "IB");
}

HRESULT IB::Active() {
  LogScope scope(this, "Active()");
  if (d3dIndexBuffer == nullptr) return scope.Fail("IDirect3DDevice9::SetIndices() failed", TS_AT, D3DERR_INVALIDCALL);
  ResourceCache& current = CurrentResources();
  // S_FALSE is a success code: the buffer is already bound and the device call is skipped.
  if (current.indexBuffer == d3dIndexBuffer) return S_FALSE;
  HRESULT hr = owner->GetDevice()->SetIndices(d3dIndexBuffer);
  if (scope.CheckResult("IDirect3DDevice9::SetIndices() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  current.indexBuffer = d3dIndexBuffer;
  return S_OK;
}

HRESULT IB::Lock(void** data, unsigned short** indicesOut) {
  LogScope scope(this, "Lock()");
  if (data == nullptr || indicesOut == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // An index takes two bytes, so 300 indices lock 600.
  if (LockDeviceBuffer(scope, "IDirect3DIndexBuffer9::Lock() failed", TS_AT, d3dIndexBuffer, 2 * indexCount, dynamic,
                       data) != S_OK) {
    return TSE_SUBFUNCTION;
  }
  *indicesOut = indices;
  return S_OK;
}

HRESULT IB::Unlock() {
  LogScope scope(this, "Unlock()");
  if (UnlockDeviceBuffer(scope, TS_AT, d3dIndexBuffer) != S_OK) return TSE_SUBFUNCTION;
  owner->GenConnectivityInfos(this);
  return S_OK;
}

unsigned IB::GetCount() { return indexCount; }

void IB::Destroy() {
  delete[] indices;
  indices = nullptr;
  delete[] triangles;
  triangles = nullptr;
  if (d3dIndexBuffer) {
    // The record must not outlive the buffer: a later one at the same address would look bound,
    // and Active would skip SetIndices.
    if (CurrentResources().indexBuffer == d3dIndexBuffer) CurrentResources().indexBuffer = nullptr;
    d3dIndexBuffer->Release();
  }
  owner->indexBuffers.Remove(*this);
}
