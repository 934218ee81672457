// Test-only controls of the SDL window backend: events put into SDL's queue as
// the platform would send them, and what SDL says about a window. The windows
// are ones CreateWindowExA made on the SDL backend. Not part of the Win32
// surface; the engine never includes this header.
#pragma once

#include <functional>
#include <string>

#include "platform/window/Win32Window.h"

namespace windowtest {

enum class PlatformEvent { FocusLost, FocusGained, Minimized, Restored, Close };

// Each push is false when SDL refuses the event (SdlError says why).
bool PushWindowEvent(HWND window, PlatformEvent event);
// A key pressed on the window, by virtual key: VK_ESCAPE, VK_RETURN, VK_SPACE,
// 'A' to 'Z' or '0' to '9'.
bool PushKeyDown(HWND window, WPARAM virtualKey);
// The application is asked to end, as by the window manager.
bool PushQuit();
std::string SdlError();

// Whether SDL shows the window (false also for a window without an SDL one).
bool IsShownBySdl(HWND window);

// Calls `listener` with the virtual key (one of those above, else 0) of every
// key-down event the window layer's pump hands on to the other layers; returns
// an id for RemoveKeyDownListener.
int AddKeyDownListener(std::function<void(WPARAM virtualKey)> listener);
void RemoveKeyDownListener(int id);

// Calls `hook` each time the current window system's message pump finds no
// message waiting: once per pass of a loop that peeks until the queue is
// empty. Events the hook pushes come at the next peek. An empty hook removes it.
void SetIdleHook(std::function<void()> hook);

}  // namespace windowtest
