// The device: Direct3D's rules (arguments, scenes, lost state, reset, reference
// counts) over a CPU-side state block, with the OpenGL work left to GlRenderer.
#pragma once

#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/D3D9IgnoredStates.h"
#include "platform/d3d9/D3D9Resource.h"
#include "platform/d3d9/D3D9StateBlock.h"
#include "platform/d3d9/GlRenderer.h"

class D3D9IndexBuffer;
class D3D9Object;

class D3D9Device final : public IDirect3DDevice9 {
 public:
  // presentParameters are checked and completed by the caller.
  static HRESULT Create(D3D9Object* d3d, SDL_Window* window, bool ownsWindow, D3DDEVTYPE type,
                        const D3DPRESENT_PARAMETERS& presentParameters, D3D9Device** out);

  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
  HRESULT GetDeviceCaps(D3DCAPS9* caps) override;

  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const RGNDATA* dirtyRegion) override;

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;

  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT SetFVF(DWORD fvf) override;
  HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                          UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;

  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** vertexBuffer,
                             HANDLE* sharedHandle) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, HANDLE* sharedHandle) override;

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                               UINT numVertices, UINT startIndex, UINT primitiveCount) override;
  HRESULT ValidateDevice(DWORD* numPasses) override;

  // For the resources and the test controls.
  GlRenderer& Renderer() { return *renderer; }
  const D3D9StateBlock& State() const { return state; }
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return presentParameters; }
  ULONG RefCount() const { return refCount; }
  D3D9DeviceState CooperativeState() const { return cooperative; }
  void SetCooperativeState(D3D9DeviceState newState, unsigned lostChecks, bool countdown);
  unsigned LiveResourceCount(bool defaultPoolOnly) const;
  // Records of resources the device still keeps: live or still bound ones.
  unsigned ResourceRecordCount() const { return static_cast<unsigned>(resources.size()); }
  // Drops the record of a resource that is released and unbound, which destroys it.
  void Forget(D3D9Resource* resource);
  bool InScene() const { return inScene; }
  unsigned PresentCount() const { return presentCount; }
  int SwapInterval() const { return swapInterval; }

  static unsigned LiveCount() { return liveCount; }
  // The fixed capabilities every device reports.
  static D3DCAPS9 FixedCaps(D3DDEVTYPE type);

 private:
  D3D9Device(D3D9Object* d3d, SDL_Window* window, bool ownsWindow, D3DDEVTYPE type,
             std::unique_ptr<GlRenderer> renderer);
  ~D3D9Device();

  HRESULT ApplyPresentParameters(const D3DPRESENT_PARAMETERS& parameters);
  void DropBindings();
  // The resource behind an interface pointer when this device made it, else NULL.
  template <class T, class I>
  T* Owned(I* resource) const;
  // A call's common gate: D3DERR_INVALIDCALL while a failed reset is outstanding, or an injected fault.
  HRESULT Gate(D3D9Call call) const { return resetFailed ? D3DERR_INVALIDCALL : d3d9hooks::TakeFault(call); }
  struct IndexedDraw {
    D3D9IndexBuffer* buffer;
    INT baseVertexIndex;
    UINT startIndex;
  };
  // Vertices [startVertex, startVertex + vertexCount) from vertex 0 of the draw (the base
  // vertex's, unless it lies before the stream's start and the indices are rebased).
  HRESULT Draw(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount, const IndexedDraw* indexed, UINT startVertex,
               UINT vertexCount);
  HRESULT CheckDraw(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount) const;
  // D3DERR_INVALIDCALL, said on the debugger output, while stream 0's vertex buffer or
  // the index buffer is locked: their contents and index ranges settle only at Unlock.
  HRESULT CheckBuffersUnlocked(const char* callName) const;
  // Records a new resource under the address of the interface handed out, and gives it its
  // device reference; E_OUTOFMEMORY, with the resource destroyed, when no record can be made.
  HRESULT Adopt(std::unique_ptr<D3D9Resource> resource, const void* interfaceAddress);
  // Logs, once per state for this device, a state the renderer does not draw.
  // `check` is one of the Ignored* checks bound to the call's arguments; it is
  // asked again for the text only when the state is logged, so a state set
  // every frame costs one lookup, not a formatted text each time.
  template <class Check>
  void NoteIgnored(const Check& check) {
    IgnoredState ignored;
    ignored.describe = false;
    if (!check(&ignored) || loggedIgnored.count({ignored.key, ignored.index}) != 0) return;
    ignored.describe = true;
    check(&ignored);
    LogIgnored(ignored);
  }
  void LogIgnored(const IgnoredState& ignored);
  size_t EnabledLightCount() const;

  ULONG refCount = 1;
  D3D9Object* d3d;
  SDL_Window* window;
  bool ownsWindow;
  D3DDEVTYPE type;
  std::unique_ptr<GlRenderer> renderer;
  D3DPRESENT_PARAMETERS presentParameters{};
  D3D9StateBlock state;
  bool inScene = false;
  bool resetFailed = false;
  D3D9DeviceState cooperative = D3D9DeviceState::Operational;
  bool lostCountdown = false;
  unsigned lostChecksLeft = 0;
  unsigned presentCount = 0;
  int swapInterval = 0;
  bool fullScreen = false;
  // The resources the application holds or the device binds, by the address of the
  // interface handed out: only addresses found here are taken for this device's objects.
  std::unordered_map<const void*, std::unique_ptr<D3D9Resource>> resources;
  std::set<std::pair<const char*, DWORD>> loggedIgnored;
  std::vector<uint32_t> indexScratch;
  static unsigned liveCount;
};
