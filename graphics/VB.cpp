#include "graphics/VB.h"

#include "core/LogScope.h"
#include "graphics/DeviceBufferLock.h"
#include "graphics/ResourceCache.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphres";
}

const String& VB::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "VB");
}

D3DXVECTOR3* VB::GetPositions() const { return dynamic ? owner->GetPositionScratch() : positions; }

HRESULT VB::Active(unsigned stream) {
  LogScope scope(this, "Active()");
  if (stream != 0 && fvf != 0) return scope.Fail("Multi-Stream use in FixedPipeline", TS_AT, E_INVALIDARG);
  // A buffer that lost its Direct3D object in a failed reset is never "bound":
  // the empty cache would otherwise match it.
  if (d3dVertexBuffer == nullptr)
    return scope.Fail("IDirect3DDevice9::SetStreamSource() failed", TS_AT, D3DERR_INVALIDCALL);
  ResourceCache& current = CurrentResources();
  if (current.vertexBuffer == d3dVertexBuffer) return S_FALSE;
  IDirect3DDevice9* device = owner->GetDevice();
  device->SetFVF(fvf);
  HRESULT hr = device->SetStreamSource(stream, d3dVertexBuffer, 0, stride);
  if (scope.CheckResult("IDirect3DDevice9::SetStreamSource() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  // Recorded only once the device took it, so a refused bind is tried again.
  current.vertexBuffer = d3dVertexBuffer;
  return S_OK;
}

HRESULT VB::Lock(void** data, D3DXVECTOR3** positionsOut) {
  LogScope scope(this, "Lock()");
  if (data == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (LockDeviceBuffer(scope, "IDirect3DVertexBuffer9::Lock() failed", TS_AT, d3dVertexBuffer, stride * vertexCount,
                       dynamic, data) != S_OK) {
    return TSE_SUBFUNCTION;
  }
  if (positionsOut) *positionsOut = GetPositions();
  return S_OK;
}

HRESULT VB::Unlock() {
  LogScope scope(this, "Unlock()");
  return UnlockDeviceBuffer(scope, TS_AT, d3dVertexBuffer);
}

unsigned VB::GetCount() { return vertexCount; }

void VB::Destroy() {
  delete[] positions;
  positions = nullptr;
  if (d3dVertexBuffer) {
    if (CurrentResources().vertexBuffer == d3dVertexBuffer) CurrentResources().vertexBuffer = nullptr;
    d3dVertexBuffer->Release();
  }
  // Frees this very object: it lives in the list node.
  owner->vertexBuffers.Remove(*this);
}
