// The input manager over DirectInput 8: the system keyboard, the system mouse
// and the first attached game controller, read in immediate mode.
#pragma once

#include "core/ObjectImpl.h"
#include "input/IInput.h"
#include "platform/dinput/DirectInput8.h"

class TSInput final : public ObjectImpl<TSInput, IInput> {
 public:
  TSInput() = default;

  const String& GetClassName() override;
  HRESULT UseDevices(unsigned devices, unsigned* created) override;
  HRESULT GetKeyboardState(BYTE* state) override;
  HRESULT GetMouseState(DIMOUSESTATE* state) override;
  HRESULT GetJoystickState(DIJOYSTATE* state) override;
  HRESULT Init(ICore* core, HINSTANCE instance, HWND window) override;
  HRESULT SetActive(bool active) override;

 private:
  friend class ObjectImpl<TSInput, IInput>;
  ~TSInput();

  static BOOL EnumJoystickCallback(const DIDEVICEINSTANCEA* instance, void* context);
  void DropDevice(IDirectInputDevice8A*& device);

  ICore* core = nullptr;
  HWND window = nullptr;
  IDirectInput8A* directInput = nullptr;
  IDirectInputDevice8A* keyboard = nullptr;
  IDirectInputDevice8A* mouse = nullptr;
  IDirectInputDevice8A* joystick = nullptr;
};
