// A fake input manager for the core's tests, and a fixture that runs a core
// on the scripted window backend with the fake managers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/ObjectImpl.h"
#include "core/TSCore.h"
#include "input/IInput.h"
#include "platform/window/ScriptedWindow.h"
#include "support/FakeGraphics.h"
#include "support/LogCapture.h"

// What the fake input manager saw; it outlives the manager.
struct ManagerRecord {
  ICore* core = nullptr;
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  int initCalls = 0;
  std::vector<bool> setActive;
  bool destroyed = false;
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
      graphics = MakeGraphics();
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

  // A graphics manager that lives until the end of the test, so that what it
  // saw can be read after the core released it.
  FakeGraphics* MakeGraphics() { return graphicsMade.emplace_back(std::make_unique<FakeGraphics>()).get(); }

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
    if (graphics != nullptr && !graphics->destroyed) graphics->Release();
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
  std::vector<std::unique_ptr<FakeGraphics>> graphicsMade;  // every one, until the test ends
  ICore* core = nullptr;
  ManagerRecord inputRecord;
  FakeGraphics* graphics = nullptr;  // the latest one made
  FakeInput* input = nullptr;
  bool windowed = true;
  HRESULT graphicsInitResult = S_OK;
  HRESULT inputInitResult = S_OK;
};
