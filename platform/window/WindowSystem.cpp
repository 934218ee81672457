#include "platform/window/WindowSystem.h"

#include <utility>

#include "platform/base/PerformanceCounter.h"
#include "platform/window/SdlWindowBackend.h"

namespace {

WindowSystem* installedSystem = nullptr;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

LPARAM SizeParam(LONG width, LONG height) { return MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)); }

}  // namespace

LONGLONG WindowClockNs() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart == 0) return 0;
  if (frequency.QuadPart == 1000000000) return count.QuadPart;
  return static_cast<LONGLONG>(static_cast<long double>(count.QuadPart) * 1e9L /
                               static_cast<long double>(frequency.QuadPart));
}

WindowSystem& CurrentWindowSystem() {
  if (installedSystem != nullptr) return *installedSystem;
  // Made once and never destroyed: GL contexts of the graphics layer may
  // still sit on its windows while static objects go away at exit.
  static auto* defaultSystem = new WindowSystem(std::make_unique<SdlWindowBackend>());
  return *defaultSystem;
}

WindowSystem* InstallWindowSystem(WindowSystem* system) { return std::exchange(installedSystem, system); }

WindowSystem::WindowSystem(std::unique_ptr<WindowBackend> windowBackend) : backend(std::move(windowBackend)) {}

WindowSystem::~WindowSystem() {
  for (auto& window : windows) backend->CloseNative(*window);
}

WindowRecord* WindowSystem::KnownWindow(HWND window) {
  for (auto& record : windows) {
    if (Handle(record.get()) == window) return record.get();
  }
  return nullptr;
}

WindowRecord* WindowSystem::LiveWindow(HWND window) {
  WindowRecord* record = KnownWindow(window);
  return record != nullptr && !record->destroyed ? record : nullptr;
}

ATOM WindowSystem::RegisterClass(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpfnWndProc == nullptr ||
      windowClass->lpszClassName == nullptr || windowClass->lpszClassName[0] == '\0') {
    return 0;
  }
  if (!classes.emplace(windowClass->lpszClassName, WindowClass{windowClass->lpfnWndProc, windowClass->hCursor})
           .second) {
    return 0;
  }
  return nextAtom++;
}

RECT WindowSystem::FrameInsets(DWORD style) {
  if ((style & (WS_CAPTION | WS_THICKFRAME)) == 0) return RECT{0, 0, 0, 0};
  return backend->GetFrameInsets();
}

RECT WindowSystem::ClientOf(const WindowRecord& window) {
  RECT insets = FrameInsets(window.style);
  return RECT{window.outer.left + insets.left, window.outer.top + insets.top, window.outer.right - insets.right,
              window.outer.bottom - insets.bottom};
}

HWND WindowSystem::CreateWindow(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                                int width, int height) {
  auto found = classes.find(className != nullptr ? className : "");
  if (found == classes.end()) return nullptr;
  auto owned = std::make_unique<WindowRecord>();
  WindowRecord* window = owned.get();
  window->className = found->first;
  window->title = windowName != nullptr ? windowName : "";
  window->proc = found->second.proc;
  window->style = style;
  window->exStyle = exStyle;
  window->outer = RECT{x, y, x + width, y + height};
  windows.push_back(std::move(owned));

  // The procedure sets the smallest size the user may drag the window to.
  // The window itself is made as asked: the limit is a framed size, and
  // where the platform draws no frame it would grow a small client area.
  MINMAXINFO limits = {};
  Send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));

  if (!backend->OpenNative(*window, ClientOf(*window))) {
    windows.pop_back();
    return nullptr;
  }
  RECT insets = FrameInsets(style);
  if (limits.ptMinTrackSize.x > 0 || limits.ptMinTrackSize.y > 0) {
    backend->SetMinimumClientSize(*window, limits.ptMinTrackSize.x - insets.left - insets.right,
                                  limits.ptMinTrackSize.y - insets.top - insets.bottom);
  }
  if ((style & WS_VISIBLE) != 0) ShowWindow(Handle(window), SW_SHOW);
  return Handle(window);
}

BOOL WindowSystem::DestroyWindow(HWND handle) {
  WindowRecord* window = LiveWindow(handle);
  if (window == nullptr) return FALSE;
  // Marked first, so that a procedure that destroys the window again while
  // it handles WM_DESTROY finds it gone.
  window->destroyed = true;
  backend->ShowNative(*window, false);
  window->visible = false;
  if (foreground == handle) foreground = nullptr;
  if (sizeMoveWindow == window) {
    sizeMove = false;
    sizeMoveWindow = nullptr;
  }
  for (auto it = queue.begin(); it != queue.end();) {
    it = it->hwnd == handle ? queue.erase(it) : it + 1;
  }
  Send(window, WM_DESTROY, 0, 0);
  return TRUE;
}

BOOL WindowSystem::ShowWindow(HWND handle, int command) {
  WindowRecord* window = LiveWindow(handle);
  if (window == nullptr) return FALSE;
  BOOL wasVisible = window->visible ? TRUE : FALSE;
  bool show = command != SW_HIDE;
  backend->ShowNative(*window, show);
  // A window manager may place a window as it maps it: what the platform
  // then reports is no user's drag either.
  if (show && !window->visible) echoesEnd = WindowClockNs() + kQuietNs;
  window->visible = show;
  if (show && backend->AssumesForeground()) foreground = handle;
  if (!show && foreground == handle) foreground = nullptr;
  return wasVisible;
}

void WindowSystem::Enqueue(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
  queue.push_back(
      MSG{Handle(window), message, wParam, lParam, static_cast<DWORD>(WindowClockNs() / 1000000), POINT{0, 0}});
}

LRESULT WindowSystem::Send(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam) {
  return window->proc(Handle(window), message, wParam, lParam);
}

void WindowSystem::Translate(const WindowEvent& event) {
  if (event.kind == WindowEventKind::Quit) {
    // Asked to end: the first window still open takes the close path.
    for (auto& window : windows) {
      if (!window->destroyed) {
        Enqueue(window.get(), WM_CLOSE, 0, 0);
        return;
      }
    }
    return;
  }
  WindowRecord* window = event.window;
  if (window == nullptr || window->destroyed) return;
  HWND handle = Handle(window);
  switch (event.kind) {
    case WindowEventKind::Close:
      Enqueue(window, WM_CLOSE, 0, 0);
      break;
    case WindowEventKind::Focus:
      if (event.flag) {
        foreground = handle;
      } else if (foreground == handle) {
        foreground = nullptr;
      }
      Enqueue(window, WM_ACTIVATEAPP, event.flag ? 1 : 0, 0);
      break;
    case WindowEventKind::Moved:
    case WindowEventKind::Resized:
      ExternalGeometry(event);
      break;
    case WindowEventKind::Minimized:
      Enqueue(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case WindowEventKind::Hidden:
      // Only a hide that the layer did not ask for (ShowWindow and
      // DestroyWindow clear the flag before the platform reports it).
      if (window->visible) Enqueue(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case WindowEventKind::Restored: {
      RECT client = ClientOf(*window);
      Enqueue(window, WM_SIZE, SIZE_RESTORED, SizeParam(Width(client), Height(client)));
      break;
    }
    case WindowEventKind::Maximized: {
      // No modal loop reports the end of a maximise: it is a complete
      // size-move of its own, so the graphics layer follows the new size.
      RECT insets = FrameInsets(window->style);
      if (event.x > 0 && event.y > 0) {
        window->outer.right = window->outer.left + event.x + insets.left + insets.right;
        window->outer.bottom = window->outer.top + event.y + insets.top + insets.bottom;
      }
      if (!sizeMove) Enqueue(window, WM_ENTERSIZEMOVE, 0, 0);
      sizeMove = false;
      sizeMoveWindow = nullptr;
      RECT client = ClientOf(*window);
      Enqueue(window, WM_SIZE, SIZE_MAXIMIZED, SizeParam(Width(client), Height(client)));
      Enqueue(window, WM_EXITSIZEMOVE, 0, 0);
      break;
    }
    case WindowEventKind::Pointer:
      Enqueue(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
              MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(WM_MOUSEMOVE)));
      break;
    case WindowEventKind::Key: {
      LPARAM flags = 1;
      if (!event.flag || event.repeat) flags |= LPARAM{1} << 30;  // the key was down before
      if (!event.flag) flags |= LPARAM{1} << 31;                  // being released
      Enqueue(window, event.flag ? WM_KEYDOWN : WM_KEYUP, event.key, flags);
      break;
    }
    case WindowEventKind::Quit:
      break;
  }
}

// The platform has no modal move/size loop: the first outside move or resize
// opens a size-move and quiet ends it, so the graphics layer resets once per
// drag. Positions the layer placed itself are not a user's size-move.
void WindowSystem::ExternalGeometry(const WindowEvent& event) {
  WindowRecord* window = event.window;
  RECT insets = FrameInsets(window->style);
  RECT outer = window->outer;
  if (event.kind == WindowEventKind::Moved) {
    LONG width = Width(outer);
    LONG height = Height(outer);
    outer.left = event.x - insets.left;
    outer.top = event.y - insets.top;
    outer.right = outer.left + width;
    outer.bottom = outer.top + height;
  } else {
    outer.right = outer.left + event.x + insets.left + insets.right;
    outer.bottom = outer.top + event.y + insets.top + insets.bottom;
  }
  if (SameRect(outer, window->outer)) return;
  LONGLONG now = WindowClockNs();
  if (now < echoesEnd) return;
  window->outer = outer;
  if (!sizeMove) {
    sizeMove = true;
    sizeMoveWindow = window;
    Enqueue(window, WM_ENTERSIZEMOVE, 0, 0);
  }
  sizeMoveEnd = now + kQuietNs;
  if (event.kind == WindowEventKind::Moved) {
    Enqueue(window, WM_MOVE, 0, SizeParam(event.x, event.y));
  } else {
    Enqueue(window, WM_SIZE, SIZE_RESTORED, SizeParam(event.x, event.y));
  }
}

BOOL WindowSystem::PeekMessage(MSG* msg, bool remove) {
  if (msg == nullptr) return FALSE;
  for (;;) {
    // Posted messages go before the next platform event is translated, and
    // platform events are translated one at a time.
    if (!queue.empty()) {
      *msg = queue.front();
      if (remove) queue.pop_front();
      return TRUE;
    }
    WindowEvent event;
    if (backend->NextEvent(&event)) {
      Translate(event);
      continue;
    }
    if (sizeMove && WindowClockNs() >= sizeMoveEnd) {
      sizeMove = false;
      WindowRecord* window = std::exchange(sizeMoveWindow, nullptr);
      if (window != nullptr && !window->destroyed) Enqueue(window, WM_EXITSIZEMOVE, 0, 0);
      continue;
    }
    // WM_QUIT is a thread message: it comes once, when nothing else waits.
    if (quitPending) {
      *msg = MSG{nullptr,    WM_QUIT, static_cast<WPARAM>(quitCode), 0, static_cast<DWORD>(WindowClockNs() / 1000000),
                 POINT{0, 0}};
      if (remove) quitPending = false;
      return TRUE;
    }
    if (idleHook) idleHook();
    return FALSE;
  }
}

BOOL WindowSystem::GetMessage(MSG* msg) {
  if (msg == nullptr) return -1;
  for (;;) {
    if (PeekMessage(msg, true)) return msg->message == WM_QUIT ? 0 : 1;
    LONGLONG timeout = -1;
    if (sizeMove) {
      timeout = sizeMoveEnd - WindowClockNs();
      if (timeout < 0) timeout = 0;
    }
    if (!backend->WaitForEvent(timeout)) {
      *msg = MSG{};
      return -1;
    }
  }
}

LRESULT WindowSystem::DispatchMessage(const MSG* msg) {
  // Thread messages (no window) and WM_QUIT reach no procedure.
  if (msg == nullptr || msg->message == WM_QUIT) return 0;
  WindowRecord* window = LiveWindow(msg->hwnd);
  if (window == nullptr) return 0;
  return Send(window, msg->message, msg->wParam, msg->lParam);
}

BOOL WindowSystem::PostMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  if (handle != nullptr && LiveWindow(handle) == nullptr) return FALSE;
  queue.push_back(MSG{handle, message, wParam, lParam, static_cast<DWORD>(WindowClockNs() / 1000000), POINT{0, 0}});
  return TRUE;
}

void WindowSystem::PostQuitMessage(int exitCode) {
  quitPending = true;
  quitCode = exitCode;
}

LRESULT WindowSystem::DefWindowProc(HWND handle, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_SETCURSOR:
      if (LiveWindow(handle) == nullptr) return FALSE;
      cursorCleared = false;  // the class cursor is shown again
      ApplyPointer();
      return TRUE;
    default:
      return 0;
  }
}

void WindowSystem::ApplyPointer() { backend->ShowPointer(cursorCount >= 0 && !cursorCleared); }

HCURSOR WindowSystem::SetCursor(HCURSOR cursor) {
  HCURSOR previous = std::exchange(currentCursor, cursor);
  cursorCleared = cursor == nullptr;
  ApplyPointer();
  return previous;
}

int WindowSystem::ShowCursor(bool show) {
  cursorCount += show ? 1 : -1;
  ApplyPointer();
  return cursorCount;
}

BOOL WindowSystem::GetWindowRect(HWND handle, RECT* rect) {
  WindowRecord* window = LiveWindow(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  *rect = window->outer;
  return TRUE;
}

BOOL WindowSystem::GetClientRect(HWND handle, RECT* rect) {
  WindowRecord* window = LiveWindow(handle);
  if (window == nullptr || rect == nullptr) return FALSE;
  RECT client = ClientOf(*window);
  *rect = RECT{0, 0, Width(client) > 0 ? Width(client) : 0, Height(client) > 0 ? Height(client) : 0};
  return TRUE;
}

BOOL WindowSystem::SetWindowPos(HWND handle, int x, int y, int width, int height, UINT flags) {
  WindowRecord* window = LiveWindow(handle);
  if (window == nullptr) return FALSE;
  RECT before = ClientOf(*window);
  RECT outer = window->outer;
  if ((flags & SWP_NOMOVE) == 0) {
    outer = RECT{x, y, x + Width(outer), y + Height(outer)};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    outer.right = outer.left + width;
    outer.bottom = outer.top + height;
  }
  window->outer = outer;
  backend->PlaceNative(*window, ClientOf(*window));
  // The platform reports the new geometry later; those reports are this
  // call's echo, not a user's drag.
  echoesEnd = WindowClockNs() + kQuietNs;
  if ((flags & SWP_SHOWWINDOW) != 0 && !window->visible) ShowWindow(handle, SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) != 0 && window->visible) ShowWindow(handle, SW_HIDE);
  RECT after = ClientOf(*window);
  if (Width(after) != Width(before) || Height(after) != Height(before)) {
    Send(window, WM_SIZE, SIZE_RESTORED, SizeParam(Width(after), Height(after)));
  }
  return TRUE;
}

void WindowSystem::SetOuterRect(HWND handle, const RECT& outer) {
  WindowRecord* window = LiveWindow(handle);
  if (window != nullptr) window->outer = outer;
}
