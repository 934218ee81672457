// The device bits of UseDevices, and the keyboard state record.
#pragma once

#include "platform/base/WinTypes.h"

namespace InputDevices {
constexpr unsigned Keyboard = 2;
constexpr unsigned Mouse = 4;
constexpr unsigned Joystick = 8;
}  // namespace InputDevices

// 256 bytes indexed by DirectInput key code; bit 7 is set while a key is down.
typedef BYTE KeyboardState[256];
