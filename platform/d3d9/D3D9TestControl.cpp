// The test controls that look into devices and resources.
#include "platform/d3d9/D3D9TestControl.h"

#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9IndexBuffer.h"
#include "platform/d3d9/D3D9Object.h"
#include "platform/d3d9/D3D9Texture.h"
#include "platform/d3d9/D3D9VertexBuffer.h"

namespace {

// An unchecked cast: the device must be one this layer created, and a null pointer is not caught
// by the functions that use it.
D3D9Device* Of(IDirect3DDevice9* device) { return static_cast<D3D9Device*>(device); }

}  // namespace

namespace d3d9test {

DeviceState GetDeviceState(IDirect3DDevice9* device) { return Of(device)->CooperativeState(); }

void SetDeviceState(IDirect3DDevice9* device, DeviceState state) { Of(device)->SetCooperativeState(state, 0, false); }

// Enters the Lost state with the caller's lostChecks and true, where SetDeviceState passes 0 and
// false.
void LoseDevice(IDirect3DDevice9* device, unsigned lostChecks) {
  Of(device)->SetCooperativeState(DeviceState::Lost, lostChecks, true);
}

ULONG GetRefCount(IDirect3D9* d3d) { return static_cast<D3D9Object*>(d3d)->RefCount(); }
ULONG GetRefCount(IDirect3DDevice9* device) { return Of(device)->RefCount(); }
// Buffers and textures report the application's references only. Bindings are counted separately,
// so setting a buffer on the device does not raise this number.
ULONG GetRefCount(IDirect3DVertexBuffer9* buffer) { return static_cast<D3D9VertexBuffer*>(buffer)->PublicCount(); }
ULONG GetRefCount(IDirect3DIndexBuffer9* buffer) { return static_cast<D3D9IndexBuffer*>(buffer)->PublicCount(); }
ULONG GetRefCount(IDirect3DBaseTexture9* texture) { return static_cast<D3D9Texture*>(texture)->PublicCount(); }

// The argument selects what is counted: false for all live resources, true for those in the
// default pool.
unsigned GetLiveResourceCount(IDirect3DDevice9* device) { return Of(device)->LiveResourceCount(false); }
unsigned GetLiveDefaultPoolCount(IDirect3DDevice9* device) { return Of(device)->LiveResourceCount(true); }
unsigned GetResourceRecordCount(IDirect3DDevice9* device) { return Of(device)->ResourceRecordCount(); }
unsigned GetLiveDirect3DCount() { return D3D9Object::LiveCount(); }
unsigned GetLiveDeviceCount() { return D3D9Device::LiveCount(); }

DWORD GetRenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state) {
  // The bound keeps the read inside the table. An out-of-range state gives 0, which a caller can't
  // tell from a stored 0.
  return state < kRenderStateCount ? Of(device)->State().renderStates[state] : 0;
}

DWORD GetTextureStageState(IDirect3DDevice9* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
  // Both indices are checked: with 8 stages and 33 types, stage 7 and type 32 are the last that
  // read the table.
  return stage < kMaxStages && type < kStageStateCount ? Of(device)->State().stageStates[stage][type] : 0;
}

DWORD GetSamplerState(IDirect3DDevice9* device, DWORD sampler, D3DSAMPLERSTATETYPE type) {
  return sampler < kMaxStages && type < kSamplerStateCount ? Of(device)->State().samplerStates[sampler][type] : 0;
}

D3DMATRIX GetTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state) {
  const D3D9StateBlock& block = Of(device)->State();
  if (state == D3DTS_VIEW) return block.view;
  if (state == D3DTS_PROJECTION) return block.projection;
  // Any state other than view or projection gets the world matrix, with no error for an unknown
  // one.
  return block.world;
}

D3DMATERIAL9 GetMaterial(IDirect3DDevice9* device) { return Of(device)->State().material; }

// Returns false and leaves the output untouched for an index that has no entry. A null light is
// allowed and makes this a test for existence; whether the light is on comes from IsLightEnabled.
bool GetLight(IDirect3DDevice9* device, DWORD index, D3DLIGHT9* light) {
  const auto& lights = Of(device)->State().lights;
  auto found = lights.find(index);
  if (found == lights.end()) return false;
  if (light != nullptr) *light = found->second.light;
  return true;
}

bool IsLightEnabled(IDirect3DDevice9* device, DWORD index) {
  const auto& lights = Of(device)->State().lights;
  auto found = lights.find(index);
  // An index without an entry counts as off. find is used because indexing the map would add an
  // entry, which a query must not do.
  return found != lights.end() && found->second.enabled;
}

// Adds no reference, unlike Direct3D's own GetTexture, so the caller must not release the result.
IDirect3DBaseTexture9* GetTexture(IDirect3DDevice9* device, DWORD stage) {
  if (stage >= kMaxStages) return nullptr;
  return static_cast<D3D9Texture*>(Of(device)->State().textures[stage]);
}

IDirect3DVertexBuffer9* GetStreamSource(IDirect3DDevice9* device, UINT stream, UINT* stride) {
  if (stream >= kMaxStreams) return nullptr;
  const D3D9StreamBinding& binding = Of(device)->State().streams[stream];
  // Written even when no buffer is bound, but left untouched when the stream number is out of
  // range. A stream still at its defaults gives a stride of 0 and a null buffer.
  if (stride != nullptr) *stride = binding.stride;
  return static_cast<D3D9VertexBuffer*>(binding.buffer);
}

IDirect3DIndexBuffer9* GetIndices(IDirect3DDevice9* device) {
  // The state block stores the D3D9Resource base, which is not the interface's address. Casting to
  // the full class first lets the compiler adjust the pointer, and a null binding stays null.
  return static_cast<D3D9IndexBuffer*>(Of(device)->State().indices);
}

DWORD GetFVF(IDirect3DDevice9* device) { return Of(device)->State().fvf; }
bool IsInScene(IDirect3DDevice9* device) { return Of(device)->InScene(); }
D3DPRESENT_PARAMETERS GetPresentParameters(IDirect3DDevice9* device) { return Of(device)->PresentParameters(); }
unsigned GetPresentCount(IDirect3DDevice9* device) { return Of(device)->PresentCount(); }
int GetSwapInterval(IDirect3DDevice9* device) { return Of(device)->SwapInterval(); }
uint64_t GetGlCallCount(IDirect3DDevice9* device) { return Of(device)->Renderer().GlCallCount(); }
bool RendersToWindow(IDirect3DDevice9* device) { return Of(device)->Renderer().RendersToWindow(); }

// Leaves an error pending in OpenGL for a later glGetError to find, so tests can prove that the
// error check notices one. The renderer calls must come first, or the error could land in another
// context.
void RaiseGlError(IDirect3DDevice9* device) {
  GlRenderer& renderer = Of(device)->Renderer();
  renderer.DeleteTexture(renderer.CreateTexture());  // leaves the device's context current
  glEnable(GL_TEXTURE_ENV);                          // not a capability: GL_INVALID_ENUM
}

std::vector<D3DCOLOR> ReadColor(IDirect3DDevice9* device, int x, int y, int width, int height) {
  return Of(device)->Renderer().ReadColor(x, y, width, height);
}

D3DCOLOR ReadPixel(IDirect3DDevice9* device, int x, int y) {
  std::vector<D3DCOLOR> pixel = ReadColor(device, x, y, 1, 1);
  // An empty read gives 0, the same value as a transparent black pixel; use ReadColor where the
  // difference matters.
  return pixel.empty() ? 0 : pixel[0];
}

std::vector<float> ReadDepth(IDirect3DDevice9* device, int x, int y, int width, int height) {
  return Of(device)->Renderer().ReadDepth(x, y, width, height);
}

std::vector<BYTE> ReadStencil(IDirect3DDevice9* device, int x, int y, int width, int height) {
  return Of(device)->Renderer().ReadStencil(x, y, width, height);
}

// Asks the renderer about the OpenGL texture itself, so the answer reflects how it is stored
// rather than the format the application requested.
bool IsStoredCompressed(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
  return Of(device)->Renderer().TextureIsCompressed(static_cast<D3D9Texture*>(texture)->GlTexture());
}

std::vector<D3DCOLOR> ReadWindow(IDirect3DDevice9* device, int x, int y, int width, int height) {
  return Of(device)->Renderer().ReadWindow(x, y, width, height);
}

}  // namespace d3d9test
