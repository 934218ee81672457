// Lighting switch, light slots, camera and the stencil-shadow switch. Before
// the device exists these only store what the device gets once it is made.
#include "core/LogScope.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphics";

// Device lights that switching shadows on turns off: the stencil path sets
// the lights it needs itself.
constexpr DWORD kDeviceLights = 8;
}  // namespace

// A refused lighting switch returns before the members change, so the old state stays recorded and
// the same call can be repeated. Without a device just the members are set, and SetRenderMode
// passes them in here again once there is one.
HRESULT TSGraphics::SetLightning(bool enable, D3DCOLOR ambientColour) {
  LogScope scope(this, "SetLightning()");
  // The stencil path sets lighting and ambient itself every frame.
  if (!(stencilShadowEnabled && enable) && device) {
    if (enable != lightingEnabled) {
      HRESULT hr = device->SetRenderState(D3DRS_LIGHTING, enable ? TRUE : FALSE);
      if (scope.CheckResult("-", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
    }
    if (enable) {
      device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
      device->SetRenderState(D3DRS_AMBIENT, ambientColour);
    }
  }
  // Shadows depend on lighting, so turning it off also frees the shadow volume. If shadows are
  // already off, the S_FALSE from this call is ignored.
  if (!enable) SetStencilShadow(false);
  lightingEnabled = enable;
  ambient = ambientColour;
  return S_OK;
}

HRESULT TSGraphics::SetLight(unsigned index, bool enable, const D3DLIGHT9* light) {
  LogScope scope(this, "SetLight()");
  if (light == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (!lightingEnabled) return scope.Fail("Assertion Failed", TS_AT, E_FAIL);
  LightSlot* slot = nullptr;
  for (LightSlot& candidate : lights) {
    if (candidate.index == static_cast<int32_t>(index)) {
      slot = &candidate;
      break;
    }
  }
  for (unsigned i = 0; slot == nullptr && i < MAXACTIVELIGHTS; ++i) {
    if (!lights[i].enabled) slot = &lights[i];
  }
  if (slot == nullptr) {
    scope.Log(LogType::Error, "Can't active more than MAXACTIVELIGHTS lights", TS_AT);
    return E_FAIL;
  }
  // While shadows are on the frame applies the slots; here they are only recorded.
  const bool applyNow = !stencilShadowEnabled && device != nullptr;
  if (enable) {
    if (!slot->enabled && applyNow) {
      if (scope.CheckResult("-", TS_AT, device->LightEnable(index, TRUE)) < 0) return TSE_SUBFUNCTION;
    }
    slot->index = static_cast<int32_t>(index);
    slot->enabled = true;
    slot->light = *light;
    if (applyNow) {
      if (scope.CheckResult("-", TS_AT, device->SetLight(index, light)) < 0) return TSE_SUBFUNCTION;
    }
  } else if (slot->enabled) {
    if (applyNow) {
      if (scope.CheckResult("-", TS_AT, device->LightEnable(index, FALSE)) < 0) return TSE_SUBFUNCTION;
    }
    slot->enabled = false;
    // A truncation seen for this light must not hide later ones.
    shadowWarnings.LightOff(ShadowLightNumber(slot));
  }
  return S_OK;
}

HRESULT TSGraphics::SetStencilShadow(bool enable) {
  LogScope scope(this, "SetStencilShadow()");
  if (enable == stencilShadowEnabled) return S_FALSE;
  if (enable) {
    unsigned largest = 0;
    for (unsigned i = 0; i < vertexBuffers.GetCount(); ++i) {
      if (vertexBuffers.Get(i)->vertexCount > largest) largest = vertexBuffers.Get(i)->vertexCount;
    }
    // The list also holds the shadow volume itself. With a largest caster of 100 vertices the
    // volume has 600, so largest is 600 and nothing grows; comparing against six times largest
    // would enlarge it on each switch.
    if (largest > 0 && (shadowVolumeVB == nullptr || shadowVolumeVB->vertexCount < largest)) {
      if (FAILED(KeepShadowVolumeFor(largest, scope))) return TSE_SUBFUNCTION;
    }
    if (lightingEnabled) {
      // Just the device side goes dark: the slots keep their enabled flags and lights for the
      // frame to apply.
      for (DWORD i = 0; device && i < kDeviceLights; ++i) device->LightEnable(i, FALSE);
    } else {
      // This relies on stencilShadowEnabled still being false, otherwise SetLightning would skip
      // the device. It also replaces the stored ambient with 0.
      SetLightning(true, 0);
    }
  } else if (shadowVolumeVB) {
    shadowVolumeVB->Release();
    shadowVolumeVB = nullptr;
  }
  stencilShadowEnabled = enable;
  return S_OK;
}

HRESULT TSGraphics::SetCamera(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
  LogScope scope(this, "SetCamera()");
  // The negated comparison rejects a zero up vector and also one containing NaN, for which a plain
  // "<= 0" test would be false.
  if (eye == nullptr || at == nullptr || up == nullptr || !(up->x * up->x + up->y * up->y + up->z * up->z > 0.0f))
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (eye->x == at->x && eye->y == at->y && eye->z == at->z)
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // Stored before the device check, so a camera set early is kept until SetRenderMode sends it.
  cameraEye = *eye;
  cameraAt = *at;
  cameraUp = *up;
  if (device == nullptr) return S_OK;
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, eye, at, up);
  return device->SetTransform(D3DTS_VIEW, &view);
}

// Answers with the stored vectors, not the device's view matrix. The pointers are written
// unchecked and must be valid.
HRESULT TSGraphics::GetCamera(D3DXVECTOR3* eye, D3DXVECTOR3* at, D3DXVECTOR3* up) {
  *eye = cameraEye;
  *at = cameraAt;
  *up = cameraUp;
  return S_OK;
}
