// What the SDL backend does differently when SDL runs on X11.
#pragma once

union SDL_Event;
struct SDL_Window;

// Another X client may destroy our window (xdotool windowclose, a window
// manager that goes wrong). Until the close path has run, SDL still makes
// requests on it, and the OpenGL driver still draws and presents into it:
// they fail with BadWindow or, for one of our windows, BadDrawable, which
// Xlib's default handler answers by ending the process. Those errors are
// ignored, every other goes on to the handler that was there. Also has SDL
// report raw X events, so the destruction can be seen.
void TolerateDestroyedX11Windows();

// Counts window among our windows for the handler above, until
// DestroySdlWindow. Nothing when window is no X11 window or the handler is
// not in place.
void RegisterX11Window(SDL_Window* window);

// Whether event says that the X window behind window was destroyed.
bool IsX11WindowDestroyed(const SDL_Event& event, SDL_Window* window);

// SDL_DestroyWindow, with the X requests it makes carried out while the
// handler above is still in place (SDL puts Xlib's own back when video
// stops, and a window already destroyed would then end the process).
void DestroySdlWindow(SDL_Window* window);
