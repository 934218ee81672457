/*
 * Makes the application's window and runs its message pump. Init must come first, as it creates
 * the window that Update and the rectangle methods work on. Update empties the queue while the
 * application is active and blocks for messages while it is not. The window procedure finds the
 * core through a static pointer, records activation and shutdown in the static flags, and passes
 * changes on to the attached managers. RestoreWindowRect puts back the rectangle that Init
 * computed or SaveWindowRect took last.
 */
#include <ctime>

#include "core/GetTime.h"
#include "core/LogScope.h"
#include "core/TSCore.h"
#include "graphics/IGraphics.h"
#include "input/IInput.h"
#include "platform/window/WindowHandle.h"

namespace {

constexpr char kLogSource[] = "tscore";

// Captioned, sizable, with a minimise box and no maximise box.
constexpr DWORD kWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr unsigned kMinimumWidth = 320;
constexpr unsigned kMinimumHeight = 240;
// Size of the whole window with its frame, as WM_GETMINMAXINFO expects it, whereas Init compares
// the requested client size with the minimums above.
constexpr LONG kMinimumTrackWidth = 328;
constexpr LONG kMinimumTrackHeight = 267;

// What the window procedure posts to itself when the activation changes.
// Only a wake-up for an Update that waits: were it a real WM_ACTIVATEAPP, a
// deactivation and an activation queued together would each find the flag
// changed by the other and flip it back and forth forever.
constexpr UINT kActivationWakeUp = WM_APP + WM_ACTIVATEAPP;

String LocalTime(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return String(text);
}

}  // namespace

HRESULT TSCore::Init(HINSTANCE newInstance, const String& title, unsigned width, unsigned height) {
  LogScope scope(this, "Init()");
  String started("The ");
  started.Append(LocalTime("%m/%d/%y")).Append(" At ").Append(LocalTime("%H:%M:%S"));
  scope.Log(LogType::Info, started, TS_AT);
  GetTime();  // reads the counter frequency at start

  instance = newInstance != nullptr ? newInstance : GetModuleHandleA(nullptr);
  windowTitle = title;
  // One side below its minimum replaces both: 1024 by 200 becomes 640 by 480.
  if (width < kMinimumWidth || height < kMinimumHeight) {
    width = 640;
    height = 480;
  }
  // Signed: a window larger than the screen gets a negative offset.
  long long screenWidth = GetSystemMetrics(SM_CXSCREEN);
  long long screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT rect;
  // On a 1920 by 1080 screen, 640 by 480 gives left 640, top 300, right 1280 and bottom 780.
  rect.left = static_cast<LONG>((screenWidth - static_cast<long long>(width)) / 2);
  rect.top = static_cast<LONG>((screenHeight - static_cast<long long>(height)) / 2);
  rect.right = static_cast<LONG>(rect.left + static_cast<long long>(width));
  rect.bottom = static_cast<LONG>(rect.top + static_cast<long long>(height));
  // Grows the rectangle outwards by the frame, so that the client area gets the requested size.
  AdjustWindowRectEx(&rect, kWindowStyle, FALSE, WS_EX_WINDOWEDGE);
  savedWindowRect = rect;

  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = windowClassName.GetText();
  if (RegisterClassExA(&windowClass) == 0) return scope.Fail("RegisterClassEx()", TS_AT, E_FAIL);

  // CreateWindowExA already sends messages to WindowProc before it returns, while this member is
  // still null; HandleMessage therefore gets the handle as a parameter.
  window =
      CreateWindowExA(WS_EX_WINDOWEDGE, windowClassName.GetText(), windowTitle.GetText(), kWindowStyle,
                      savedWindowRect.left, savedWindowRect.top, savedWindowRect.right - savedWindowRect.left,
                      savedWindowRect.bottom - savedWindowRect.top, GetDesktopWindow(), nullptr, instance, nullptr);
  if (window == nullptr) return scope.Fail("CreateWindowEx()", TS_AT, E_FAIL);
  if (IsForegroundAssumed()) {
    scope.Log(LogType::Info, "The video driver reports no focus: the window counts as the foreground window", TS_AT);
  }
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
  return 0;
}

HRESULT TSCore::Update() {
  LogScope scope(this, "Update()");
  // This check only clears the flag; setting it again is left to the window messages.
  if (GetForegroundWindow() != window) active = false;
  MSG msg;
  for (;;) {
    // Read anew for each message, since dispatching one can change it: after an activation the
    // rest of the queue is drained without blocking, and Update returns.
    if (active) {
      // PeekMessageA delivers WM_QUIT like any other message, so on this path the end of the
      // application shows only in the running flag.
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    } else if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      break;  // the quit message, or no message can come any more
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

bool TSCore::IsFullScreen() { return graphics != nullptr && !graphics->IsWindowed(); }

HRESULT TSCore::SaveWindowRect() {
  // S_FALSE is a success code: nothing is saved, and the rectangle from windowed mode survives
  // full screen.
  if (IsFullScreen()) return S_FALSE;
  RECT rect;
  // A window smaller than 320 by 240, as a minimised one can report, leaves the last usable
  // rectangle in place.
  if (GetWindowRect(window, &rect) && rect.right - rect.left >= static_cast<LONG>(kMinimumWidth) &&
      rect.bottom - rect.top >= static_cast<LONG>(kMinimumHeight)) {
    savedWindowRect = rect;
  }
  return 0;
}

HRESULT TSCore::RestoreWindowRect() {
  if (IsFullScreen()) return S_FALSE;
  SetWindowPos(window, HWND_NOTOPMOST, savedWindowRect.left, savedWindowRect.top,
               savedWindowRect.right - savedWindowRect.left, savedWindowRect.bottom - savedWindowRect.top,
               SWP_SHOWWINDOW);
  return 0;
}

LRESULT TSCore::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a core, before the first or after the current one is destroyed, messages get the
  // default treatment.
  if (current == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return current->HandleMessage(window, message, wParam, lParam);
}

LRESULT TSCore::HandleMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUIT:
      // After WM_CLOSE the default procedure below destroys the window, so WM_DESTROY passes
      // through here too; repeating both steps does no harm.
      running = false;
      PostQuitMessage(0);
      break;
    case WM_SIZE:
      active = wParam != SIZE_MINIMIZED && wParam != SIZE_MAXHIDE;
      if (input != nullptr) input->SetActive(active);
      break;
    case WM_ACTIVATEAPP: {
      bool state = wParam != 0;
      if (state != active) {
        // A sent WM_ACTIVATEAPP is handled inside GetMessageA without making it return. The posted
        // message does make it return, and Update then sees the new flag.
        PostMessageA(handle, kActivationWakeUp, wParam, lParam);
        active = state;
        if (input != nullptr) input->SetActive(state);
      }
      break;
    }
    case WM_SETCURSOR:
      if (IsFullScreen()) {
        SetCursor(nullptr);
        // TRUE ends the cursor handling; going on to the default procedure would bring back the
        // class's arrow.
        return TRUE;
      }
      break;
    case WM_GETMINMAXINFO:
      if (lParam != 0) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinimumTrackWidth, kMinimumTrackHeight};
      }
      break;
    case WM_NCHITTEST:
      // The whole window counts as client area, so no border or caption reacts to the mouse.
      if (IsFullScreen()) return HTCLIENT;
      break;
    case WM_SYSCOMMAND:
      // Full screen has no frame to size or move, no menu and no power
      // saving; the whole wParam is compared.
      if (IsFullScreen() && (wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_MAXIMIZE || wParam == SC_KEYMENU ||
                             wParam == SC_MONITORPOWER)) {
        // Returning here keeps the command from the default procedure, which would carry it out.
        return 1;
      }
      break;
    case WM_ENTERMENULOOP:
      active = false;
      break;
    case WM_EXITMENULOOP:
      active = true;
      break;
    case WM_ENTERSIZEMOVE:
      active = false;
      if (input != nullptr) input->SetActive(false);
      break;
    case WM_EXITSIZEMOVE:
      // The new rectangle is saved before the graphics manager adapts to it. If either manager
      // then reports a failure, running becomes false and the application is to end.
      SaveWindowRect();
      active = true;
      if (graphics != nullptr && graphics->UpdateScreenMode() < 0) running = false;
      if (input != nullptr && input->SetActive(active) < 0) running = false;
      break;
    default:
      break;
  }
  // Cases that break arrive here as well, so their default processing still takes place.
  return DefWindowProcA(handle, message, wParam, lParam);
}
