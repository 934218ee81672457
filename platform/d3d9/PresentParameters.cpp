/*
 * Fills the gaps in a caller's present parameters in place, then rejects what the layer cannot
 * make. The defaults go in before the checks, so a size taken from the window must meet the same
 * limits as one the caller gave. A rejected call can leave the structure partly filled in.
 */
#include "platform/d3d9/PresentParameters.h"

#include <SDL.h>

#include <algorithm>

HRESULT CompletePresentParameters(D3DPRESENT_PARAMETERS* parameters, SDL_Window* window) {
  D3DPRESENT_PARAMETERS& p = *parameters;
  if (p.Windowed) {
    int clientWidth = 0;
    int clientHeight = 0;
    SDL_GL_GetDrawableSize(window, &clientWidth, &clientHeight);
    // A minimised window has no area; the back buffer keeps at least one pixel.
    if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(std::max(1, clientWidth));
    if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(std::max(1, clientHeight));
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
  } else if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
    // Full screen takes nothing from the window, so both sides must be given; an unknown format is
    // refused by the format check below.
    return D3DERR_INVALIDCALL;
  }
  if (p.BackBufferFormat != D3DFMT_X8R8G8B8 && p.BackBufferFormat != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
  if (p.BackBufferWidth > kMaxSurfaceSide || p.BackBufferHeight > kMaxSurfaceSide) return D3DERR_INVALIDCALL;
  // Zero becomes 1 before the upper limit is tested, so counts 0 to 3 pass.
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  if (p.BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && p.AutoDepthStencilFormat != D3DFMT_D24S8) return D3DERR_INVALIDCALL;
  if (p.PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT && p.PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
      p.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}
