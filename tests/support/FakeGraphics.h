// A graphics manager with no device for tests of the core, the loaders and
// the sample: it records what it is asked, gives back the results a test
// sets, and makes no resource, so a loader runs up to its first one.
#pragma once

#include <vector>

#include "core/ObjectImpl.h"
#include "graphics/IGraphics.h"
#include "platform/d3dx/D3DXMath.h"

// Starts with one reference, as the factory hands a manager out. Its last
// Release frees nothing: it sets `destroyed` and, as the real manager does
// when it goes, detaches from the core Init was given and releases it. So it
// lives on the stack or in a fixture, and what it saw stays readable; a
// manager used after its last Release fails the test.
class FakeGraphics final : public ObjectImpl<FakeGraphics, IGraphics> {
 public:
  FakeGraphics() { AddRef(); }

  unsigned AddRef() override;
  unsigned Release() override;
  const String& GetClassName() override;
  HRESULT Init(ICore* core, HWND window) override;
  HRESULT UpdateScreenMode() override;
  bool IsWindowed() override;
  HRESULT SetScreenMode(const ScreenMode*) override { return S_OK; }
  HRESULT GetScreenMode(ScreenMode*) override { return S_OK; }
  HRESULT SetCamera(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) override;
  HRESULT GetCamera(D3DXVECTOR3* eye, D3DXVECTOR3* at, D3DXVECTOR3* up) override;
  HRESULT SetLightning(bool, D3DCOLOR) override { return S_OK; }
  unsigned GetMaxActiveLights() override { return 4; }
  HRESULT SetLight(unsigned index, bool enable, const D3DLIGHT9* light) override;
  HRESULT SetStencilShadow(bool enable) override;
  HRESULT UpdateAndRender(float elapsedSeconds) override;
  HRESULT RegisterGeometry(IGeometry*) override { return S_OK; }
  HRESULT AddGeometry(IGeometry*) override { return S_OK; }
  HRESULT RemoveGeometry(IGeometry*) override { return S_OK; }
  HRESULT CreateVB(DWORD fvf, unsigned vertexCount, bool dynamic, VB** out) override;
  HRESULT CreateIB(unsigned indexCount, bool dynamic, IB** out) override;
  HRESULT CreateTexture(const String& fileName, Texture** out) override;
  HRESULT DisableTexture(unsigned) override { return S_OK; }
  IDirect3DDevice9* GetDevice() override { return nullptr; }
  HRESULT Reserved(DWORD, DWORD) override { return E_FAIL; }

  // Init and the window.
  ICore* core = nullptr;  // the core Init was given
  HWND window = nullptr;
  int initCalls = 0;
  HRESULT initResult = S_OK;
  bool windowed = true;
  int updateScreenModeCalls = 0;
  HRESULT updateScreenModeResult = S_OK;
  // The last Release.
  bool destroyed = false;
  bool detachOnDestroy = true;  // false: a manager that forgets to detach

  // The frame as the sample drives it.
  D3DXVECTOR3 eye{}, at{}, up{};
  int cameraCalls = 0;
  HRESULT cameraResult = S_OK;
  std::vector<D3DXVECTOR3> lightPositions;  // of every SetLight(0, true, ...)
  HRESULT lightResult = S_OK;
  std::vector<bool> stencilCalls;
  std::vector<float> frameTimes;  // the elapsed seconds of every UpdateAndRender
  HRESULT frameResult = S_OK;

  // Resources: every request fails.
  int resourceRequests = 0;
  unsigned lastIndexCount = 0;

 private:
  friend class ObjectImpl<FakeGraphics, IGraphics>;
  void Destroy();
  void CheckAlive(const char* call) const;
};
