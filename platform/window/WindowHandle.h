// What the other platform layers need to know about a window.
#pragma once

#include "platform/base/WinTypes.h"

struct SDL_Window;

// The SDL window behind a window made by CreateWindowExA on the SDL backend,
// also after DestroyWindow (it is hidden until the backend goes away); NULL
// on the scripted backend or for an unknown handle.
SDL_Window* GetSdlWindow(HWND window);

// True when the video driver never reports focus (SDL's offscreen and dummy
// drivers), so a shown window counts as the foreground window.
bool IsForegroundAssumed();
