// What a window backend supplies to the common window system: native windows,
// the screen, and the platform's events, already reduced to the few kinds the
// message layer turns into window messages.
#pragma once

#include <string>

#include "platform/window/Win32Window.h"

struct SDL_Window;

// One window made by CreateWindowExA; its HWND is the record's address.
struct WindowRecord {
  std::string className;
  std::string title;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT outer = {0, 0, 0, 0};  // screen coordinates, frame included
  bool visible = false;
  bool destroyed = false;
  SDL_Window* sdlWindow = nullptr;  // SDL backend only
};

enum class WindowEventKind {
  Close,    // the user closes the window
  Quit,     // the application is asked to end (last window closed, SIGINT/SIGTERM)
  Focus,    // flag: keyboard focus gained (true) or lost (false)
  Moved,    // x, y: new client position
  Resized,  // x, y: new client size
  Minimized,
  Maximized,  // x, y: new client size
  Restored,
  Hidden,
  Pointer,  // the mouse pointer entered or moved over the window
  Key,      // flag: down; key: virtual key; repeat
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Close;
  WindowRecord* window = nullptr;  // NULL for Quit
  int x = 0;
  int y = 0;
  bool flag = false;
  WPARAM key = 0;
  bool repeat = false;
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Makes the native window for the record's title, style and client rect.
  virtual bool OpenNative(WindowRecord& window, const RECT& client) = 0;
  virtual void ShowNative(WindowRecord& window, bool show) = 0;
  virtual void PlaceNative(WindowRecord& window, const RECT& client) = 0;
  virtual void SetMinimumClientSize(WindowRecord& window, int width, int height) = 0;
  // Frees the native window; called when the backend goes away.
  virtual void CloseNative(WindowRecord& window) = 0;

  virtual bool GetScreenSize(int* width, int* height) = 0;
  // The thickness of the frame around the client area of a captioned or
  // sizable window: left, top, right, bottom.
  virtual RECT GetFrameInsets() = 0;
  // A shown window counts as the foreground window when the platform never
  // reports focus.
  virtual bool AssumesForeground() = 0;
  virtual void ShowPointer(bool visible) = 0;

  // Takes the next platform event without waiting; false when none.
  virtual bool NextEvent(WindowEvent* event) = 0;
  // Waits until an event may be there, at most timeoutNs (negative: no
  // limit). False when no event can come: the caller gives up.
  virtual bool WaitForEvent(LONGLONG timeoutNs) = 0;
};
