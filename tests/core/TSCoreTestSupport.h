// Fake graphics and input managers for the core's tests, and a fixture that
// runs a core on the scripted window backend.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/ObjectImpl.h"
#include "core/TSCore.h"
#include "graphics/IGraphics.h"
#include "input/IInput.h"
#include "platform/window/ScriptedWindow.h"
#include "support/LogCapture.h"

// What a fake manager saw; it outlives the manager.
struct ManagerRecord {
  ICore* core = nullptr;
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  int initCalls = 0;
  std::vector<bool> setActive;
  int updateScreenModeCalls = 0;
  bool destroyed = false;
};

class FakeGraphics final : public ObjectImpl<FakeGraphics, IGraphics> {
 public:
  explicit FakeGraphics(ManagerRecord* record) : record(record) { AddRef(); }
  ~FakeGraphics() {
    record->destroyed = true;
    // As the real manager does when it goes away.
    if (record->core != nullptr && detachOnDestroy) {
      record->core->DetachManager(this);
      record->core->Release();
    }
  }

  const String& GetClassName() override {
    static const String* name = nullptr;
    return PermanentClassName(name, "FakeGraphics");
  }
  HRESULT Init(ICore* core, HWND window) override {
    ++record->initCalls;
    record->core = core;
    record->window = window;
    return initResult;
  }
  bool IsWindowed() override { return windowed; }
  HRESULT UpdateScreenMode() override {
    ++record->updateScreenModeCalls;
    return updateScreenModeResult;
  }

  HRESULT Reserved(DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT SetCamera(const D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*) override { return E_NOTIMPL; }
  HRESULT GetCamera(D3DXVECTOR3*, D3DXVECTOR3*, D3DXVECTOR3*) override { return E_NOTIMPL; }
  HRESULT SetScreenMode(const ScreenMode*) override { return E_NOTIMPL; }
  HRESULT GetScreenMode(ScreenMode*) override { return E_NOTIMPL; }
  HRESULT SetLightning(bool, D3DCOLOR) override { return E_NOTIMPL; }
  unsigned GetMaxActiveLights() override { return 0; }
  HRESULT SetLight(unsigned, bool, const D3DLIGHT9*) override { return E_NOTIMPL; }
  HRESULT SetStencilShadow(bool) override { return E_NOTIMPL; }
  HRESULT UpdateAndRender(float) override { return E_NOTIMPL; }
  HRESULT RegisterGeometry(IGeometry*) override { return E_NOTIMPL; }
  HRESULT RemoveGeometry(IGeometry*) override { return E_NOTIMPL; }
  HRESULT CreateVB(DWORD, unsigned, bool, VB**) override { return E_NOTIMPL; }
  HRESULT CreateIB(unsigned, bool, IB**) override { return E_NOTIMPL; }
  HRESULT CreateTexture(const String&, Texture**) override { return E_NOTIMPL; }
  HRESULT DisableTexture(unsigned) override { return E_NOTIMPL; }
  IDirect3DDevice9* GetDevice() override { return nullptr; }
  HRESULT AddGeometry(IGeometry*) override { return E_NOTIMPL; }

  ManagerRecord* record;
  bool windowed = true;
  bool detachOnDestroy = true;
  HRESULT initResult = S_OK;
  HRESULT updateScreenModeResult = S_OK;
};

class FakeInput final : public ObjectImpl<FakeInput, IInput> {
 public:
  explicit FakeInput(ManagerRecord* record) : record(record) { AddRef(); }
  ~FakeInput() {
    record->destroyed = true;
    if (record->core != nullptr) {
      record->core->DetachManager(this);
      record->core->Release();
    }
  }

  const String& GetClassName() override {
    static const String* name = nullptr;
    return PermanentClassName(name, "FakeInput");
  }
  HRESULT Init(ICore* core, HINSTANCE instance, HWND window) override {
    ++record->initCalls;
    record->core = core;
    record->instance = instance;
    record->window = window;
    return initResult;
  }
  HRESULT SetActive(bool active) override {
    record->setActive.push_back(active);
    if (onSetActive) onSetActive();
    return setActiveResult;
  }
  HRESULT UseDevices(unsigned, unsigned*) override { return E_NOTIMPL; }
  HRESULT GetKeyboardState(BYTE*) override { return E_NOTIMPL; }
  HRESULT GetMouseState(DIMOUSESTATE*) override { return E_NOTIMPL; }
  HRESULT GetJoystickState(DIJOYSTATE*) override { return E_NOTIMPL; }

  ManagerRecord* record;
  HRESULT initResult = S_OK;
  HRESULT setActiveResult = S_OK;
  std::function<void()> onSetActive;
};

// Any other engine object, under the class name given.
class FakeObject final : public ObjectImpl<FakeObject, IObject> {
 public:
  explicit FakeObject(const char* name) : name(name) {}
  const String& GetClassName() override { return name; }

 private:
  String name;
};

// A core on the scripted window backend; managers come from the fakes.
class CoreTest : public testing::Test {
 protected:
  void SetUp() override {
    scripted.SetStarvedHandler([] { ADD_FAILURE() << "the core waited for a message that nothing can bring"; });
    InstallFakeCreators();
    ASSERT_EQ(CreateCore(&core), 0);
  }

  void InstallFakeCreators() {
    SetGraphicsCreator([this]() -> IGraphics* {
      graphics = new FakeGraphics(&graphicsRecord);
      graphics->windowed = windowed;
      graphics->initResult = graphicsInitResult;
      return graphics;
    });
    SetInputCreator([this]() -> IInput* {
      input = new FakeInput(&inputRecord);
      input->initResult = inputInitResult;
      return input;
    });
  }

  void TearDown() override {
    ReleaseCore();
    SetGraphicsCreator(nullptr);
    SetInputCreator(nullptr);
  }

  void ReleaseCore() {
    while (core != nullptr && core->Release() != 0) {
    }
    core = nullptr;
  }

  TSCore* Core() { return static_cast<TSCore*>(core); }
  HWND Window() { return Core()->GetWindow(); }

  HRESULT InitCore(unsigned width = 640, unsigned height = 480) {
    return core->Init(nullptr, "Core test", width, height);
  }

  // Attaches both managers, the graphics one windowed or not.
  void AttachManagers(bool windowedGraphics) {
    windowed = windowedGraphics;
    IGraphics* madeGraphics = nullptr;
    IInput* madeInput = nullptr;
    ASSERT_EQ(core->CreateGraphics(&madeGraphics), 0);
    ASSERT_EQ(core->CreateInput(&madeInput), 0);
  }

  // Releases the managers' own references, as an application does.
  void ReleaseManagers() {
    if (graphics != nullptr && !graphicsRecord.destroyed) graphics->Release();
    if (input != nullptr && !inputRecord.destroyed) input->Release();
  }

  // Takes every waiting message out without dispatching it.
  std::vector<MSG> TakeQueue() {
    std::vector<MSG> taken;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) taken.push_back(msg);
    return taken;
  }

  ScriptedWindow scripted;
  LogCapture log;
  ICore* core = nullptr;
  ManagerRecord graphicsRecord;
  ManagerRecord inputRecord;
  FakeGraphics* graphics = nullptr;
  FakeInput* input = nullptr;
  bool windowed = true;
  HRESULT graphicsInitResult = S_OK;
  HRESULT inputInitResult = S_OK;
};
