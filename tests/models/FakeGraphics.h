// A graphics manager that creates nothing: every resource request fails, so
// loader tests can run up to the first device resource without a device.
#pragma once

#include "core/ObjectImpl.h"
#include "graphics/IGraphics.h"

// The three Create methods null the caller's pointer, count the request and fail, so after a load
// a test can tell from resourceRequests whether the loader reached the device stage. The other
// methods give fixed answers and record nothing.
class FakeGraphics final : public ObjectImpl<FakeGraphics, IGraphics> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "TSGraphics"); }
  HRESULT Reserved(DWORD, DWORD) override { return E_FAIL; }
  HRESULT SetCamera(const D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*) override { return E_FAIL; }
  HRESULT GetCamera(D3DXVECTOR3*, D3DXVECTOR3*, D3DXVECTOR3*) override { return E_FAIL; }
  bool IsWindowed() override { return true; }
  HRESULT SetScreenMode(const ScreenMode*) override { return E_FAIL; }
  HRESULT GetScreenMode(ScreenMode*) override { return E_FAIL; }
  HRESULT SetLightning(bool, D3DCOLOR) override { return E_FAIL; }
  unsigned GetMaxActiveLights() override { return 0; }
  HRESULT SetLight(unsigned, bool, const D3DLIGHT9*) override { return E_FAIL; }
  HRESULT SetStencilShadow(bool) override { return E_FAIL; }
  HRESULT UpdateAndRender(float) override { return E_FAIL; }
  HRESULT RegisterGeometry(IGeometry*) override { return E_FAIL; }
  HRESULT RemoveGeometry(IGeometry*) override { return E_FAIL; }
  // The out pointer is written on every call, so the caller must pass a valid address. It is null
  // after the failure and leaves nothing to release.
  HRESULT CreateVB(DWORD, unsigned, bool, VB** out) override {
    *out = nullptr;
    ++resourceRequests;
    return E_FAIL;
  }
  HRESULT CreateIB(unsigned count, bool, IB** out) override {
    *out = nullptr;
    ++resourceRequests;
    // Holds the count of the latest request only, 6 for a mesh of two triangles, so the loader's
    // sum can be checked although no buffer exists.
    lastIndexCount = count;
    return E_FAIL;
  }
  HRESULT CreateTexture(const String&, Texture** out) override {
    *out = nullptr;
    ++resourceRequests;
    return E_FAIL;
  }
  HRESULT DisableTexture(unsigned) override { return E_FAIL; }
  IDirect3DDevice9* GetDevice() override { return nullptr; }
  HRESULT Init(ICore*, HWND) override { return E_FAIL; }
  HRESULT UpdateScreenMode() override { return E_FAIL; }
  HRESULT AddGeometry(IGeometry*) override { return E_FAIL; }

  // Vertex buffers, index buffers and textures share this counter, and nothing here resets it.
  int resourceRequests = 0;
  unsigned lastIndexCount = 0;

 private:
  // Static, so all instances share one pointer, null until GetClassName first passes it on.
  static inline const String* name = nullptr;
};
