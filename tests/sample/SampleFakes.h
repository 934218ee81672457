// Stand-ins for the managers and objects the demo talks to.
#pragma once

#include <string>
#include <vector>

#include "core/ICore.h"
#include "core/IModel.h"
#include "core/ObjectImpl.h"
#include "font/IFont.h"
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
  HRESULT SetLight(unsigned index, bool enable, const D3DLIGHT9* light) override {
    if (index == 0 && enable) lightPositions.push_back({light->Position.x, light->Position.y, light->Position.z});
    return lightResult;
  }
  HRESULT SetStencilShadow(bool enable) override {
    stencilCalls.push_back(enable);
    return S_OK;
  }
  HRESULT UpdateAndRender(float elapsedSeconds) override {
    frameTimes.push_back(elapsedSeconds);
    return frameResult;
  }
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
  std::vector<D3DXVECTOR3> lightPositions;  // of every SetLight(0, true, ...)
  HRESULT lightResult = S_OK;
  std::vector<float> frameTimes;  // the elapsed seconds of every UpdateAndRender
  HRESULT frameResult = S_OK;

 private:
  static inline const String* name = nullptr;
};

// A core whose pump does nothing: the test says whether it runs and is active.
class FakeCore final : public ObjectImpl<FakeCore, ICore> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "FakeCore"); }
  HRESULT Init(HINSTANCE, const String&, unsigned, unsigned) override { return S_OK; }
  HRESULT Update() override { return updateResult; }
  bool IsActive() override { return active; }
  bool IsRunning() override { return running; }
  HRESULT CreateGraphics(IGraphics**) override { return E_FAIL; }
  HRESULT CreateInput(IInput**) override { return E_FAIL; }
  HRESULT CreateObject(const String&, const String&, IObject**) override { return E_FAIL; }
  HRESULT SaveWindowRect() override { return S_OK; }
  HRESULT RestoreWindowRect() override { return S_OK; }
  HRESULT DetachManager(IObject*) override { return S_OK; }

  bool active = true;
  bool running = true;
  HRESULT updateResult = S_OK;

 private:
  static inline const String* name = nullptr;
};

// One text queued on the font, by whichever overload.
struct QueuedText {
  enum Overload { Pixels, Relative, World } overload;
  std::string text;
  D3DCOLOR colour, colour2;
  float size, x, y;      // x, y: the 2D position
  float dirX, dirY;      // the 2D direction
  D3DXVECTOR3 position;  // world-space texts only
  D3DXVECTOR3 direction, down;
};

class FakeFont final : public ObjectImpl<FakeFont, IFont> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "FakeFont"); }
  HRESULT Render() override { return S_OK; }
  HRESULT GetCreationParams(String*, String*) override { return S_OK; }
  HRESULT GetBoundingBox(D3DXVECTOR3*, D3DXVECTOR3*) override { return S_OK; }
  bool IsShadowCaster() override { return false; }
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, uint32_t size, uint32_t x, uint32_t y,
                          float dirX, float dirY) override {
    if (!Counted()) return S_OK;
    queued.push_back(
        {QueuedText::Pixels, text.GetText(), colour, colour2, float(size), float(x), float(y), dirX, dirY, {}, {}, {}});
    return S_OK;
  }
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, float x, float y,
                          float dirX, float dirY) override {
    if (!Counted()) return S_OK;
    queued.push_back({QueuedText::Relative, text.GetText(), colour, colour2, size, x, y, dirX, dirY, {}, {}, {}});
    return S_OK;
  }
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, D3DXVECTOR3 position,
                          D3DXVECTOR3 direction, D3DXVECTOR3 down) override {
    if (!Counted()) return S_OK;
    queued.push_back({QueuedText::World, text.GetText(), colour, colour2, size, 0, 0, 0, 0, position, direction, down});
    return S_OK;
  }
  HRESULT GetExtendText2D(const String&, uint32_t, float, float, uint32_t*, uint32_t*) override { return S_OK; }
  HRESULT GetExtendText2DScaled(const String&, float, float, float, float*, float*) override { return S_OK; }
  HRESULT GetExtendText3D(const String&, float, D3DXVECTOR3, D3DXVECTOR3, D3DXVECTOR3*) override { return S_OK; }

  std::vector<QueuedText> queued;
  unsigned calls = 0;
  bool record = true;  // false: the texts are only counted, so the fake allocates nothing

 private:
  // Counts a call; true when its text is to be recorded.
  bool Counted() {
    ++calls;
    return record;
  }

  static inline const String* name = nullptr;
};

// A skeletal model that records the animations it is asked to play.
class FakeModel final : public ObjectImpl<FakeModel, IModel> {
 public:
  struct Started {
    unsigned id;
    float weight;
    bool operator==(const Started& other) const { return id == other.id && weight == other.weight; }
  };

  const String& GetClassName() override { return PermanentClassName(name, "FakeModel"); }
  HRESULT Render() override { return S_OK; }
  HRESULT GetCreationParams(String*, String*) override { return S_OK; }
  HRESULT GetBoundingBox(D3DXVECTOR3*, D3DXVECTOR3*) override { return S_OK; }
  HRESULT AddAnimation(unsigned id, float weight) override {
    started.push_back({id, weight});
    return S_OK;
  }
  bool IsAnimationActive(unsigned) override { return false; }
  HRESULT SetMatrix(D3DXMATRIX) override { return S_OK; }
  HRESULT GetMatrix(D3DXMATRIX*) override { return S_OK; }
  HRESULT GetBuffers(GeometryBuffers*) override { return E_FAIL; }

  std::vector<Started> started;

 private:
  static inline const String* name = nullptr;
};
