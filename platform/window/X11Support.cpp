/*
 * Keeps the process alive when an X window disappears while SDL still uses it, and recognises the
 * event that reports it. The Xlib functions are looked up at run time in a library that is already
 * loaded; without it, no handler is installed and DestroySdlWindow only destroys.
 */
#include "platform/window/X11Support.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using Sync = int (*)(Display*, Bool);

ErrorHandler previousHandler = nullptr;
Sync sync = nullptr;

int IgnoreBadWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void TolerateDestroyedX11Windows() {
  // Set only once the handler is in, so a call made before Xlib is loaded can be repeated. A
  // second installation would make IgnoreBadWindow its own previousHandler, and any other error
  // would then recurse without end.
  static bool installed = false;
  if (installed) return;
  // SDL loads Xlib itself at run time; the engine does not link it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
  if (setHandler != nullptr) {
    previousHandler = setHandler(IgnoreBadWindow);
    installed = true;
  }
  dlclose(xlib);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool IsX11WindowDestroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || window == nullptr) return false;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  // SDL reads the version from the struct to know its layout, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  return message.msg.x11.event.xdestroywindow.window == info.info.x11.window;
}

void DestroySdlWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // The display has to be fetched while the window exists. XSync then waits until the server has
  // handled the requests, so their errors arrive before this returns.
  Display* display = nullptr;
  if (sync != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    display = info.info.x11.display;
  }
  SDL_DestroyWindow(window);
  if (display != nullptr) sync(display, False);
}
