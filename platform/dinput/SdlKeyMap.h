// DirectInput key codes of SDL scancodes: both name physical key positions.
#pragma once

#include "platform/base/WinTypes.h"

// 0 for a scancode without a DirectInput code.
BYTE DikFromScancode(int scancode);
