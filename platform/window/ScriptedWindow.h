// The scripted window backend for tests: while a ScriptedWindow lives, the
// Win32 window calls run on an in-memory platform whose screen, frame,
// focus, clock and events the test sets. A wait for a message that nothing
// can bring never blocks: it counts as starved, and without a starved
// handler the test program stops with a message (a test that expects it
// sets a handler; GetMessageA then gives -1).
#pragma once

#include <functional>

#include "platform/window/WindowBackend.h"

class ScriptedWindowBackend;
class WindowSystem;

class ScriptedWindow {
 public:
  // Screen 1024 x 768, frame insets 3, 22, 3, 3, a shown window takes the
  // focus, and the performance counter is a scripted clock that starts at
  // the real counter's value (the real clock is back after destruction).
  ScriptedWindow();
  ~ScriptedWindow();
  ScriptedWindow(const ScriptedWindow&) = delete;
  ScriptedWindow& operator=(const ScriptedWindow&) = delete;

  void SetScreenSize(int width, int height);
  void SetFrameInsets(const RECT& insets);
  // The next native window fails to open (CreateWindowExA gives NULL).
  void FailNextWindow();
  // Whether ShowWindow makes a window the foreground window.
  void SetFocusOnShow(bool focus);
  void SetForeground(HWND window);

  // The performance counter, in nanoseconds.
  void SetClock(LONGLONG nanoseconds);
  void AdvanceClock(LONGLONG nanoseconds);
  LONGLONG Clock() const;

  // Platform events, taken in order by PeekMessageA/GetMessageA.
  void Push(WindowEventKind kind, HWND window, int x = 0, int y = 0);
  void PushFocus(HWND window, bool gained);
  void PushKey(HWND window, WPARAM virtualKey, bool down);
  int PendingEvents() const;

  // Changes a window's rectangle as an unreported platform change would.
  void SetOuterRect(HWND window, const RECT& outer);
  bool IsVisible(HWND window) const;
  bool IsDestroyed(HWND window) const;
  bool IsPointerVisible() const;
  // The smallest client size the window layer asked for.
  POINT MinimumClientSize(HWND window) const;
  // Whether the layer is between a synthesized WM_ENTERSIZEMOVE and its end.
  bool InSizeMove() const;
  // How long moves and sizes must be quiet before that end comes.
  static LONGLONG SizeMoveQuietNs();

  // Called when a wait would block; it may push events and returns whether
  // it did. Without it, or when it returns false, the wait starves, unless
  // a synthesized size-move is open: then scripted time passes to its end.
  void SetWaitHook(std::function<bool()> hook);
  // Called on every starved wait instead of stopping the program.
  void SetStarvedHandler(std::function<void()> handler);
  int StarvedWaits() const;

 private:
  WindowSystem* system;
  WindowSystem* previous;
  ScriptedWindowBackend* backend;
};
