/*
 * Runs the window layer's native side on SDL: it opens, places and closes windows and turns SDL's
 * events into WindowEvents. Video starts on demand, when a window is opened or the screen or
 * driver is asked about, and until then there are no events to fetch or wait for. A map from SDL
 * window ids to records links each event back to its window. WaitForEvent may take one event out
 * of SDL's queue and park it; NextEvent hands that one on before it polls for more. Each event
 * goes to the hub's listeners first and is then translated or dropped.
 */
#include "platform/window/SdlWindowBackend.h"

#include <algorithm>
#include <cstring>

#include "platform/window/SdlEventHub.h"
#include "platform/window/X11Support.h"

namespace {

// Sets the attribute only when its value cannot be read or is too small. For a minimum of 24, a
// reported 16 is raised to 24 and a reported 32 is left alone.
void RaiseGlAttribute(SDL_GLattr attribute, int atLeast) {
  int value = 0;
  if (SDL_GL_GetAttribute(attribute, &value) != 0 || value < atLeast) SDL_GL_SetAttribute(attribute, atLeast);
}

// Maps by keycode, so the keyboard layout counts, not the key's position. Left and right modifiers
// share one code, and 0 means no mapping, which makes Translate drop the key.
WPARAM VirtualKey(SDL_Keycode key) {
  // Letters run in sequence in both sets: SDLK_c is 2 past SDLK_a and gives 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    default:
      return 0;
  }
}

}  // namespace

// Safe to call repeatedly: after a success it returns at once, after a failure the next call tries
// again.
bool SdlWindowBackend::StartVideo() {
  if (videoStarted) return true;
  // SDL expects this before initialization in a program that does not enter through SDL's own
  // main.
  SDL_SetMainReady();
  // Video stays up for the rest of the process, also after this backend:
  // stopping it would unload the OpenGL driver under the graphics layer.
  // Events still queued from an earlier backend belong to its windows.
  bool alreadyUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  // Whether video was already up has to be asked before this call, since afterwards the answer
  // would always be yes on success.
  videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (videoStarted && alreadyUp) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const char* driver = videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) TolerateDestroyedX11Windows();
  return videoStarted;
}

// On success the map keeps the address of window, so the record must stay in place until
// CloseNative removes it. On failure the record is unchanged.
bool SdlWindowBackend::OpenNative(WindowRecord& window, const RECT& client) {
  if (!StartVideo()) return false;
  // The graphics layer puts an OpenGL 2.1 context on this window; the pixel
  // format (stencil shadows need a stencil buffer) is fixed at creation.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  RaiseGlAttribute(SDL_GL_DEPTH_SIZE, 24);
  RaiseGlAttribute(SDL_GL_STENCIL_SIZE, 8);
  // An empty or inverted rectangle still gives a window of at least 1 x 1, as SDL needs positive
  // sizes. The window starts hidden until ShowNative.
  int width = std::max<LONG>(1, client.right - client.left);
  int height = std::max<LONG>(1, client.bottom - client.top);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  SDL_Window* sdlWindow = SDL_CreateWindow(window.title.c_str(), client.left, client.top, width, height, flags);
  if (sdlWindow == nullptr) {
    // A driver without OpenGL (SDL's dummy driver) still gives a window
    // for everything but rendering.
    sdlWindow = SDL_CreateWindow(window.title.c_str(), client.left, client.top, width, height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  }
  if (sdlWindow == nullptr) return false;
  RegisterX11Window(sdlWindow);
  window.sdlWindow = sdlWindow;
  windowsById[SDL_GetWindowID(sdlWindow)] = &window;
  return true;
}

void SdlWindowBackend::ShowNative(WindowRecord& window, bool show) {
  if (window.sdlWindow == nullptr) return;
  if (show) {
    SDL_ShowWindow(window.sdlWindow);
    SDL_RaiseWindow(window.sdlWindow);
  } else {
    SDL_HideWindow(window.sdlWindow);
  }
}

void SdlWindowBackend::PlaceNative(WindowRecord& window, const RECT& client) {
  if (window.sdlWindow == nullptr) return;
  SDL_SetWindowPosition(window.sdlWindow, client.left, client.top);
  SDL_SetWindowSize(window.sdlWindow, std::max<LONG>(1, client.right - client.left),
                    std::max<LONG>(1, client.bottom - client.top));
}

void SdlWindowBackend::SetMinimumClientSize(WindowRecord& window, int width, int height) {
  if (window.sdlWindow == nullptr) return;
  // SDL rejects a minimum size that is not positive, so 0 becomes 1.
  SDL_SetWindowMinimumSize(window.sdlWindow, std::max(1, width), std::max(1, height));
}

void SdlWindowBackend::CloseNative(WindowRecord& window) {
  if (window.sdlWindow == nullptr) return;
  // The id must be read while the SDL window still exists. Removing the entry first also keeps
  // later events from finding a closed record; clearing the pointer makes a second close do
  // nothing.
  windowsById.erase(SDL_GetWindowID(window.sdlWindow));
  DestroySdlWindow(window.sdlWindow);
  window.sdlWindow = nullptr;
}

bool SdlWindowBackend::GetScreenSize(int* width, int* height) {
  SDL_DisplayMode mode;
  // Display 0 is the one measured. On failure width and height are not written.
  if (!StartVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

// The frame belongs to the window manager, outside what SDL reports: the
// layer's rectangles are the client area, so placing and reading back agree.
RECT SdlWindowBackend::GetFrameInsets() { return RECT{0, 0, 0, 0}; }

bool SdlWindowBackend::AssumesForeground() {
  if (!StartVideo()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  // These two drivers show nothing on a desktop, so no window manager is there to hand out focus.
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void SdlWindowBackend::ShowPointer(bool visible) {
  if (videoStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

WindowRecord* SdlWindowBackend::FindWindow(Uint32 windowId) {
  auto found = windowsById.find(windowId);
  if (found != windowsById.end()) return found->second;
  // Events made without a window (keys while no window has focus) belong
  // to the application's window.
  if (windowId == 0 && !windowsById.empty()) return windowsById.begin()->second;
  return nullptr;
}

// Returns true only when event is complete. After false it may be partly filled, so NextEvent
// resets it before every attempt.
bool SdlWindowBackend::Translate(const SDL_Event& sdlEvent, WindowEvent* event) {
  switch (sdlEvent.type) {
    case SDL_QUIT:
      event->kind = WindowEventKind::Quit;
      return true;
    case SDL_SYSWMEVENT:
      // A window destroyed by another X client takes the close path.
      for (auto& [id, window] : windowsById) {
        if (IsX11WindowDestroyed(sdlEvent, window->sdlWindow)) {
          event->kind = WindowEventKind::Close;
          event->window = window;
          return true;
        }
      }
      return false;
    case SDL_WINDOWEVENT: {
      event->window = FindWindow(sdlEvent.window.windowID);
      if (event->window == nullptr) return false;
      // What these two numbers mean depends on the event: a position for a move, a width and
      // height for a resize.
      event->x = sdlEvent.window.data1;
      event->y = sdlEvent.window.data2;
      switch (sdlEvent.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          event->kind = WindowEventKind::Close;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          event->kind = WindowEventKind::Focus;
          event->flag = sdlEvent.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          return true;
        case SDL_WINDOWEVENT_MOVED:
          event->kind = WindowEventKind::Moved;
          return true;
        case SDL_WINDOWEVENT_RESIZED:  // outside changes only, not SIZE_CHANGED
          event->kind = WindowEventKind::Resized;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          event->kind = WindowEventKind::Minimized;
          return true;
        case SDL_WINDOWEVENT_MAXIMIZED:
          event->kind = WindowEventKind::Maximized;
          // SDL's maximize event carries no size, so it is asked from the window; without an SDL
          // window it stays 0 x 0.
          event->x = 0;
          event->y = 0;
          if (event->window->sdlWindow != nullptr) SDL_GetWindowSize(event->window->sdlWindow, &event->x, &event->y);
          return true;
        case SDL_WINDOWEVENT_RESTORED:
          event->kind = WindowEventKind::Restored;
          return true;
        case SDL_WINDOWEVENT_HIDDEN:
          event->kind = WindowEventKind::Hidden;
          return true;
        case SDL_WINDOWEVENT_ENTER:
          event->kind = WindowEventKind::Pointer;
          return true;
        default:
          return false;
      }
    }
    case SDL_MOUSEMOTION:
      event->window = FindWindow(sdlEvent.motion.windowID);
      event->kind = WindowEventKind::Pointer;
      return event->window != nullptr;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      event->window = FindWindow(sdlEvent.key.windowID);
      event->kind = WindowEventKind::Key;
      event->flag = sdlEvent.type == SDL_KEYDOWN;
      event->key = VirtualKey(sdlEvent.key.keysym.sym);
      event->repeat = sdlEvent.key.repeat != 0;
      // A key without a virtual code is no window event, but the listeners have already seen it.
      return event->window != nullptr && event->key != 0;
    default:
      return false;
  }
}

// Skips events that have no translation and returns false only once the queue is empty or video is
// not started.
bool SdlWindowBackend::NextEvent(WindowEvent* event) {
  if (!videoStarted) return false;
  for (;;) {
    SDL_Event sdlEvent;
    // The parked event left the queue before anything still in it, so it must go first to keep the
    // order. It is cleared before dispatch so that it is delivered once.
    if (waitedEvent) {
      sdlEvent = *waitedEvent;
      waitedEvent.reset();
    } else if (!SDL_PollEvent(&sdlEvent)) {
      return false;
    }
    // Every event is offered to the input layer, whatever the window does
    // with it.
    DispatchSdlEvent(sdlEvent);
    *event = WindowEvent{};
    if (Translate(sdlEvent, event)) return true;
  }
}

// True means the caller should look again, not that an event is there: a passed deadline also
// gives true. A negative timeout waits without limit.
bool SdlWindowBackend::WaitForEvent(LONGLONG timeoutNs) {
  if (!videoStarted) return false;
  // An event is already parked; taking another would overwrite and lose it.
  if (waitedEvent) return true;
  SDL_Event sdlEvent;
  if (timeoutNs < 0) {
    // Without a deadline an error would otherwise spin: give up instead.
    if (SDL_WaitEvent(&sdlEvent) == 0) return false;
  } else {
    // Rounds up so the wait does not end before the deadline: 1,500,000 ns becomes 2 ms, and 0
    // becomes 1 ms through the max below. The cap of 1,000,000 ms keeps the value within int, so a
    // longer wait returns early.
    int milliseconds = static_cast<int>(std::min<LONGLONG>((timeoutNs + 999999) / 1000000, 1000000));
    if (SDL_WaitEventTimeout(&sdlEvent, std::max(1, milliseconds)) == 0) return true;  // the deadline came
  }
  // Kept untranslated and not yet dispatched; NextEvent does both.
  waitedEvent = sdlEvent;
  return true;
}
