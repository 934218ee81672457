/*
 * Starts SDL's video, reports the desktop mode and turns an application's request into a
 * D3D9Device. Each public entry point first asks the hooks for an injected fault, does its work
 * only while the result is still S_OK, and logs the final result. CreateDevice checks the
 * arguments and leaves the window and parameter work to MakeDevice. The object is reference
 * counted and deletes itself in Release, while liveCount tracks how many exist.
 */
#include "platform/d3d9/D3D9Object.h"

#include <SDL.h>

#include <new>

#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/PresentParameters.h"
#include "platform/window/WindowHandle.h"

using d3d9hooks::Arg;
using Call = D3D9Call;

unsigned D3D9Object::liveCount = 0;

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
  HRESULT hr = d3d9hooks::TakeFault(Call::Direct3DCreate9);
  IDirect3D9* d3d = hr == S_OK ? D3D9Object::Create() : nullptr;
  // The caller sees only a pointer, so the log records E_FAIL for a null result whatever code the
  // injected fault carried.
  d3d9hooks::LogCall(Call::Direct3DCreate9, {sdkVersion}, d3d != nullptr ? S_OK : E_FAIL);
  return d3d;
}

D3D9Object* D3D9Object::Create() {
  // Once started here, SDL's video (and with it the OpenGL driver) stays loaded for the
  // rest of the process: reloading the driver for every device is slow, and a driver
  // unloaded before exit leaves its own allocations unattributable to leak checkers.
  static bool videoStarted = false;
  // A failed start leaves the flag false, so the next call tries again; after a success SDL is not
  // asked again.
  if (!videoStarted) videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!videoStarted) return nullptr;
  return new (std::nothrow) D3D9Object;
}

D3D9Object::D3D9Object() { ++liveCount; }

D3D9Object::~D3D9Object() { --liveCount; }

ULONG D3D9Object::Release() {
  if (refCount == 0) return 0;
  if (--refCount > 0) return refCount;
  delete this;
  return 0;
}

HRESULT D3D9Object::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  HRESULT hr = d3d9hooks::TakeFault(Call::GetAdapterDisplayMode);
  SDL_DisplayMode desktop;
  // Each check runs only while hr is still S_OK, so the first failure is the one returned, and
  // mode is written only when all have passed.
  if (hr == S_OK && (adapter != D3DADAPTER_DEFAULT || mode == nullptr)) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK && SDL_GetDesktopDisplayMode(0, &desktop) != 0) hr = D3DERR_NOTAVAILABLE;
  if (hr == S_OK) {
    mode->Width = static_cast<UINT>(desktop.w);
    mode->Height = static_cast<UINT>(desktop.h);
    mode->RefreshRate = static_cast<UINT>(desktop.refresh_rate);
    mode->Format = D3DFMT_X8R8G8B8;
  }
  d3d9hooks::LogCall(Call::GetAdapterDisplayMode, {adapter, Arg(mode)}, hr);
  return hr;
}

HRESULT D3D9Object::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** out) {
  // Cleared before the fault check, so the caller holds null after every kind of failure.
  if (out != nullptr) *out = nullptr;
  HRESULT hr = d3d9hooks::TakeFault(Call::CreateDevice);
  if (hr == S_OK) hr = d3d9hooks::CreateDeviceFault(deviceType, behaviorFlags);
  if (hr == S_OK) {
    DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                        D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one of the three flags must be set. Clearing the lowest set bit of a single flag
    // leaves 0, while hardware with mixed, 0xC0 & 0xBF, leaves 0x80 and is refused.
    bool oneProcessing = processing != 0 && (processing & (processing - 1)) == 0;
    if (out == nullptr || presentationParameters == nullptr || adapter != D3DADAPTER_DEFAULT || !oneProcessing ||
        (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF)) {
      hr = D3DERR_INVALIDCALL;
    } else {
      hr = MakeDevice(deviceType, focusWindow, behaviorFlags, presentationParameters, out);
    }
  }
  d3d9hooks::LogCall(Call::CreateDevice,
                     {adapter, deviceType, Arg(focusWindow), behaviorFlags, Arg(presentationParameters), Arg(out)}, hr);
  return hr;
}

// Runs after CreateDevice has checked its pointers, so both presentationParameters and out can be
// dereferenced here. The device's own window takes precedence over the focus window.
HRESULT D3D9Object::MakeDevice(D3DDEVTYPE deviceType, HWND focusWindow, DWORD /*behaviorFlags*/,
                               D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** out) {
  // There is one OpenGL renderer: HAL and REF, and every vertex-processing flag, mean the same.
  HWND deviceWindow =
      presentationParameters->hDeviceWindow != nullptr ? presentationParameters->hDeviceWindow : focusWindow;
  SDL_Window* window = deviceWindow != nullptr ? GetSdlWindow(deviceWindow) : nullptr;
  bool ownsWindow = false;
  if (window == nullptr) {
    // A window without an SDL window behind it (tests' scripted windows): render into a hidden one.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("Direct3D", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) return D3DERR_NOTAVAILABLE;
    ownsWindow = true;
  }
  // Completed in a copy, so the application's structure changes only when the device has been
  // made.
  D3DPRESENT_PARAMETERS parameters = *presentationParameters;
  HRESULT hr = CompletePresentParameters(&parameters, window);
  D3D9Device* device = nullptr;
  if (SUCCEEDED(hr)) {
    // The device gets ownsWindow together with the window. From this call on the hidden window is
    // no longer destroyed here, even if Create fails.
    hr = D3D9Device::Create(this, window, ownsWindow, deviceType, parameters, &device);
  } else if (ownsWindow) {
    SDL_DestroyWindow(window);
  }
  if (FAILED(hr)) return hr;
  *presentationParameters = parameters;
  *out = device;
  return D3D_OK;
}
