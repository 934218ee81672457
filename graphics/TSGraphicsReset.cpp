// Device reset with the re-creation of the default-pool resources, and the
// engine's fixed render states.
#include <cstring>

#include "core/ICore.h"
#include "core/LogScope.h"
#include "graphics/ResourceCache.h"
#include "graphics/TSGraphics.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/window/Win32Window.h"

namespace {
constexpr char kLogSource[] = "tsgraphics";

// The projection is fixed: it does not follow the back buffer's shape.
constexpr float kFieldOfView = 0.7853982f;  // pi / 4
constexpr float kAspectRatio = 4.0f / 3.0f;
constexpr float kNearPlane = 5.0f;
constexpr float kFarPlane = 10000.0f;
}  // namespace

HRESULT TSGraphics::ReleaseDefaultPoolObjects() {
  // Released objects must not stay "bound", whatever the reset does next.
  CurrentResources().Clear();
  for (unsigned i = 0; i < vertexBuffers.GetCount(); ++i) {
    VB* vb = vertexBuffers.Get(i);
    if (!vb->dynamic || vb->d3dVertexBuffer == nullptr) continue;
    vb->d3dVertexBuffer->Release();
    vb->d3dVertexBuffer = nullptr;
  }
  for (unsigned i = 0; i < indexBuffers.GetCount(); ++i) {
    IB* ib = indexBuffers.Get(i);
    if (ib->d3dIndexBuffer == nullptr) continue;
    ib->d3dIndexBuffer->Release();
    ib->d3dIndexBuffer = nullptr;
  }
  for (unsigned i = 0; i < textures.GetCount(); ++i) {
    Texture* texture = textures.Get(i);
    if (texture->d3dTexture == nullptr) continue;
    texture->d3dTexture->Release();
    texture->d3dTexture = nullptr;
  }
  return S_OK;
}

HRESULT TSGraphics::RecreateDefaultPoolObjects(LogScope& scope) {
  for (unsigned i = 0; i < vertexBuffers.GetCount(); ++i) {
    VB* vb = vertexBuffers.Get(i);
    if (!vb->dynamic) continue;
    // Dynamic contents are rewritten by their users before every draw.
    HRESULT hr = device->CreateVertexBuffer(vb->stride * vb->vertexCount, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                            vb->fvf, D3DPOOL_DEFAULT, &vb->d3dVertexBuffer, nullptr);
    if (FAILED(hr)) vb->d3dVertexBuffer = nullptr;
    if (scope.CheckResult("IDirect3DDevice9::CreateVertexBuffer() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  }
  for (unsigned i = 0; i < indexBuffers.GetCount(); ++i) {
    IB* ib = indexBuffers.Get(i);
    const UINT bytes = 2 * ib->indexCount;
    HRESULT hr =
        device->CreateIndexBuffer(bytes, ib->dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY,
                                  D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib->d3dIndexBuffer, nullptr);
    if (FAILED(hr)) ib->d3dIndexBuffer = nullptr;
    if (scope.CheckResult("IDirect3DDevice9::CreateIndexBuffer() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
    void* data = nullptr;
    hr = ib->d3dIndexBuffer->Lock(0, bytes, &data, ib->dynamic ? D3DLOCK_DISCARD : 0);
    if (scope.CheckResult("IDirect3DIndexBuffer9::Lock() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
    // The indices did not change, so neither did the connectivity.
    std::memcpy(data, ib->indices, bytes);
    hr = ib->d3dIndexBuffer->Unlock();
    if (scope.CheckResult("-", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  }
  for (unsigned i = 0; i < textures.GetCount(); ++i) {
    Texture* texture = textures.Get(i);
    // The stored name is the one that loaded, so there is no second lookup.
    HRESULT hr = D3DXCreateTextureFromFileExA(device, texture->name.GetText(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                              0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_FILTER_LINEAR,
                                              D3DX_FILTER_LINEAR, 0, nullptr, nullptr, &texture->d3dTexture);
    if (FAILED(hr)) {
      texture->d3dTexture = nullptr;
      String message("Texture '");
      message.Append(texture->name).Append("' : loading failed");
      if (scope.CheckResult(message, TS_AT, hr) < 0) return TSE_SUBFUNCTION;
    }
  }
  return S_OK;
}

HRESULT TSGraphics::UpdateScreenMode() {
  LogScope scope(this, "UpdateScreenMode()");
  if (inFrame) {
    resetPending = true;
    return S_FALSE;
  }
  ShowCursor(presentParams.Windowed);
  if (presentParams.Windowed) {
    if (core) core->RestoreWindowRect();
    RECT client{};
    if (GetClientRect(presentParams.hDeviceWindow, &client)) {
      presentParams.BackBufferWidth = static_cast<UINT>(client.right - client.left);
      presentParams.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    }
  }
  if (device == nullptr) return S_FALSE;

  ReleaseDefaultPoolObjects();
  HRESULT hr = device->Reset(&presentParams);
  // A refused reset leaves the device waiting for one, which the frame sees.
  if (scope.CheckResult("IDirect3DDevice9::Reset() failed !", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  CurrentResources().Clear();

  // From here on a failure leaves resources without their Direct3D objects:
  // the next frame must try the whole reset again.
  resetPending = true;
  if (FAILED(RecreateDefaultPoolObjects(scope))) return TSE_SUBFUNCTION;
  SetRenderMode();
  hr = device->GetDeviceCaps(&caps);
  if (scope.CheckResult("IDirect3DDevice9::GetDeviceCaps() failed !", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  resetPending = false;
  return S_OK;
}

HRESULT TSGraphics::SetRenderMode() {
  LogScope scope(this, "SetRenderMode()");
  if (device == nullptr) return S_FALSE;

  // A failing state is reported, but the transforms are set all the same: a
  // reset left them at the identity.
  HRESULT result = S_OK;
  if (scope.CheckResult("-", TS_AT, device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE)) < 0) {
    result = TSE_SUBFUNCTION;
  }
  if (scope.CheckResult("-", TS_AT, device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE)) < 0) result = TSE_SUBFUNCTION;
  if (scope.CheckResult("-", TS_AT, SetLightning(lightingEnabled, ambient)) < 0) result = TSE_SUBFUNCTION;
  // With lighting off the slots keep their lights for when it comes back on.
  for (unsigned i = 0; lightingEnabled && i < MAXACTIVELIGHTS; ++i) {
    LightSlot& slot = lights[i];
    if (!slot.enabled) continue;
    slot.enabled = false;
    const D3DLIGHT9 light = slot.light;
    if (scope.CheckResult("-", TS_AT, SetLight(static_cast<unsigned>(slot.index), true, &light)) < 0) {
      slot.enabled = true;
      result = TSE_SUBFUNCTION;
    }
  }

  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  D3DXMATRIX matrix;
  D3DXMatrixIdentity(&matrix);
  device->SetTransform(D3DTS_WORLD, &matrix);
  const D3DXVECTOR3 eye = cameraEye, at = cameraAt, up = cameraUp;
  SetCamera(&eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&matrix, kFieldOfView, kAspectRatio, kNearPlane, kFarPlane);
  HRESULT hr = device->SetTransform(D3DTS_PROJECTION, &matrix);
  return FAILED(result) ? result : hr;
}
