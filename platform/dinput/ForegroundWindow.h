// Whether a window is the foreground window, for the foreground cooperative
// levels of the SDL backend.
#pragma once

#include "platform/base/WinTypes.h"

bool IsForegroundWindow(HWND window);
