/*
 * Forwards Win32-style calls to whichever WindowSystem is current at the moment of the call, so a
 * handle made under one system is unknown once another is installed. Windows, queue, focus and
 * cursor state live there, while parameters it does not take are dropped here. Messages go from
 * PeekMessageA or GetMessageA through DispatchMessageA to the window's procedure, which can pass
 * them on to DefWindowProcA.
 */
#include "platform/window/Win32Window.h"

#include "platform/window/WindowHandle.h"
#include "platform/window/WindowSystem.h"

namespace {

// Handles that only have to be distinct and non-NULL.
char moduleToken;
char desktopToken;
char arrowToken;

}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) { return CurrentWindowSystem().RegisterClass(windowClass); }

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND /*parent*/, HMENU /*menu*/, HINSTANCE /*instance*/, void* /*param*/) {
  return CurrentWindowSystem().CreateWindow(exStyle, className, windowName, style, x, y, width, height);
}

BOOL DestroyWindow(HWND window) { return CurrentWindowSystem().DestroyWindow(window); }

// Grows a client rectangle into the outer one that CreateWindowExA takes. With insets 8, 30, 8, 8,
// the rectangle 0, 0, 640, 480 becomes -8, -30, 648, 488; without caption or thick frame bits it
// stays the same.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL /*menu*/, DWORD /*exStyle*/) {
  if (rect == nullptr) return FALSE;
  RECT insets = CurrentWindowSystem().FrameInsets(style);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

int GetSystemMetrics(int index) {
  int width = 0;
  int height = 0;
  // The index is tested first, so an unsupported one gives 0 without asking the backend.
  if ((index != SM_CXSCREEN && index != SM_CYSCREEN) ||
      !CurrentWindowSystem().Backend().GetScreenSize(&width, &height)) {
    return 0;
  }
  return index == SM_CXSCREEN ? width : height;
}

// Compares the name by address: IDC_ARROW is an integer cast to a pointer and must not be read as
// text.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
  // Only the system arrow exists here.
  if (instance != nullptr || name != IDC_ARROW) return nullptr;
  return reinterpret_cast<HCURSOR>(&arrowToken);
}

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(&desktopToken); }

BOOL ShowWindow(HWND window, int command) { return CurrentWindowSystem().ShowWindow(window, command); }

// Paints nothing and sends no message; the result only tells whether the window is live.
BOOL UpdateWindow(HWND window) { return CurrentWindowSystem().LiveWindow(window) != nullptr ? TRUE : FALSE; }

HWND GetForegroundWindow() { return CurrentWindowSystem().GetForegroundWindow(); }

// The engine reads every message of every window: the filters are not kept.
BOOL PeekMessageA(MSG* msg, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/, UINT removeMessage) {
  return CurrentWindowSystem().PeekMessage(msg, (removeMessage & PM_REMOVE) != 0);
}

// A loop that tests only for nonzero would keep running on the -1 result.
BOOL GetMessageA(MSG* msg, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/) {
  return CurrentWindowSystem().GetMessage(msg);
}

// The engine reads no character messages, so there is nothing to add.
BOOL TranslateMessage(const MSG* msg) { return msg != nullptr ? TRUE : FALSE; }

LRESULT DispatchMessageA(const MSG* msg) { return CurrentWindowSystem().DispatchMessage(msg); }

// A null window is accepted and queued, but DispatchMessageA drops such a message.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CurrentWindowSystem().PostMessage(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { CurrentWindowSystem().PostQuitMessage(exitCode); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CurrentWindowSystem().DefWindowProc(window, message, wParam, lParam);
}

HCURSOR SetCursor(HCURSOR cursor) { return CurrentWindowSystem().SetCursor(cursor); }

// Returns the counter, not the visibility: after two hides it takes two shows to get back to 0.
int ShowCursor(BOOL show) { return CurrentWindowSystem().ShowCursor(show != FALSE); }

BOOL GetWindowRect(HWND window, RECT* rect) { return CurrentWindowSystem().GetWindowRect(window, rect); }

BOOL GetClientRect(HWND window, RECT* rect) { return CurrentWindowSystem().GetClientRect(window, rect); }

// A single top-level window has no order to keep: insertAfter is not used.
BOOL SetWindowPos(HWND window, HWND /*insertAfter*/, int x, int y, int width, int height, UINT flags) {
  return CurrentWindowSystem().SetWindowPos(window, x, y, width, height, flags);
}

HINSTANCE GetModuleHandleA(const char* moduleName) {
  return moduleName == nullptr ? reinterpret_cast<HINSTANCE>(&moduleToken) : nullptr;
}

SDL_Window* GetSdlWindow(HWND window) {
  // LiveWindow would miss destroyed windows, whose SDL window must still be found.
  WindowRecord* record = CurrentWindowSystem().KnownWindow(window);
  return record != nullptr ? record->sdlWindow : nullptr;
}

bool IsForegroundAssumed() { return CurrentWindowSystem().Backend().AssumesForeground(); }
