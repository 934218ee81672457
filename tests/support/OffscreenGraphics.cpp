/*
 * Opens a plain window with the default window procedure, registering each class name once per
 * process.
 */
#include "support/OffscreenGraphics.h"

#include <cstdlib>
#include <set>
#include <string>

#include "platform/window/Win32Window.h"

HWND OpenOffscreenWindow(const char* className, const char* title, DWORD style) {
  // The final 0 keeps a driver that the environment already names.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  static std::set<std::string> registered;
  if (registered.count(className) == 0) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = className;
    // Only a successful registration is remembered, so a later call tries a failed one again.
    if (RegisterClassExA(&windowClass) != 0) registered.insert(className);
  }
  return CreateWindowExA(0, className, title, style, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
}
