#include "platform/window/X11Support.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <set>

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using Sync = int (*)(Display*, Bool);

bool installed = false;
ErrorHandler previousHandler = nullptr;
Sync sync = nullptr;

// Never destroyed: the handler may still run while static objects go away at exit.
std::set<XID>& OwnWindows() {
  static auto* windows = new std::set<XID>;
  return *windows;
}

// The X window behind window, with its connection; None when it has none.
Window X11WindowOf(SDL_Window* window, Display** display) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return None;
  if (display != nullptr) *display = info.info.x11.display;
  return info.info.x11.window;
}

// A window of ours that is no drawable any more was destroyed by another
// client; the OpenGL driver presents into it until the close path has run.
int IgnoreDestroyedWindowErrors(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  if (error->error_code == BadDrawable && OwnWindows().count(error->resourceid) != 0) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void TolerateDestroyedX11Windows() {
  if (installed) return;
  // SDL loads Xlib itself at run time; the engine does not link it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
  if (setHandler != nullptr) {
    previousHandler = setHandler(IgnoreDestroyedWindowErrors);
    installed = true;
  }
  dlclose(xlib);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void RegisterX11Window(SDL_Window* window) {
  if (!installed) return;  // only the handler asks
  Window x11Window = X11WindowOf(window, nullptr);
  if (x11Window != None) OwnWindows().insert(x11Window);
}

bool IsX11WindowDestroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || window == nullptr) return false;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) return false;
  Window x11Window = X11WindowOf(window, nullptr);
  return x11Window != None && message.msg.x11.event.xdestroywindow.window == x11Window;
}

void DestroySdlWindow(SDL_Window* window) {
  Display* display = nullptr;
  Window x11Window = X11WindowOf(window, &display);
  SDL_DestroyWindow(window);
  if (x11Window == None) return;
  // Only once the server has answered the requests on it can no more errors
  // about the window come.
  if (sync != nullptr) sync(display, False);
  OwnWindows().erase(x11Window);
}
