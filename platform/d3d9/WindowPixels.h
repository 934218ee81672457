// An X11 window's size and what it shows, read from the X server: the pixels
// a swap put there, which the OpenGL driver's own front buffer need not hold.
#pragma once

#include <vector>

#include "platform/d3d9/Direct3D9.h"

struct SDL_Window;

// The window's size as the X server has it, which its OpenGL framebuffer
// follows. False, leaving the outputs alone, when the window is no X11 window.
bool ReadX11WindowSize(SDL_Window* window, int* width, int* height);

// Rows top row first, as A8R8G8B8 with alpha 1. False when the window is no
// X11 window or the rectangle cannot be read.
bool ReadX11WindowPixels(SDL_Window* window, int x, int y, int width, int height, std::vector<D3DCOLOR>* out);
