// The graphics manager's creation, device creation and small queries.
#include "graphics/TSGraphics.h"

#include <new>

#include "core/LogScope.h"

namespace {
constexpr char kLogSource[] = "tsgraphics";

constexpr UINT kSdkVersion = 31;
constexpr UINT kStartWidth = 640;
constexpr UINT kStartHeight = 480;
}  // namespace

IGraphics* CreateGraphicsObject() {
  TSGraphics* graphics = new (std::nothrow) TSGraphics();
  if (graphics) graphics->AddRef();
  return graphics;
}

TSGraphics::TSGraphics() {
  for (LightSlot& slot : lights) slot.index = -1;
  // Windowed from the start: a manager whose Init failed stays attached to the
  // core, which asks it whether the window is full screen.
  presentParams.Windowed = TRUE;
}

const String& TSGraphics::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "TSGraphics");
}

HRESULT TSGraphics::Reserved(DWORD /*first*/, DWORD /*second*/) { return E_FAIL; }

bool TSGraphics::IsWindowed() { return presentParams.Windowed != 0; }

// Fills in the mode and the size only; the three bit depths in *out keep what the caller had
// there.
HRESULT TSGraphics::GetScreenMode(ScreenMode* out) {
  out->windowed = presentParams.Windowed != 0 ? 1 : 0;
  out->width = presentParams.BackBufferWidth;
  out->height = presentParams.BackBufferHeight;
  return S_OK;
}

unsigned TSGraphics::GetMaxActiveLights() { return MAXACTIVELIGHTS; }

IDirect3DDevice9* TSGraphics::GetDevice() { return device; }

// Stencil is left out because RenderStencil clears it itself before each light's volumes.
DWORD TSGraphics::TargetClearFlags() const {
  // Clearing a depth-stencil buffer that does not exist is an invalid call.
  return D3DCLEAR_TARGET | (presentParams.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0);
}

// Makes no device: it only prepares the parameters that SetScreenMode later creates one from. The
// core pointer is stored before Direct3D is tried, so it stays set when a later step fails.
HRESULT TSGraphics::Init(ICore* coreManager, HWND window) {
  LogScope scope(this, "Init()");
  if (coreManager == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  core = coreManager;
  // A second Init starts from a new object; a device made from the old one
  // keeps that alive until the device itself goes.
  if (d3d != nullptr) d3d->Release();
  d3d = Direct3DCreate9(kSdkVersion);
  if (d3d == nullptr) return scope.Fail("Direct3DCreate9() failed !", TS_AT, E_FAIL);
  D3DDISPLAYMODE displayMode{};
  HRESULT hr = d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode);
  if (scope.CheckResult("IDirect3DDevice9::GetAdapterDisplayMode() failed !", TS_AT, hr) < 0) return TSE_SUBFUNCTION;

  // Zeroing the record also switches the automatic depth-stencil buffer off, until SetScreenMode
  // asks for one.
  presentParams = D3DPRESENT_PARAMETERS{};
  presentParams.BackBufferWidth = kStartWidth;
  presentParams.BackBufferHeight = kStartHeight;
  // A window shares the desktop, so the back buffer takes the desktop's current format.
  presentParams.BackBufferFormat = displayMode.Format;
  presentParams.BackBufferCount = 1;
  presentParams.MultiSampleType = D3DMULTISAMPLE_NONE;
  presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParams.hDeviceWindow = window;
  presentParams.Windowed = TRUE;
  presentParams.FullScreen_RefreshRateInHz = 0;
  // Present does not wait for the vertical retrace, so the frame rate is not tied to the
  // monitor's.
  presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

  for (LightSlot& slot : lights) {
    slot.index = -1;
    slot.enabled = false;
  }
  return S_OK;
}

// Tries the attempts in order and keeps the first device that is made. When all fail, only the
// last attempt's result is logged and device is NULL, which lets a later SetScreenMode try
// creation again.
HRESULT TSGraphics::CreateDevice(LogScope& scope) {
  struct Attempt {
    D3DDEVTYPE type;
    DWORD flags;
  };
  // The fastest first; the reference rasteriser is the last resort.
  static constexpr Attempt kAttempts[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
  };
  HRESULT hr = E_FAIL;
  // The first attempt asks for a pure device, which does not answer most state queries such as
  // GetRenderState, so code using the device must not depend on reading states back.
  for (const Attempt& attempt : kAttempts) {
    device = nullptr;
    hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, attempt.type, presentParams.hDeviceWindow, attempt.flags, &presentParams,
                           &device);
    if (SUCCEEDED(hr)) {
      if (attempt.type == D3DDEVTYPE_REF) {
        scope.Log(LogType::Warning, "Device Created in Mode REF (=> very SLOW) !!!", TS_AT);
      }
      return S_OK;
    }
  }
  device = nullptr;
  if (scope.CheckResult("IDirect3DDevice9::CreateDevice() failed !", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  return S_OK;
}

// Stores the wanted mode first, then either resets the existing device or creates the first one.
// The new values stay in presentParams even when that fails.
HRESULT TSGraphics::SetScreenMode(const ScreenMode* mode) {
  LogScope scope(this, "SetScreenMode()");
  if (mode == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  presentParams.Windowed = mode->windowed != 0 ? TRUE : FALSE;
  // A windowed request does not bring its size along: asking for a window of 800x600 right after
  // Init leaves 640x480 stored here.
  if (mode->windowed == 0) {
    presentParams.BackBufferWidth = mode->width;
    presentParams.BackBufferHeight = mode->height;
  }
  // Any non-zero depthBits, 16 as well as 24, selects the same format with 24 bits of depth and 8
  // of stencil; with 0 Direct3D ignores the format.
  presentParams.EnableAutoDepthStencil = mode->depthBits != 0 ? TRUE : FALSE;
  presentParams.AutoDepthStencilFormat = D3DFMT_D24S8;

  if (device) {
    // A reset that failed is this call's failure too.
    if (scope.CheckResult("-", TS_AT, UpdateScreenMode()) < 0) return TSE_SUBFUNCTION;
  } else {
    // Without a Direct3D object there is nothing to create a device from, so Init must have
    // succeeded first.
    if (d3d == nullptr) return scope.Fail("Assertion Failed", TS_AT, E_FAIL);
    if (FAILED(CreateDevice(scope))) return TSE_SUBFUNCTION;
    // A new device starts with Direct3D's default states, so the engine's own are set before
    // anything is drawn. If this or a later step fails the device is kept, and the next
    // SetScreenMode takes the reset branch.
    if (scope.CheckResult("-", TS_AT, SetRenderMode()) < 0) return TSE_SUBFUNCTION;
    // Shows one black picture at once, with an empty scene, instead of leaving the window as it
    // was until the first UpdateAndRender.
    HRESULT hr = device->Clear(0, nullptr, TargetClearFlags(), 0, 1.0f, 0);
    if (scope.CheckResult("-", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
    hr = device->BeginScene();
    if (scope.CheckResult("-", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
    device->EndScene();
    hr = device->Present(nullptr, nullptr, nullptr, nullptr);
    if (scope.CheckResult("IDirect3DDevice9::Present() failed !", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  }

  // Read again after a reset as well as after creation, so caps describes the device now in use.
  HRESULT hr = device->GetDeviceCaps(&caps);
  if (scope.CheckResult("IDirect3DDevice9::GetDeviceCaps() failed !", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  String streams("MaxStreams==");
  streams.AppendNumber(unsigned(caps.MaxStreams))
      .Append(" MaxPrimitiveCount==")
      .AppendNumber(unsigned(caps.MaxPrimitiveCount));
  scope.Log(LogType::Info, streams, TS_AT);
  String textures("MaxSimultaneousTextures==");
  textures.AppendNumber(unsigned(caps.MaxSimultaneousTextures))
      .Append(" MaxTextureBlendStages==")
      .AppendNumber(unsigned(caps.MaxTextureBlendStages));
  scope.Log(LogType::Info, textures, TS_AT);
  return S_OK;
}
