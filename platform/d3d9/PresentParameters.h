// Checking present parameters and filling in what Direct3D fills in.
#pragma once

#include "platform/d3d9/Direct3D9.h"

struct SDL_Window;

// The largest back buffer and texture side this layer makes.
constexpr UINT kMaxSurfaceSide = 8192;

// Windowed zero sizes become the window's client size (at least 1), an unknown
// windowed format the desktop's, a zero back-buffer count 1. D3DERR_INVALIDCALL
// for what this layer cannot make.
HRESULT CompletePresentParameters(D3DPRESENT_PARAMETERS* parameters, SDL_Window* window);
