// Device lifetime, the lost/reset state machine, scenes, clears, presentation and state.
#include "platform/d3d9/D3D9Device.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/base/DebugOutput.h"
#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/D3D9Object.h"
#include "platform/d3d9/PresentParameters.h"

using d3d9hooks::Arg;
using d3d9hooks::LogCall;
using Call = D3D9Call;
using DeviceState = D3D9DeviceState;

namespace {

uint64_t FloatBits(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

}  // namespace

// Raised by the constructor and lowered at the end of the destructor, so a device whose Create
// fails is counted only until its Release.
unsigned D3D9Device::liveCount = 0;

// The caller gives up an owned window on entry: each failure path destroys it, by hand while no
// device exists and through the destructor afterwards. *out is written only on success.
HRESULT D3D9Device::Create(D3D9Object* d3d, SDL_Window* window, bool ownsWindow, D3DDEVTYPE type,
                           const D3DPRESENT_PARAMETERS& parameters, D3D9Device** out) {
  std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(window);
  if (renderer == nullptr) {
    if (ownsWindow) SDL_DestroyWindow(window);
    return D3DERR_NOTAVAILABLE;
  }
  D3D9Device* device = new (std::nothrow) D3D9Device(d3d, window, ownsWindow, type, std::move(renderer));
  if (device == nullptr) {
    if (ownsWindow) SDL_DestroyWindow(window);
    return E_OUTOFMEMORY;
  }
  // The same path Reset takes. On failure the Release takes the count from 1 to 0, which deletes
  // the device and with it the renderer, an owned window and the reference on d3d.
  HRESULT hr = device->ApplyPresentParameters(parameters);
  if (FAILED(hr)) {
    device->Release();
    return hr;
  }
  *out = device;
  return D3D_OK;
}

// The reference taken on d3d is given back by the destructor, so the D3D9Object outlives its
// devices. The state defaults assume no depth buffer here; ApplyPresentParameters sets them again
// once the parameters are known.
D3D9Device::D3D9Device(D3D9Object* d3d, SDL_Window* window, bool ownsWindow, D3DDEVTYPE type,
                       std::unique_ptr<GlRenderer> renderer)
    : d3d(d3d), window(window), ownsWindow(ownsWindow), type(type), renderer(std::move(renderer)) {
  d3d->AddRef();
  ++liveCount;
  state.SetDefaults(false);
}

// The order matters. Bindings point into the resource records, so they go first; buffers delete
// their OpenGL objects through the renderer, so the records go before it; and the renderer draws
// to the window, so it goes before the window.
D3D9Device::~D3D9Device() {
  DropBindings();
  resources.clear();
  renderer.reset();
  // A borrowed window stays with its owner; only the full-screen mode the device gave it is
  // undone.
  if (ownsWindow) {
    SDL_DestroyWindow(window);
  } else if (fullScreen) {
    SDL_SetWindowFullscreen(window, 0);
  }
  d3d->Release();
  --liveCount;
}

// A count of zero means the destructor is running, and a late AddRef cannot bring the device back.
ULONG D3D9Device::AddRef() { return refCount == 0 ? 0 : ++refCount; }

ULONG D3D9Device::Release() {
  // A Release that arrives while the destructor runs must not delete the device a second time.
  if (refCount == 0) return 0;
  if (--refCount > 0) return refCount;
  delete this;
  return 0;
}

// Shared by Create and Reset, and expects completed parameters. When the back buffer cannot be
// made, presentParameters, swapInterval and state keep their old values, but the window and
// fullScreen have already changed.
HRESULT D3D9Device::ApplyPresentParameters(const D3DPRESENT_PARAMETERS& parameters) {
  bool wantFullScreen = !parameters.Windowed;
  if (!ownsWindow && wantFullScreen) {
    SDL_SetWindowSize(window, static_cast<int>(parameters.BackBufferWidth),
                      static_cast<int>(parameters.BackBufferHeight));
  }
  // Only a borrowed window is switched, and only when the mode differs. The size is set before
  // this because SDL chooses the video mode for real full screen from the window's size.
  if (!ownsWindow && wantFullScreen != fullScreen) {
    SDL_SetWindowFullscreen(window, wantFullScreen ? SDL_WINDOW_FULLSCREEN : 0);
  }
  fullScreen = wantFullScreen;
  if (!renderer->SetBackBuffer(
          parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.EnableAutoDepthStencil != FALSE,
          parameters.BackBufferFormat != D3DFMT_A8R8G8B8, parameters.SwapEffect == D3DSWAPEFFECT_COPY)) {
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  presentParameters = parameters;
  // Every interval other than immediate becomes 1, so a request to wait for two or more refreshes
  // also waits for one.
  swapInterval = parameters.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
  // Done last, so that a failed back buffer leaves the state block alone. The argument tells the
  // defaults whether there is a depth buffer.
  state.SetDefaults(parameters.EnableAutoDepthStencil != FALSE);
  return D3D_OK;
}

// Each pointer is cleared right after its Unbind, since a resource the application has already
// released may be destroyed once nothing binds it. A texture set on two stages is unbound twice,
// matching the Bind made for each stage.
void D3D9Device::DropBindings() {
  for (D3D9Resource*& texture : state.textures) {
    if (texture != nullptr) texture->Unbind();
    texture = nullptr;
  }
  for (D3D9StreamBinding& stream : state.streams) {
    if (stream.buffer != nullptr) stream.buffer->Unbind();
    stream = {nullptr, 0, 0};
  }
  if (state.indices != nullptr) state.indices->Unbind();
  state.indices = nullptr;
}

// Counts resources the application still holds. A record kept only by a binding has a PublicCount
// of zero and is left out, so Reset is not refused for something its own DropBindings will let go.
unsigned D3D9Device::LiveResourceCount(bool defaultPoolOnly) const {
  unsigned count = 0;
  for (const auto& entry : resources) {
    const D3D9Resource& resource = *entry.second;
    if (resource.PublicCount() > 0 && (!defaultPoolOnly || resource.Pool() == D3DPOOL_DEFAULT)) ++count;
  }
  return count;
}

// Remembers the state before writing the text, so that a second report of the same key and index
// ends here.
void D3D9Device::LogIgnored(const IgnoredState& ignored) {
  try {
    // The set compares key addresses, not characters, so a check must hand out the same pointer
    // each time for the same state.
    if (!loggedIgnored.emplace(ignored.key, ignored.index).second) return;
  } catch (const std::bad_alloc&) {
    return;  // not remembered, so it may be logged again: no harm
  }
  // The fixed words and the newline take 30 characters, which the 64 extra bytes cover.
  char entry[sizeof(ignored.text) + 64];
  std::snprintf(entry, sizeof(entry), "Direct3D9: (WARN) : ignored: %s\n", ignored.text);
  OutputDebugStringA(entry);
}

// Walks the whole map, as no running total is kept; LightEnable asks only when a light goes from
// off to on.
size_t D3D9Device::EnabledLightCount() const {
  size_t count = 0;
  for (const auto& entry : state.lights) count += entry.second.enabled ? 1 : 0;
  return count;
}

// Sets the three values together so no old countdown survives a change of state. lostChecks
// matters only for a lost device with countdown set.
void D3D9Device::SetCooperativeState(DeviceState newState, unsigned lostChecks, bool countdown) {
  cooperative = newState;
  lostCountdown = countdown;
  lostChecksLeft = lostChecks;
}

// Zeroed first, so a capability not named below reads as absent. It needs no device, and CheckDraw
// uses it too, so the reported primitive limit is also the enforced one.
D3DCAPS9 D3D9Device::FixedCaps(D3DDEVTYPE type) {
  D3DCAPS9 caps;
  std::memset(&caps, 0, sizeof(caps));
  caps.DeviceType = type;
  caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
  caps.MaxTextureWidth = kMaxSurfaceSide;
  caps.MaxTextureHeight = kMaxSurfaceSide;
  caps.MaxTextureBlendStages = kMaxStages;
  caps.MaxSimultaneousTextures = kMaxStages;
  caps.MaxActiveLights = 8;
  // CheckDraw refuses more than these 1,048,575 primitives. At three vertices each that is
  // 3,145,725 elements, so the 32-bit products in the draw calls cannot overflow.
  caps.MaxPrimitiveCount = 0xFFFFF;
  caps.MaxVertexIndex = 0xFFFFFF;
  caps.MaxStreams = kMaxStreams;
  caps.MaxStreamStride = 255;
  return caps;
}

// Does not go through Gate, so the application can still ask after a failed reset. An injected
// fault is returned as it is and does not advance the countdown.
HRESULT D3D9Device::TestCooperativeLevel() {
  HRESULT hr = d3d9hooks::TakeFault(Call::TestCooperativeLevel);
  if (hr == S_OK) {
    // With lostChecksLeft at 2, two calls answer D3DERR_DEVICELOST while it falls to 0, and the
    // third moves the device to NotReset and answers D3DERR_DEVICENOTRESET. Without a countdown
    // the device stays lost until SetCooperativeState is called.
    if (cooperative == DeviceState::Lost && lostCountdown) {
      if (lostChecksLeft == 0) {
        SetCooperativeState(DeviceState::NotReset, 0, false);
      } else {
        --lostChecksLeft;
      }
    }
    switch (cooperative) {
      case DeviceState::Lost:
        hr = D3DERR_DEVICELOST;
        break;
      case DeviceState::NotReset:
        hr = D3DERR_DEVICENOTRESET;
        break;
      default:
        hr = D3D_OK;
        break;
    }
  }
  LogCall(Call::TestCooperativeLevel, {}, hr);
  return hr;
}

// Takes its fault directly instead of through Gate, which would refuse the one call that can end a
// failed reset. Missing parameters and a lost device are turned away with nothing changed; any
// other failure, an injected one included, ends in the failed-reset state.
HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
  HRESULT hr = d3d9hooks::TakeFault(Call::Reset);
  if (hr == S_OK && parameters == nullptr) {
    hr = D3DERR_INVALIDCALL;
  } else if (hr == S_OK && cooperative == DeviceState::Lost) {
    hr = D3DERR_DEVICELOST;  // not yet resettable; the device stays lost
  } else {
    // Every D3DPOOL_DEFAULT resource must have been released first.
    if (hr == S_OK && LiveResourceCount(true) > 0) hr = D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS completed{};
    if (hr == S_OK) {
      // Completion works on a copy, so the caller's structure changes only when the reset
      // succeeds.
      completed = *parameters;
      hr = CompletePresentParameters(&completed, window);
    }
    if (hr == S_OK) {
      // Comes after the checks, so a reset refused for live resources or bad parameters leaves the
      // bindings in place.
      DropBindings();
      hr = ApplyPresentParameters(completed);
    }
    // A reset that gets this far ends an open scene, whether it succeeds or not.
    inScene = false;
    if (hr == S_OK) {
      *parameters = completed;
      resetFailed = false;
      SetCooperativeState(DeviceState::Operational, 0, false);
    } else {
      // A failed reset leaves a device that only another Reset can bring back.
      resetFailed = true;
      // From here Gate refuses the calls that use it with D3DERR_INVALIDCALL, while
      // TestCooperativeLevel answers D3DERR_DEVICENOTRESET.
      SetCooperativeState(DeviceState::NotReset, 0, false);
    }
  }
  LogCall(Call::Reset, {Arg(parameters)}, hr);
  return hr;
}

// Skips Gate: the capabilities do not depend on device state and can be read even after a failed
// reset.
HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* caps) {
  HRESULT hr = d3d9hooks::TakeFault(Call::GetDeviceCaps);
  if (hr == S_OK && caps == nullptr) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) *caps = FixedCaps(type);
  LogCall(Call::GetDeviceCaps, {Arg(caps)}, hr);
  return hr;
}

// Arguments are checked even while the device is lost; a valid clear then returns D3D_OK and draws
// nothing. No open scene is required.
HRESULT D3D9Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  HRESULT hr = Gate(Call::Clear);
  const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  if (hr == S_OK) {
    // Only whole-target clears: rectangles are not supported.
    if (count != 0 || rects != nullptr || flags == 0 || (flags & ~known) != 0) {
      hr = D3DERR_INVALIDCALL;
    } else if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !presentParameters.EnableAutoDepthStencil) {
      hr = D3DERR_INVALIDCALL;  // there is no depth-stencil buffer to clear
    } else if (cooperative == DeviceState::Operational) {
      renderer->Clear(flags, color, z, stencil);
    }
  }
  LogCall(Call::Clear, {count, Arg(rects), flags, color, FloatBits(z), stencil}, hr);
  return hr;
}

// Scenes do not nest: a second BeginScene fails and leaves the first one open. A lost device still
// accepts the pair, so a frame loop runs on until Present reports the loss.
HRESULT D3D9Device::BeginScene() {
  HRESULT hr = Gate(Call::BeginScene);
  if (hr == S_OK && inScene) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) inScene = true;
  LogCall(Call::BeginScene, {}, hr);
  return hr;
}

HRESULT D3D9Device::EndScene() {
  HRESULT hr = Gate(Call::EndScene);
  if (hr == S_OK && !inScene) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) inScene = false;
  LogCall(Call::EndScene, {}, hr);
  return hr;
}

// Does not use Gate, so after a failed reset it reports the device as lost and not the call as
// invalid.
HRESULT D3D9Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion) {
  HRESULT hr = d3d9hooks::TakeFault(Call::Present);
  // Tested before the arguments, so a lost device is reported as lost even when the call itself is
  // wrong.
  if (hr == S_OK && cooperative != DeviceState::Operational) hr = D3DERR_DEVICELOST;
  // The whole back buffer goes to the device window; no partial or redirected presents.
  if (hr == S_OK && (inScene || sourceRect != nullptr || destRect != nullptr || destWindowOverride != nullptr ||
                     dirtyRegion != nullptr)) {
    hr = D3DERR_INVALIDCALL;
  }
  if (hr == S_OK) {
    renderer->Present(swapInterval);
    ++presentCount;
  }
  LogCall(Call::Present, {Arg(sourceRect), Arg(destRect), Arg(destWindowOverride), Arg(dirtyRegion)}, hr);
  return hr;
}

// The setters share this order: gate, range check, store, note, log. A refused call leaves the
// state block untouched, and a state the renderer ignores is still stored and succeeds.
HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE renderState, DWORD value) {
  HRESULT hr = Gate(Call::SetRenderState);
  if (hr == S_OK && renderState >= kRenderStateCount) hr = D3DERR_INVALIDCALL;
  // Asked only once the state number is known to be in range, so an injected fault for one state
  // never hides a bad argument.
  if (hr == S_OK) hr = d3d9hooks::TakeRenderStateFault(renderState);
  if (hr == S_OK) {
    state.renderStates[renderState] = value;
    NoteIgnored([&](IgnoredState* out) { return IgnoredRenderState(renderState, value, out); });
  }
  LogCall(Call::SetRenderState, {renderState, value}, hr);
  return hr;
}

HRESULT D3D9Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE samplerState, DWORD value) {
  HRESULT hr = Gate(Call::SetSamplerState);
  // Both numbers index the array below, so both must be in range before the store.
  if (hr == S_OK && (sampler >= kMaxStages || samplerState >= kSamplerStateCount)) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) {
    state.samplerStates[sampler][samplerState] = value;
    NoteIgnored([&](IgnoredState* out) { return IgnoredSamplerState(sampler, samplerState, value, out); });
  }
  LogCall(Call::SetSamplerState, {sampler, samplerState, value}, hr);
  return hr;
}

HRESULT D3D9Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE stageState, DWORD value) {
  HRESULT hr = Gate(Call::SetTextureStageState);
  if (hr == S_OK && (stage >= kMaxStages || stageState >= kStageStateCount)) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) {
    state.stageStates[stage][stageState] = value;
    NoteIgnored([&](IgnoredState* out) { return IgnoredTextureStageState(stage, stageState, value, out); });
  }
  LogCall(Call::SetTextureStageState, {stage, stageState, value}, hr);
  return hr;
}

// A target left null marks a transform the device does not keep. Only world, view and projection
// are accepted; others, such as texture transforms, fail.
HRESULT D3D9Device::SetTransform(D3DTRANSFORMSTATETYPE transform, const D3DMATRIX* matrix) {
  HRESULT hr = Gate(Call::SetTransform);
  D3DMATRIX* target = nullptr;
  if (transform == D3DTS_WORLD) target = &state.world;
  if (transform == D3DTS_VIEW) target = &state.view;
  if (transform == D3DTS_PROJECTION) target = &state.projection;
  if (hr == S_OK && (matrix == nullptr || target == nullptr)) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) *target = *matrix;
  LogCall(Call::SetTransform, {transform, Arg(matrix)}, hr);
  return hr;
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* material) {
  HRESULT hr = Gate(Call::SetMaterial);
  if (hr == S_OK && material == nullptr) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) {
    state.material = *material;
    NoteIgnored([&](IgnoredState* out) { return IgnoredMaterial(*material, out); });
  }
  LogCall(Call::SetMaterial, {Arg(material)}, hr);
  return hr;
}

// Lights live in a map, so indices may be sparse and need no upper limit.
HRESULT D3D9Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  HRESULT hr = Gate(Call::SetLight);
  if (hr == S_OK && (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)) {
    hr = D3DERR_INVALIDCALL;
  }
  if (hr == S_OK) {
    auto found = state.lights.find(index);
    if (found != state.lights.end()) {
      // Only the description is replaced; a light that is on stays on. A new entry starts
      // disabled.
      found->second.light = *light;
    } else {
      try {
        state.lights.emplace(index, D3D9LightEntry{*light, false});
      } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
      }
    }
  }
  if (hr == S_OK) NoteIgnored([&](IgnoredState* out) { return IgnoredLight(index, *light, out); });
  LogCall(Call::SetLight, {index, Arg(light)}, hr);
  return hr;
}

HRESULT D3D9Device::LightEnable(DWORD index, BOOL enable) {
  HRESULT hr = Gate(Call::LightEnable);
  auto found = state.lights.find(index);
  if (hr == S_OK && found == state.lights.end()) {
    // Enabling (or disabling) an index that was never set makes Direct3D's default light there.
    try {
      found = state.lights.emplace(index, D3D9LightEntry{DefaultLight(), false}).first;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  if (hr == S_OK) {
    // Only a change from off to on is noted, with the count taken before the change: enabling a
    // ninth light passes 8, and enabling one that is already on passes nothing.
    if (enable && !found->second.enabled) {
      const size_t enabledBefore = EnabledLightCount();
      NoteIgnored([&](IgnoredState* out) { return IgnoredLightEnable(index, enabledBefore, out); });
    }
    found->second.enabled = enable != FALSE;
  }
  LogCall(Call::LightEnable, {index, Arg(enable)}, hr);
  return hr;
}

// Any value is stored, and an unusable layout is refused only when Draw reads it. The parts are
// noted one by one, so each ignored part gets its own log entry.
HRESULT D3D9Device::SetFVF(DWORD fvf) {
  HRESULT hr = Gate(Call::SetFVF);
  if (hr == S_OK) {
    state.fvf = fvf;
    for (unsigned part = 0; part < kFvfParts; ++part) {
      NoteIgnored([&](IgnoredState* out) { return IgnoredFvf(fvf, part, out); });
    }
  }
  LogCall(Call::SetFVF, {fvf}, hr);
  return hr;
}

// NULL, which selects the fixed pipeline, is the only shader accepted.
HRESULT D3D9Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  HRESULT hr = Gate(Call::SetVertexShader);
  if (hr == S_OK && shader != nullptr) hr = D3DERR_INVALIDCALL;  // fixed function only
  LogCall(Call::SetVertexShader, {Arg(shader)}, hr);
  return hr;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  HRESULT hr = Gate(Call::SetPixelShader);
  if (hr == S_OK && shader != nullptr) hr = D3DERR_INVALIDCALL;
  LogCall(Call::SetPixelShader, {Arg(shader)}, hr);
  return hr;
}

// The pass count comes from the test hooks; the current state is not examined.
HRESULT D3D9Device::ValidateDevice(DWORD* numPasses) {
  HRESULT hr = Gate(Call::ValidateDevice);
  if (hr == S_OK && numPasses == nullptr) hr = D3DERR_INVALIDCALL;
  if (hr == S_OK) *numPasses = d3d9hooks::ValidatePasses();
  LogCall(Call::ValidateDevice, {Arg(numPasses)}, hr);
  return hr;
}
