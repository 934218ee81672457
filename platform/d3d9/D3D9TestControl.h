// Test-only controls of the Direct3D 9 layer: fault injection, the lost-device
// state machine, true reference counts, state observation, a call log and
// read-back of the back buffer. Not part of the Direct3D surface; the engine
// itself never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/D3D9Seams.h"
#include "platform/d3d9/Direct3D9.h"

namespace d3d9test {

// The layer's entry points, as fault-injection targets and call-log tags.
using Call = D3D9Call;

// ---- Fault injection (process-wide, applies to devices made later too) ----
// A fault, pretence, switch, the call log or the OpenGL error check arms the
// layer's seams; once each is back at its default (ResetTestControl, with the
// error check off) they are taken out and the layer is on its shipping path.
bool SeamsArmed();

// The first `skip` calls of `call` pass, the next `times` calls fail with `result`
// (times 0: every later call fails). A failing call changes nothing, except that
// a failed Reset is a failed reset (see below). A failing Direct3DCreate9 returns
// NULL. Setting a fault for a call replaces its previous one.
void FailCall(Call call, HRESULT result, unsigned skip = 0, unsigned times = 1);
// The same, for SetRenderState of one state only (e.g. D3DRS_STENCILENABLE).
void FailRenderState(D3DRENDERSTATETYPE state, HRESULT result, unsigned skip = 0, unsigned times = 1);
// CreateDevice with exactly this device type and these behaviour flags fails
// with `result` until ClearFaults.
void FailCreateDevice(D3DDEVTYPE type, DWORD behaviorFlags, HRESULT result);
// The pass count a successful ValidateDevice reports (1 unless set).
void SetValidatePasses(DWORD passes);
// Devices made from now on see an OpenGL driver of at most this version, and
// without the named extension (e.g. "GL_EXT_texture_compression_s3tc"), as if
// the driver lacked them. The renderer then refuses or works around them.
void LimitGlVersion(int major, int minor);
void HideGlExtension(const std::string& name);
// Back buffers made from now on (CreateDevice, Reset) are framebuffer objects even
// where the window's own framebuffer would do.
void ForceOffscreenBackBuffer(bool force);
// DISCARD locks fill the whole buffer with the byte 0xCD, so that reads of stale
// data show; otherwise a discarded buffer keeps its bytes.
void FillDiscardedBuffers(bool fill);
// Removes every fault, pretence and switch, restores the pass count, and switches the call log off and empties it.
void ResetTestControl();

// ---- Lost-device state machine ----
// Operational: normal. Lost: TestCooperativeLevel and Present give D3DERR_DEVICELOST,
// Reset fails with D3DERR_DEVICELOST, draws and clears do nothing and succeed.
// NotReset: TestCooperativeLevel gives D3DERR_DEVICENOTRESET, Present
// D3DERR_DEVICELOST, Reset is allowed. A failed Reset leaves the device NotReset,
// and until a Reset succeeds the device's state, scene, clear, draw, creation and
// binding calls give D3DERR_INVALIDCALL (Reset, TestCooperativeLevel, GetDeviceCaps,
// Present, AddRef, Release and the locks of existing resources still work).
using DeviceState = D3D9DeviceState;
DeviceState GetDeviceState(IDirect3DDevice9* device);
void SetDeviceState(IDirect3DDevice9* device, DeviceState state);
// Makes the device Lost for `lostChecks` TestCooperativeLevel calls, after which
// it becomes NotReset (lostChecks 0: NotReset at the first check).
void LoseDevice(IDirect3DDevice9* device, unsigned lostChecks);

// ---- Reference counts: the current public counts (bindings are not counted) ----
ULONG GetRefCount(IDirect3D9* d3d);
ULONG GetRefCount(IDirect3DDevice9* device);
ULONG GetRefCount(IDirect3DVertexBuffer9* buffer);
ULONG GetRefCount(IDirect3DIndexBuffer9* buffer);
ULONG GetRefCount(IDirect3DBaseTexture9* texture);
// Resources of the device that the application still holds (all pools / DEFAULT pool only).
unsigned GetLiveResourceCount(IDirect3DDevice9* device);
unsigned GetLiveDefaultPoolCount(IDirect3DDevice9* device);
// Records the device keeps of its resources: the live ones and the released ones still bound.
unsigned GetResourceRecordCount(IDirect3DDevice9* device);
// Direct3D objects and devices alive in the process.
unsigned GetLiveDirect3DCount();
unsigned GetLiveDeviceCount();

// ---- Observation of the device's state (what the next draw would use) ----
DWORD GetRenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state);
DWORD GetTextureStageState(IDirect3DDevice9* device, DWORD stage, D3DTEXTURESTAGESTATETYPE type);
DWORD GetSamplerState(IDirect3DDevice9* device, DWORD sampler, D3DSAMPLERSTATETYPE type);
D3DMATRIX GetTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE state);
D3DMATERIAL9 GetMaterial(IDirect3DDevice9* device);
// False when the index was never set nor enabled.
bool GetLight(IDirect3DDevice9* device, DWORD index, D3DLIGHT9* light);
bool IsLightEnabled(IDirect3DDevice9* device, DWORD index);
IDirect3DBaseTexture9* GetTexture(IDirect3DDevice9* device, DWORD stage);
IDirect3DVertexBuffer9* GetStreamSource(IDirect3DDevice9* device, UINT stream, UINT* stride);
IDirect3DIndexBuffer9* GetIndices(IDirect3DDevice9* device);
DWORD GetFVF(IDirect3DDevice9* device);
bool IsInScene(IDirect3DDevice9* device);
// The present parameters in force (after CreateDevice or the last successful Reset).
D3DPRESENT_PARAMETERS GetPresentParameters(IDirect3DDevice9* device);
// Number of Present calls that reached the window.
unsigned GetPresentCount(IDirect3DDevice9* device);
// The swap interval last given to the window's context (0 for D3DPRESENT_INTERVAL_IMMEDIATE).
int GetSwapInterval(IDirect3DDevice9* device);
// OpenGL calls the device has made since it was created.
uint64_t GetGlCallCount(IDirect3DDevice9* device);
// Whether the back buffer is the window's own framebuffer (else a framebuffer object,
// copied to the window by Present).
bool RendersToWindow(IDirect3DDevice9* device);

// ---- Call log (off unless enabled; process-wide) ----
// args: the call's arguments in order; pointers as their address (0 for NULL),
// Clear's z as its IEEE bit pattern, record arguments (matrices, lights) as their address.
struct CallRecord {
  Call call;
  std::vector<uint64_t> args;
  HRESULT result;
};
void EnableCallLog(bool enable);
const std::vector<CallRecord>& GetCallLog();
void ClearCallLog();

// ---- OpenGL errors (off unless enabled; process-wide) ----
// When enabled, every clear and draw ends by collecting the OpenGL errors the
// driver raised since the last check; off, each check costs one flag test.
void EnableGlErrorCheck(bool enable);
// The collected errors, each as "<where>: <error name>", oldest first; empties the list.
std::vector<std::string> TakeGlErrors();
// Makes one invalid OpenGL call in the device's context, for tests of the check itself.
void RaiseGlError(IDirect3DDevice9* device);

// ---- Back-buffer read-back: rows top row first, x to the right ----
// Rectangles outside the back buffer give an empty vector.
std::vector<D3DCOLOR> ReadColor(IDirect3DDevice9* device, int x, int y, int width, int height);
D3DCOLOR ReadPixel(IDirect3DDevice9* device, int x, int y);
// Depth in Direct3D's range: 0 near, 1 far. Empty without a depth-stencil buffer.
std::vector<float> ReadDepth(IDirect3DDevice9* device, int x, int y, int width, int height);
std::vector<BYTE> ReadStencil(IDirect3DDevice9* device, int x, int y, int width, int height);
// Whether OpenGL keeps the texture's top level compressed (DXT formats on a driver with S3TC).
bool IsStoredCompressed(IDirect3DDevice9* device, IDirect3DTexture9* texture);
// What the device's window shows (its framebuffer's front buffer), in the window's pixels.
std::vector<D3DCOLOR> ReadWindow(IDirect3DDevice9* device, int x, int y, int width, int height);

}  // namespace d3d9test
