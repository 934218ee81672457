// Stand-ins for the managers the demo's input handling talks to.
#pragma once

#include <vector>

#include "core/ObjectImpl.h"
#include "graphics/IGraphics.h"
#include "input/IInput.h"
#include "input/InputDevices.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/dinput/DirectInput8.h"

class FakeInput final : public ObjectImpl<FakeInput, IInput> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "FakeInput"); }
  HRESULT UseDevices(unsigned, unsigned*) override { return S_OK; }
  HRESULT GetKeyboardState(BYTE* state) override {
    for (int i = 0; i < 256; ++i) state[i] = keys[i];
    return keyboardResult;
  }
  HRESULT GetMouseState(DIMOUSESTATE* state) override {
    *state = mouse;
    return mouseResult;
  }
  HRESULT GetJoystickState(DIJOYSTATE*) override { return E_FAIL; }
  HRESULT Init(ICore*, HINSTANCE, HWND) override { return S_OK; }
  HRESULT SetActive(bool) override { return S_OK; }

  void Press(BYTE code, bool down = true) { keys[code] = down ? 0x80 : 0; }

  KeyboardState keys = {};
  DIMOUSESTATE mouse = {};
  HRESULT keyboardResult = S_OK;
  HRESULT mouseResult = S_OK;

 private:
  static inline const String* name = nullptr;
};

class FakeGraphics final : public ObjectImpl<FakeGraphics, IGraphics> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "FakeGraphics"); }
  HRESULT Reserved(DWORD, DWORD) override { return E_FAIL; }
  HRESULT SetCamera(const D3DXVECTOR3* e, const D3DXVECTOR3* a, const D3DXVECTOR3* u) override {
    eye = *e;
    at = *a;
    up = *u;
    ++cameraCalls;
    return cameraResult;
  }
  HRESULT GetCamera(D3DXVECTOR3*, D3DXVECTOR3*, D3DXVECTOR3*) override { return S_OK; }
  bool IsWindowed() override { return true; }
  HRESULT SetScreenMode(const ScreenMode*) override { return S_OK; }
  HRESULT GetScreenMode(ScreenMode*) override { return S_OK; }
  HRESULT SetLightning(bool, D3DCOLOR) override { return S_OK; }
  unsigned GetMaxActiveLights() override { return 4; }
  HRESULT SetLight(unsigned, bool, const D3DLIGHT9*) override { return S_OK; }
  HRESULT SetStencilShadow(bool enable) override {
    stencilCalls.push_back(enable);
    return S_OK;
  }
  HRESULT UpdateAndRender(float) override { return S_OK; }
  HRESULT RegisterGeometry(IGeometry*) override { return S_OK; }
  HRESULT RemoveGeometry(IGeometry*) override { return S_OK; }
  HRESULT CreateVB(DWORD, unsigned, bool, VB**) override { return E_FAIL; }
  HRESULT CreateIB(unsigned, bool, IB**) override { return E_FAIL; }
  HRESULT CreateTexture(const String&, Texture**) override { return E_FAIL; }
  HRESULT DisableTexture(unsigned) override { return S_OK; }
  IDirect3DDevice9* GetDevice() override { return nullptr; }
  HRESULT Init(ICore*, HWND) override { return S_OK; }
  HRESULT UpdateScreenMode() override { return S_OK; }
  HRESULT AddGeometry(IGeometry*) override { return S_OK; }

  D3DXVECTOR3 eye{}, at{}, up{};
  int cameraCalls = 0;
  HRESULT cameraResult = S_OK;
  std::vector<bool> stencilCalls;

 private:
  static inline const String* name = nullptr;
};
