/*
 * Opens the wanted DirectInput devices for one window and reads their current state on request.
 * Init must succeed first, because it makes the DirectInput object from which UseDevices creates
 * each device; a null device pointer means that device is not in use. UseDevices ends by acquiring
 * what is open, and SetActive acquires or gives up the devices later. The readers recover a lost
 * device themselves by acquiring it again, so callers need not track focus changes. The destructor
 * lets go of the devices, then DirectInput, then the core.
 */
#include "input/TSInput.h"

#include <initializer_list>
#include <new>

#include "core/ICore.h"
#include "core/LogScope.h"
#include "input/InputDevices.h"

namespace {
constexpr char kLogSource[] = "tsinput";

// A foreground device loses its acquisition when the window goes to the background, which is why
// the readers below can acquire again.
constexpr DWORD kSharedForeground = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
constexpr DWORD kExclusiveForeground = DISCL_EXCLUSIVE | DISCL_FOREGROUND;
}  // namespace

IInput* CreateInputObject() {
  TSInput* input = new (std::nothrow) TSInput();
  if (input) input->AddRef();
  return input;
}

const String& TSInput::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "TSInput");
}

HRESULT TSInput::Init(ICore* newCore, HINSTANCE instance, HWND newWindow) {
  LogScope scope(this, "Init()");
  if (scope.CheckResult("Invalid Call/Param", TS_AT, newCore == nullptr ? E_INVALIDARG : S_OK) < 0) {
    return TSE_SUBFUNCTION;
  }
  // Stored before DirectInput is made, so the destructor still detaches from the core and releases
  // it when that creation fails.
  core = newCore;
  window = newWindow;
  void* made = nullptr;
  HRESULT hr = DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &made, nullptr);
  if (scope.CheckResult("DirectInput8Create() failed !", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  directInput = static_cast<IDirectInput8A*>(made);
  return S_OK;
}

// Called by EnumDevices for each attached controller, with the input manager as context. A
// controller that cannot be created is passed over and the next one tried; the first that works
// ends the enumeration.
BOOL TSInput::EnumJoystickCallback(const DIDEVICEINSTANCEA* instance, void* context) {
  auto* input = static_cast<TSInput*>(context);
  if (FAILED(input->directInput->CreateDevice(instance->guidInstance, &input->joystick, nullptr))) {
    input->joystick = nullptr;
    return DIENUM_CONTINUE;
  }
  return DIENUM_STOP;
}

// Takes the pointer by reference so that the member itself becomes null, which lets a later
// UseDevices create the device again.
void TSInput::DropDevice(IDirectInputDevice8A*& device) {
  if (device == nullptr) return;
  device->Release();
  device = nullptr;
}

// The bits name the full set wanted, not an addition: open devices whose bit is absent are
// dropped, and those already open are kept. With keyboard and mouse open, 12 (mouse 4 + joystick
// 8) drops the keyboard, keeps the mouse and looks for a controller; if one is found, *created
// becomes 8, as only new devices are reported.
HRESULT TSInput::UseDevices(unsigned devices, unsigned* created) {
  LogScope scope(this, "UseDevices()");
  unsigned made = 0;
  if ((devices & InputDevices::Keyboard) == 0) DropDevice(keyboard);
  if ((devices & InputDevices::Mouse) == 0) DropDevice(mouse);
  if ((devices & InputDevices::Joystick) == 0) DropDevice(joystick);
  // Every device comes from the DirectInput object that Init made.
  if ((devices & (InputDevices::Keyboard | InputDevices::Mouse | InputDevices::Joystick)) != 0 &&
      scope.CheckResult("Assertion Failed", TS_AT, directInput == nullptr ? E_FAIL : S_OK) < 0) {
    return TSE_SUBFUNCTION;
  }

  if ((devices & InputDevices::Keyboard) != 0 && keyboard == nullptr) {
    HRESULT hr = directInput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr);
    if (scope.CheckResult("IDirectInput8::CreateDevice() failed for the Keyboard !", TS_AT, hr) < 0) {
      keyboard = nullptr;
      return TSE_SUBFUNCTION;
    }
    made = InputDevices::Keyboard;
    if (scope.CheckResult("-", TS_AT, keyboard->SetDataFormat(&c_dfDIKeyboard)) < 0) return TSE_SUBFUNCTION;
    if (scope.CheckResult("-", TS_AT, keyboard->SetCooperativeLevel(window, kSharedForeground)) < 0) {
      return TSE_SUBFUNCTION;
    }
  }

  if ((devices & InputDevices::Mouse) != 0 && mouse == nullptr) {
    HRESULT hr = directInput->CreateDevice(GUID_SysMouse, &mouse, nullptr);
    if (scope.CheckResult("IDirectInput8::CreateDevice() failed for the Mouse !", TS_AT, hr) < 0) {
      mouse = nullptr;
      return TSE_SUBFUNCTION;
    }
    made |= InputDevices::Mouse;
    if (scope.CheckResult("-", TS_AT, mouse->SetDataFormat(&c_dfDIMouse)) < 0) return TSE_SUBFUNCTION;
    if (scope.CheckResult("-", TS_AT, mouse->SetCooperativeLevel(window, kSharedForeground)) < 0) {
      return TSE_SUBFUNCTION;
    }
  }

  if ((devices & InputDevices::Joystick) != 0 && joystick == nullptr) {
    HRESULT hr = directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumJoystickCallback, this, DIEDFL_ATTACHEDONLY);
    if (scope.CheckResult("IDirectInput8::CreateDevice() failed for the Joystick !", TS_AT, hr) < 0) {
      return TSE_SUBFUNCTION;
    }
    // Finding no controller is no error: the enumeration succeeds, the pointer stays null and the
    // joystick bit is missing from the result.
    if (joystick != nullptr) {
      made |= InputDevices::Joystick;
      if (scope.CheckResult("-", TS_AT, joystick->SetDataFormat(&c_dfDIJoystick)) < 0) return TSE_SUBFUNCTION;
      if (scope.CheckResult("-", TS_AT, joystick->SetCooperativeLevel(window, kExclusiveForeground)) < 0) {
        return TSE_SUBFUNCTION;
      }
    }
  }

  // Reached only when every step succeeded; the earlier returns leave the caller's value
  // untouched.
  if (created != nullptr) *created = made;
  return SetActive(true);
}

HRESULT TSInput::SetActive(bool active) {
  for (IDirectInputDevice8A* device : {keyboard, joystick, mouse}) {
    if (device == nullptr) continue;
    if (active) {
      // The result is not checked: acquiring fails while the window is in the background, and the
      // readers try again when state is asked for.
      device->Acquire();
    } else {
      device->Unacquire();
    }
  }
  return S_OK;
}

HRESULT TSInput::GetKeyboardState(BYTE* state) {
  LogScope scope(this, "GetKeyboardState()");
  if (scope.CheckResult("Invalid Call/Param", TS_AT, state == nullptr ? E_INVALIDARG : S_OK) < 0) {
    return TSE_SUBFUNCTION;
  }
  // The application may read a device it did not get every frame: that is
  // no failure worth an entry.
  if (keyboard == nullptr) return E_FAIL;
  if (SUCCEEDED(keyboard->GetDeviceState(sizeof(KeyboardState), state))) return S_OK;
  // The first read fails when the acquisition was lost, so the device is acquired and read once
  // more within the same call.
  HRESULT hr = keyboard->Acquire();
  // Another application has the keyboard, or the window is in the background.
  if (hr == E_ACCESSDENIED) return E_FAIL;
  if (scope.CheckResult("-", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  if (scope.CheckResult("-", TS_AT, keyboard->GetDeviceState(sizeof(KeyboardState), state)) < 0) {
    return TSE_SUBFUNCTION;
  }
  return S_OK;
}

HRESULT TSInput::GetMouseState(DIMOUSESTATE* state) {
  LogScope scope(this, "GetMouseState()");
  if (scope.CheckResult("Invalid Call/Param", TS_AT, state == nullptr ? E_INVALIDARG : S_OK) < 0) {
    return TSE_SUBFUNCTION;
  }
  if (mouse == nullptr) return E_FAIL;
  if (SUCCEEDED(mouse->GetDeviceState(sizeof(DIMOUSESTATE), state))) return S_OK;
  // The same recovery as for the keyboard: acquire once, then read once more.
  if (scope.CheckResult("-", TS_AT, mouse->Acquire()) < 0) return TSE_SUBFUNCTION;
  if (scope.CheckResult("-", TS_AT, mouse->GetDeviceState(sizeof(DIMOUSESTATE), state)) < 0) {
    return TSE_SUBFUNCTION;
  }
  return S_OK;
}

HRESULT TSInput::GetJoystickState(DIJOYSTATE* state) {
  LogScope scope(this, "GetJoystickState()");
  if (scope.CheckResult("Invalid Call/Param", TS_AT, state == nullptr ? E_INVALIDARG : S_OK) < 0) {
    return TSE_SUBFUNCTION;
  }
  if (joystick == nullptr) return E_FAIL;
  // Some controllers deliver new data only when polled, so this comes before the read. A lost
  // acquisition is regained and polled again; an unplugged controller gives S_FALSE with the
  // caller's record unwritten.
  HRESULT hr = joystick->Poll();
  if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
    if (scope.CheckResult("-", TS_AT, joystick->Acquire()) < 0) return TSE_SUBFUNCTION;
    if (scope.CheckResult("-", TS_AT, joystick->Poll()) < 0) return TSE_SUBFUNCTION;
  } else if (hr == DIERR_UNPLUGGED) {
    return S_FALSE;
  } else if (scope.CheckResult("-", TS_AT, hr) < 0) {
    return TSE_SUBFUNCTION;
  }
  if (SUCCEEDED(joystick->GetDeviceState(sizeof(DIJOYSTATE), state))) return S_OK;
  // The record is not valid for this call; the next one reads again.
  if (scope.CheckResult("-", TS_AT, joystick->Acquire()) < 0) return TSE_SUBFUNCTION;
  return S_FALSE;
}

TSInput::~TSInput() {
  LogScope scope(this, "Destructor()");
  if (directInput != nullptr) {
    // The loop goes over the addresses of the members, so DropDevice sets the members to null and
    // not copies of them.
    for (IDirectInputDevice8A** device : {&keyboard, &joystick, &mouse}) {
      if (*device == nullptr) continue;
      (*device)->Unacquire();
      DropDevice(*device);
    }
    DWORD count = directInput->Release();
    if (count > 0) {
      String message("TSInput: DirectInput8 Interface (count = ");
      message.AppendNumber(static_cast<int>(count)).Append(" ) !");
      scope.Log(LogType::Warning, message, TS_AT);
      for (DWORD i = 0; i < count; ++i) directInput->Release();
    } else {
      scope.Log(LogType::Info, "Input Engine correctly shutdown", TS_AT);
    }
    directInput = nullptr;
  }
  // Init stores the core only when it is given one.
  if (core != nullptr) {
    // Detaching comes first, because the core may be gone once its reference is released.
    core->DetachManager(this);
    core->Release();
  }
}
