// The Direct3D 9 surface the engine draws through, implemented over OpenGL 2.1.
// Values are Direct3D's own, so states and flags read the same as on Windows.
#pragma once

#include "platform/d3d9/D3D9Types.h"

// ---------------------------------------------------------------------------
// Constants and enumerations
// ---------------------------------------------------------------------------

constexpr UINT D3D_SDK_VERSION = 32;  // any version is accepted
constexpr UINT D3DADAPTER_DEFAULT = 0;

// The names list channels from the highest bits down, the reverse of their byte order in
// little-endian memory.
enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_D24S8 = 75,
  // Two bytes per index, so a 16-bit index reaches at most 65535; INDEX32 takes four bytes.
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
  D3DFMT_DXT1 = 0x31545844u,  // 'D','X','T','1' as a little-endian four-character code
  D3DFMT_DXT3 = 0x33545844u,
  D3DFMT_DXT5 = 0x35545844u,
};

enum D3DDEVTYPE : uint32_t {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
};

// Bits for CreateDevice's behaviorFlags. In Direct3D one of software, hardware and mixed is chosen
// to say where vertices are processed, and PUREDEVICE may be added to hardware.
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

enum D3DMULTISAMPLE_TYPE : uint32_t {
  D3DMULTISAMPLE_NONE = 0,
};

enum D3DSWAPEFFECT : uint32_t {
  // After a Present with DISCARD the back buffer's content is undefined in Direct3D, so each frame
  // has to cover or clear all of it.
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3,
};

constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x00000000u;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x00000001u;
// A flag in the top bit, not a count of retraces; it does not fit a signed 32-bit integer, so keep
// these values in a UINT.
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// In Direct3D, DEFAULT resources must be released before a Reset can succeed, while MANAGED and
// SYSTEMMEM ones live through it.
enum D3DPOOL : uint32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
};

constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008u;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200u;

// The caller promises to rewrite what it needs, as the old contents may be gone after the lock.
constexpr DWORD D3DLOCK_DISCARD = 0x00002000u;

// Bits for Clear's flags, joined with |; 0x7 clears all three. The color, z and stencil arguments
// matter only where their bit is set.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

enum D3DRESOURCETYPE : uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Flexible vertex format bits.
constexpr DWORD D3DFVF_RESERVED0 = 0x001;
// The position kind is one value under this mask, not a set of flags, so mask and compare. XYZB1
// (0x006) holds the bits of both XYZ (0x002) and XYZRHW (0x004), and a plain bit test for either
// would match it.
constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
constexpr DWORD D3DFVF_XYZ = 0x002;
// Position already in screen space, with the reciprocal of w as a fourth float; such vertices skip
// the transforms and lighting.
constexpr DWORD D3DFVF_XYZRHW = 0x004;
// XYZB1 to XYZB5 add one to five blend values after x, y, z, so an XYZB2 position takes 5 floats,
// or 20 bytes.
constexpr DWORD D3DFVF_XYZB1 = 0x006;
constexpr DWORD D3DFVF_XYZB2 = 0x008;
constexpr DWORD D3DFVF_XYZB3 = 0x00A;
constexpr DWORD D3DFVF_XYZB4 = 0x00C;
constexpr DWORD D3DFVF_XYZB5 = 0x00E;
// Shares bit 0x002 with XYZ; only bit 0x4000 tells them apart, which is why the position mask
// includes it.
constexpr DWORD D3DFVF_XYZW = 0x4002;
// The parts chosen by these bits follow the position in a fixed order: normal, point size,
// diffuse, specular, texture coordinates. XYZ | NORMAL | TEX1 is 0x112 and, with two floats per
// coordinate set, takes 12 + 12 + 8 = 32 bytes.
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// Bits 8 to 11 hold the number of coordinate sets: (0x112 & 0xF00) >> 8 is 1. The TEXn values are
// counts and must not be joined: TEX1 | TEX2 is 0x300, the same as TEX3.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEX3 = 0x300;
constexpr DWORD D3DFVF_TEX4 = 0x400;
constexpr DWORD D3DFVF_TEX5 = 0x500;
constexpr DWORD D3DFVF_TEX6 = 0x600;
constexpr DWORD D3DFVF_TEX7 = 0x700;
constexpr DWORD D3DFVF_TEX8 = 0x800;

// Draw calls count primitives, not vertices: 10 lines read 20 vertices or indices, 10 triangles
// read 30.
enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_LINELIST = 2,
  D3DPT_TRIANGLELIST = 4,
};

// A vertex goes through world, view and projection in that order. The values are sparse: an array
// indexed by them directly would need 257 entries for three matrices.
enum D3DTRANSFORMSTATETYPE : uint32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_WORLD = 256,
};

// SetRenderState takes each value as a DWORD, whatever it means: a boolean, one of the
// enumerations below, a bit mask, a number or a colour.
enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_STENCILENABLE = 52,
  // FAIL applies when the stencil test fails, ZFAIL when it passes but the depth test fails, and
  // PASS when both pass.
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  // The reference stands on the left of the test: (ref & mask) is compared with (stored & mask),
  // so LESS passes when the reference is below the stored value. STENCILWRITEMASK instead limits
  // which bits an operation may change.
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_COLORWRITEENABLE = 168,
};

enum D3DZBUFFERTYPE : uint32_t {
  D3DZB_FALSE = 0,
  D3DZB_TRUE = 1,
};

enum D3DFILLMODE : uint32_t {
  D3DFILL_POINT = 1,
  D3DFILL_WIREFRAME = 2,
  D3DFILL_SOLID = 3,
};

// The result is source * SRCBLEND + target * DESTBLEND. With SRCALPHA and INVSRCALPHA, an alpha of
// 0.25 takes a quarter of the source and three quarters of the target.
enum D3DBLEND : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};

// Names the winding that is dropped, not the one that is kept: CCW removes triangles whose
// vertices run counter-clockwise on screen.
enum D3DCULL : uint32_t {
  D3DCULL_NONE = 1,
  D3DCULL_CW = 2,
  D3DCULL_CCW = 3,
};

// For depth, the new value is on the left and the stored one on the right. The order is that of
// OpenGL's GL_NEVER to GL_ALWAYS.
enum D3DCMPFUNC : uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DSTENCILOP : uint32_t {
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  // The SAT forms stop at 255 and 0. OpenGL's names run the other way: its GL_INCR clamps, and
  // GL_INCR_WRAP is the one that matches D3DSTENCILOP_INCR.
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,  // wraps 255 -> 0
  D3DSTENCILOP_DECR = 8,  // wraps 0 -> 255
};

// All four together are 0xF; a mask of 0 leaves colour untouched while depth and stencil can still
// be written.
constexpr DWORD D3DCOLORWRITEENABLE_RED = 0x1;
constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 0x8;

// Colour and alpha are combined separately, each by its own operation on its own two arguments.
enum D3DTEXTURESTAGESTATETYPE : uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
};

enum D3DTEXTUREOP : uint32_t {
  // As a stage's COLOROP this ends the chain: that stage and the later ones have no effect.
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
};

// Texture-stage arguments.
constexpr DWORD D3DTA_SELECTMASK = 0x0000000F;
// Zero, so it cannot be tested as a bit; apply D3DTA_SELECTMASK and compare.
constexpr DWORD D3DTA_DIFFUSE = 0x00000000;
// The previous stage's result; in stage 0, the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x00000001;
constexpr DWORD D3DTA_TEXTURE = 0x00000002;

enum D3DSAMPLERSTATETYPE : uint32_t {
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  // NONE here samples the top level only. OpenGL joins this and MINFILTER in one
  // GL_TEXTURE_MIN_FILTER value, so a change to either needs both.
  D3DSAMP_MIPFILTER = 7,
};

enum D3DTEXTUREFILTERTYPE : uint32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
};

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

struct D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;   // 0 in windowed mode: the window's client width (written back)
  UINT BackBufferHeight;  // 0 in windowed mode: the window's client height (written back)
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

// The capabilities this layer reports; fixed values, the same on every machine.
struct D3DCAPS9 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
  DWORD MaxTextureBlendStages;
  DWORD MaxSimultaneousTextures;
  DWORD MaxActiveLights;
  DWORD MaxPrimitiveCount;
  DWORD MaxVertexIndex;
  DWORD MaxStreams;
  DWORD MaxStreamStride;
};

// x2 and y2 lie just past the area, so its width is x2 - x1.
struct D3DRECT {
  LONG x1;
  LONG y1;
  LONG x2;
  LONG y2;
};

struct D3DLOCKED_RECT {
  INT Pitch;  // bytes from one row to the next; rows run top row first
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  DWORD MultiSampleQuality;
  UINT Width;
  UINT Height;
};

// Left incomplete, since Present takes only a pointer to it.
struct RGNDATA;

// ---------------------------------------------------------------------------
// Interfaces. Release returns the new public count; at 0 the object is gone
// for the caller. Every live resource holds one reference on its device, and
// the device holds one on the Direct3D object.
// ---------------------------------------------------------------------------

class IDirect3DDevice9;

class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

class IDirect3DVertexBuffer9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The memory stays readable, also for write-only buffers; DISCARD only on dynamic buffers.
  virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;

 protected:
  // Protected, so callers cannot delete through the interface and have to use Release; not
  // virtual, so the implementing class must be destroyed as its own type. The other interfaces do
  // the same.
  ~IDirect3DVertexBuffer9() = default;
};

class IDirect3DIndexBuffer9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;

 protected:
  ~IDirect3DIndexBuffer9() = default;
};

class IDirect3DBaseTexture9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual DWORD GetLevelCount() = 0;

 protected:
  ~IDirect3DBaseTexture9() = default;
};

// 2D texture. Formats: A8R8G8B8 and X8R8G8B8 (texel = D3DCOLOR, bytes B,G,R,A),
// DXT1/3/5 (pitch = bytes of one row of 4x4 blocks). Row 0 of a lock is v = 0,
// the image's top.
class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // rect must be NULL (the whole level is locked).
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;

 protected:
  ~IDirect3DTexture9() = default;
};

class IDirect3DDevice9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;

  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                          const RGNDATA* dirtyRegion) = 0;

  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
  virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
  virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;

  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                  UINT stride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) = 0;
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;  // only NULL (fixed function)
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;    // only NULL (fixed function)

  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) = 0;
  // levels 0 makes the full mip chain down to 1x1.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* sharedHandle) = 0;

  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) = 0;
  // baseVertexIndex is added to each index before the fetch: base 100 and index 5 read vertex 105.
  // minVertexIndex and numVertices bound the indices before that addition, and startIndex counts
  // indices, not bytes.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                       UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
  virtual HRESULT ValidateDevice(DWORD* numPasses) = 0;

 protected:
  ~IDirect3DDevice9() = default;
};

class IDirect3D9 {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  // presentationParameters is read and written back (sizes and format filled in).
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* presentationParameters,
                               IDirect3DDevice9** returnedDeviceInterface) = 0;

 protected:
  ~IDirect3D9() = default;
};

// NULL when Direct3D is unavailable. The returned object has a count of 1.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
