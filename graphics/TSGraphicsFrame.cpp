// The geometry list and the frame: the standard path with the fixed-function
// lights, and the stencil path (ambient pass, then one shadowed pass per light).
#include "core/IGeometry.h"
#include "core/LogScope.h"
#include "graphics/ShadowDebugFlags.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphics";

constexpr D3DCOLOR kClearColour = 0xFF000050;
constexpr D3DCOLORVALUE kBlack = {0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace

HRESULT TSGraphics::AddGeometry(IGeometry* geometry) {
  LogScope scope(this, "AddGeometry()");
  if (geometry == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (FAILED(geometries.Add(geometry))) return E_FAIL;
  return S_OK;
}

HRESULT TSGraphics::RegisterGeometry(IGeometry* geometry) { return AddGeometry(geometry); }

HRESULT TSGraphics::RemoveGeometry(IGeometry* geometry) {
  LogScope scope(this, "RemoveGeometry()");
  if (geometry == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // The list searches from the newest entry, so a later registration goes first.
  if (FAILED(geometries.Remove(geometry))) return scope.Fail("GeometryToRemove not found", TS_AT, E_FAIL);
  shadowWarnings.Forget(geometry);
  return S_OK;
}

bool TSGraphics::CastsShadow(IGeometry* geometry) { return geometry != nullptr && geometry->IsShadowCaster(); }

HRESULT TSGraphics::UpdateAndRender(float elapsedSeconds) {
  LogScope scope(this, "UpdateAndRender()");
  if (!(elapsedSeconds >= 0.0f)) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (device == nullptr || inFrame) return S_FALSE;
  if (resetPending) {
    if (scope.CheckResult("-", TS_AT, UpdateScreenMode()) < 0) return TSE_SUBFUNCTION;
  }
  HRESULT hr = device->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) {
    scope.Log(LogType::Warning, "Device Lost", TS_AT);
    return S_FALSE;
  }
  if (hr == D3DERR_DEVICENOTRESET) {
    scope.Log(LogType::Warning, "Device To Reset", TS_AT);
    if (scope.CheckResult("-", TS_AT, UpdateScreenMode()) < 0) return TSE_SUBFUNCTION;
  }

  inFrame = true;
  bool sceneBegun = false;
  hr = device->Clear(0, nullptr, TargetClearFlags(), kClearColour, 1.0f, 0);
  if (SUCCEEDED(hr)) {
    hr = device->BeginScene();
    sceneBegun = SUCCEEDED(hr);
  }
  if (sceneBegun) {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    hr = stencilShadowEnabled ? RenderStencil(elapsedSeconds) : RenderStandard(elapsedSeconds);
  }
  if (sceneBegun) device->EndScene();
  bool deviceLost = false;
  if (SUCCEEDED(hr)) {
    hr = device->Present(nullptr, nullptr, nullptr, nullptr);
    // Lost between the cooperative-level test and here: the next frames wait for it.
    deviceLost = hr == D3DERR_DEVICELOST;
  }
  inFrame = false;
  if (deviceLost) {
    scope.Log(LogType::Warning, "Device Lost", TS_AT);
    return S_FALSE;
  }
  if (FAILED(hr)) return scope.CheckResult("Rendering failed", TS_AT, hr);
  return S_OK;
}

HRESULT TSGraphics::RenderStandard(float elapsedSeconds) {
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, lightingEnabled ? TRUE : FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, lightingEnabled ? TRUE : FALSE);
  device->SetRenderState(D3DRS_AMBIENT, ambient);
  for (const LightSlot& slot : lights) {
    if (!slot.enabled) continue;
    device->LightEnable(static_cast<DWORD>(slot.index), TRUE);
    device->SetLight(static_cast<DWORD>(slot.index), &slot.light);
  }
  HRESULT hr = S_OK;
  for (unsigned i = 0; SUCCEEDED(hr) && i < geometries.GetCount(); ++i) {
    IGeometry* geometry = *geometries.Get(i);
    hr = geometry->Update(elapsedSeconds);
    if (SUCCEEDED(hr) && geometry->IsShadowCaster()) hr = geometry->Render();
  }
  // The casters drew in the caller's fill mode; the others always draw solid.
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  for (unsigned i = 0; SUCCEEDED(hr) && i < geometries.GetCount(); ++i) {
    IGeometry* geometry = *geometries.Get(i);
    if (!geometry->IsShadowCaster()) hr = geometry->Render();
  }
  return hr;
}

HRESULT TSGraphics::RenderCasters() {
  HRESULT hr = S_OK;
  for (unsigned i = 0; SUCCEEDED(hr) && i < geometries.GetCount(); ++i) {
    IGeometry* geometry = *geometries.Get(i);
    if (geometry->IsShadowCaster() && CastsShadow(geometry)) hr = geometry->Render();
  }
  return hr;
}

HRESULT TSGraphics::RenderStencil(float elapsedSeconds) {
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  // The faces the lit passes draw (with the cull mode the volumes leave
  // behind): the volumes are counted against this pass's depth, so drawing
  // the other side here would move every shadow by a caster's thickness.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, ambient);
  // The ambient pass: the global ambient colour and the lights' ambient terms.
  for (const LightSlot& slot : lights) {
    if (!slot.enabled) continue;
    D3DLIGHT9 ambientOnly = slot.light;
    ambientOnly.Diffuse = kBlack;
    ambientOnly.Specular = kBlack;
    device->LightEnable(static_cast<DWORD>(slot.index), TRUE);
    device->SetLight(static_cast<DWORD>(slot.index), &ambientOnly);
  }
  HRESULT hr = S_OK;
  for (unsigned i = 0; SUCCEEDED(hr) && i < geometries.GetCount(); ++i) {
    IGeometry* geometry = *geometries.Get(i);
    hr = geometry->Update(elapsedSeconds);
    if (SUCCEEDED(hr) && geometry->IsShadowCaster() && CastsShadow(geometry)) hr = geometry->Render();
  }
  if (FAILED(hr)) return hr;
  // The ambient pass gave every caster its ambient light once; the lit passes
  // add only each light's diffuse and specular, so the ambient-only copies go
  // out (light 0 carries each pass's light). The standard path and the next
  // ambient pass switch them on again.
  for (const LightSlot& slot : lights) {
    if (slot.enabled && slot.index != 0) device->LightEnable(static_cast<DWORD>(slot.index), FALSE);
  }

  // Each light is added where no volume covers the pixel.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  hr = device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  if (SUCCEEDED(hr)) {
    device->SetRenderState(D3DRS_STENCILREF, 0);
    device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->LightEnable(0, TRUE);
  }
  for (unsigned s = 0; SUCCEEDED(hr) && s < MAXACTIVELIGHTS; ++s) {
    LightSlot& slot = lights[s];
    if (!slot.enabled) continue;
    // The volumes are drawn with the light in full and the global ambient
    // colour, so that they show when they are drawn visibly.
    device->SetLight(0, &slot.light);
    device->SetRenderState(D3DRS_AMBIENT, ambient);
    // Without a depth-stencil buffer there is no stencil to clear.
    if (presentParams.EnableAutoDepthStencil) hr = device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
    if (FAILED(hr)) break;
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    if (!DrawShadowVolume) device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    for (unsigned i = 0; SUCCEEDED(hr) && i < geometries.GetCount(); ++i) {
      IGeometry* geometry = *geometries.Get(i);
      if (geometry->IsShadowCaster() && CastsShadow(geometry)) hr = GenAndRenderShadVol(&slot, geometry);
    }
    if (FAILED(hr)) break;
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    D3DLIGHT9 direct = slot.light;
    direct.Ambient = kBlack;
    device->SetLight(0, &direct);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    // Drawn with the cull mode the volumes leave behind.
    hr = RenderCasters();
  }

  // Also after a failure, so the next frame starts from writable depth and no stencil test.
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  for (unsigned i = 0; SUCCEEDED(hr) && i < geometries.GetCount(); ++i) {
    IGeometry* geometry = *geometries.Get(i);
    if (!geometry->IsShadowCaster()) hr = geometry->Render();
  }
  return hr;
}
