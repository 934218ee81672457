/*
 * Compares a window with the foreground one; null never matches, even when no window is in front.
 */
#include "platform/dinput/ForegroundWindow.h"

#include "platform/window/Win32Window.h"

bool IsForegroundWindow(HWND window) { return window != nullptr && GetForegroundWindow() == window; }
