// What a graphics manager on an offscreen device needs around it: a core to
// detach from and a window of the sample's size.
#pragma once

#include "core/ICore.h"
#include "core/ObjectImpl.h"
#include "graphics/ScreenMode.h"

// The graphics manager needs a core to detach from; nothing else of it is used.
// Deleted by its last Release.
class StubCore final : public ObjectImpl<StubCore, ICore> {
 public:
  const String& GetClassName() override {
    static const String* name = nullptr;
    return PermanentClassName(name, "TSCore");
  }
  HRESULT Init(HINSTANCE, const String&, unsigned, unsigned) override { return S_OK; }
  HRESULT Update() override { return S_OK; }
  bool IsActive() override { return true; }
  bool IsRunning() override { return true; }
  HRESULT CreateGraphics(IGraphics**) override { return E_FAIL; }
  HRESULT CreateInput(IInput**) override { return E_FAIL; }
  HRESULT CreateObject(const String&, const String&, IObject**) override { return E_FAIL; }
  HRESULT SaveWindowRect() override { return S_OK; }
  HRESULT RestoreWindowRect() override { return S_OK; }
  HRESULT DetachManager(IObject*) override { return S_OK; }
};

// The sample's screen mode: windowed 640 x 480, 32-bit colour, 24-bit depth, 8-bit stencil.
constexpr ScreenMode kSampleScreenMode{1, 640, 480, 32, 24, 8};

// A 640 x 480 window of the given style, its class registered on first use,
// on the SDL offscreen driver unless the environment names another.
HWND OpenOffscreenWindow(const char* className, const char* title, DWORD style);
