// The core manager: the application's window and message pump, the flags
// that say whether the application is active and running, and the registry
// of the graphics and input managers.
#pragma once

#include <functional>

#include "core/ICore.h"
#include "core/ObjectImpl.h"
#include "core/String.h"
#include "platform/window/Win32Window.h"

class TSCore final : public ObjectImpl<TSCore, ICore> {
 public:
  TSCore();

  const String& GetClassName() override;

  HRESULT Init(HINSTANCE instance, const String& title, unsigned width, unsigned height) override;
  HRESULT Update() override;
  bool IsActive() override;
  bool IsRunning() override;
  HRESULT CreateGraphics(IGraphics** out) override;
  HRESULT CreateInput(IInput** out) override;
  HRESULT CreateObject(const String& type, const String& command, IObject** out) override;
  HRESULT SaveWindowRect() override;
  HRESULT RestoreWindowRect() override;
  HRESULT DetachManager(IObject* manager) override;

  // The window class's procedure.
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND GetWindow() const { return window; }
  const RECT& GetSavedWindowRect() const { return savedWindowRect; }

 private:
  friend class ObjectImpl<TSCore, ICore>;
  ~TSCore();

  // A graphics manager is attached and runs full screen.
  bool IsFullScreen();
  LRESULT HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

  static TSCore* current;  // the core made last, for the window procedure
  static bool active;
  static bool running;

  IGraphics* graphics = nullptr;
  IInput* input = nullptr;
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  String windowTitle;
  String windowClassName;
  RECT savedWindowRect = {0, 0, 0, 0};
};

// The manager objects the core makes. Tests hand in fakes here; an empty
// function restores the real CreateGraphicsObject / CreateInputObject.
void SetGraphicsCreator(std::function<IGraphics*()> creator);
void SetInputCreator(std::function<IInput*()> creator);
