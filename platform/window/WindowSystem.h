// The message layer shared by every backend: the class table, the windows,
// the message queue and quit flag, focus, the cursor state and the size-move
// notifications that the platform does not give by itself.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowBackend.h"

class WindowSystem {
 public:
  // How long moves and sizes must be quiet before a size-move ends, and how
  // long after SetWindowPos the platform's echoes of it are ignored.
  static constexpr LONGLONG kQuietNs = 250000000;

  explicit WindowSystem(std::unique_ptr<WindowBackend> backend);
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  WindowBackend& Backend() { return *backend; }

  ATOM RegisterClass(const WNDCLASSEXA* windowClass);
  HWND CreateWindow(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height);
  BOOL DestroyWindow(HWND window);
  RECT FrameInsets(DWORD style);
  BOOL ShowWindow(HWND window, int command);
  HWND GetForegroundWindow() const { return foreground; }
  void SetForegroundWindow(HWND window) { foreground = window; }

  BOOL PeekMessage(MSG* msg, bool remove);
  BOOL GetMessage(MSG* msg);
  LRESULT DispatchMessage(const MSG* msg);
  BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PostQuitMessage(int exitCode);
  LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HCURSOR SetCursor(HCURSOR cursor);
  int ShowCursor(bool show);
  BOOL GetWindowRect(HWND window, RECT* rect);
  BOOL GetClientRect(HWND window, RECT* rect);
  BOOL SetWindowPos(HWND window, int x, int y, int width, int height, UINT flags);

  // A live (not destroyed) window, or NULL.
  WindowRecord* LiveWindow(HWND window);
  // Any window made here, destroyed ones included, or NULL.
  WindowRecord* KnownWindow(HWND window);
  bool InSizeMove() const { return sizeMove; }
  // Replaces the layer's idea of a window's outer rectangle without a
  // message, as a platform change that was not reported would.
  void SetOuterRect(HWND window, const RECT& outer);
  // Called each time a peek finds no message waiting: tests use it to act
  // between the passes of a loop they cannot reach into.
  void SetIdleHook(std::function<void()> hook) { idleHook = std::move(hook); }

 private:
  struct WindowClass {
    WNDPROC proc;
    HCURSOR cursor;
  };

  static HWND Handle(WindowRecord* window) { return reinterpret_cast<HWND>(window); }
  RECT ClientOf(const WindowRecord& window);
  LRESULT Send(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam);
  void Enqueue(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam);
  void Translate(const WindowEvent& event);
  void ExternalGeometry(const WindowEvent& event);
  void ApplyPointer();

  std::unique_ptr<WindowBackend> backend;
  std::map<std::string, WindowClass> classes;
  ATOM nextAtom = 0xC000;
  std::vector<std::unique_ptr<WindowRecord>> windows;
  std::deque<MSG> queue;
  bool quitPending = false;
  int quitCode = 0;
  HWND foreground = nullptr;
  bool sizeMove = false;
  LONGLONG sizeMoveEnd = 0;  // counter time at which the size-move ends
  LONGLONG echoesEnd = 0;    // counter time until which geometry events are echoes
  WindowRecord* sizeMoveWindow = nullptr;
  HCURSOR currentCursor = nullptr;
  int cursorCount = 0;         // ShowCursor's display counter
  bool cursorCleared = false;  // SetCursor(NULL) hides the pointer until a cursor is set
  std::function<void()> idleHook;
};

// The counter time in nanoseconds (QueryPerformanceCounter).
LONGLONG WindowClockNs();

// The window system the Win32 calls run on: the one installed last, else a
// process-wide SDL one made on first use.
WindowSystem& CurrentWindowSystem();
// Makes system the current one and returns the one it replaces (NULL for the
// process-wide default).
WindowSystem* InstallWindowSystem(WindowSystem* system);
