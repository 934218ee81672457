// The input manager: keyboard, mouse and first game controller.
#pragma once

#include "core/IObject.h"

class ICore;
struct DIMOUSESTATE;
struct DIJOYSTATE;

class IInput : public IObject {
 public:
  virtual HRESULT UseDevices(unsigned devices, unsigned* created) = 0;
  virtual HRESULT GetKeyboardState(BYTE* state) = 0;
  virtual HRESULT GetMouseState(DIMOUSESTATE* state) = 0;
  virtual HRESULT GetJoystickState(DIJOYSTATE* state) = 0;
  virtual HRESULT Init(ICore* core, HINSTANCE instance, HWND window) = 0;
  virtual HRESULT SetActive(bool active) = 0;

 protected:
  ~IInput() = default;
};

// Makes an input manager with one reference, or NULL; only the core calls it.
IInput* CreateInputObject();
