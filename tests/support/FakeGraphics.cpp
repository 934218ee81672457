/*
 * Answers graphics calls from public fields that a test sets beforehand and reads afterwards. The
 * overridden reference counting and the calls around Init check that the manager is still alive,
 * then record and return the preset result. Destroy marks the end of that life and gives the core
 * back.
 */
#include "support/FakeGraphics.h"

#include <gtest/gtest.h>

#include "core/ICore.h"

unsigned FakeGraphics::AddRef() {
  CheckAlive("AddRef");
  return ObjectImpl::AddRef();
}

unsigned FakeGraphics::Release() {
  CheckAlive("Release");
  return ObjectImpl::Release();
}

const String& FakeGraphics::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "FakeGraphics");
}

HRESULT FakeGraphics::Init(ICore* initCore, HWND initWindow) {
  CheckAlive("Init");
  ++initCalls;
  // No reference is taken here; the caller adds one to the core before Init, and Destroy releases
  // it.
  core = initCore;
  window = initWindow;
  return initResult;
}

HRESULT FakeGraphics::UpdateScreenMode() {
  CheckAlive("UpdateScreenMode");
  ++updateScreenModeCalls;
  return updateScreenModeResult;
}

bool FakeGraphics::IsWindowed() {
  CheckAlive("IsWindowed");
  return windowed;
}

HRESULT FakeGraphics::SetCamera(const D3DXVECTOR3* newEye, const D3DXVECTOR3* newAt, const D3DXVECTOR3* newUp) {
  // All three pointers are read unchecked, so none may be null.
  eye = *newEye;
  at = *newAt;
  up = *newUp;
  ++cameraCalls;
  return cameraResult;
}

HRESULT FakeGraphics::GetCamera(D3DXVECTOR3* eyeOut, D3DXVECTOR3* atOut, D3DXVECTOR3* upOut) {
  *eyeOut = eye;
  *atOut = at;
  *upOut = up;
  return S_OK;
}

HRESULT FakeGraphics::SetLight(unsigned index, bool enable, const D3DLIGHT9* light) {
  // The light is read only when light 0 is being enabled; in other cases the pointer is not
  // touched and may be null.
  if (index == 0 && enable) lightPositions.push_back({light->Position.x, light->Position.y, light->Position.z});
  return lightResult;
}

HRESULT FakeGraphics::SetStencilShadow(bool enable) {
  stencilCalls.push_back(enable);
  return S_OK;
}

HRESULT FakeGraphics::UpdateAndRender(float elapsedSeconds) {
  frameTimes.push_back(elapsedSeconds);
  return frameResult;
}

HRESULT FakeGraphics::CreateVB(DWORD, unsigned, bool, VB** out) {
  *out = nullptr;
  ++resourceRequests;
  return E_FAIL;
}

HRESULT FakeGraphics::CreateIB(unsigned indexCount, bool, IB** out) {
  *out = nullptr;
  ++resourceRequests;
  lastIndexCount = indexCount;
  return E_FAIL;
}

HRESULT FakeGraphics::CreateTexture(const String&, Texture** out) {
  *out = nullptr;
  ++resourceRequests;
  return E_FAIL;
}

void FakeGraphics::Destroy() {
  // Set before the calls into the core, so a checked method called back from there already counts
  // as use after the last Release.
  destroyed = true;
  if (core != nullptr && detachOnDestroy) {
    // Detaching comes first because the core may not outlive the Release that follows.
    core->DetachManager(this);
    core->Release();
  }
}

void FakeGraphics::CheckAlive(const char* call) const {
  // ADD_FAILURE does not stop the test, so the late call still runs and its effects are recorded.
  if (destroyed) ADD_FAILURE() << "FakeGraphics::" << call << " after the last Release";
}
