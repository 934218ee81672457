// Windows integer types, handles and result codes, at their Windows widths
// so the engine's records keep their sizes on LP64 Linux.
#pragma once

#include <cstddef>
#include <cstdint>

// Signed, so the top bit that marks a failure code is also the sign bit, which SUCCEEDED and
// FAILED test.
typedef int32_t HRESULT;
typedef int32_t LONG;
// A 32-bit integer, not a C++ bool: it takes four bytes in a record, and any nonzero value counts
// as true.
typedef int32_t BOOL;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint16_t ATOM;
typedef uint8_t BYTE;
// Pointer-sized, unlike LONG and DWORD, so a message parameter can carry a pointer on a 64-bit
// build.
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
typedef intptr_t LRESULT;
typedef int64_t LONGLONG;

// Both views share the same eight bytes. On a little-endian machine a QuadPart of 0x100000002
// reads as HighPart 1 and LowPart 2.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

// Only declared, so that HWND and HINSTANCE are distinct pointer types and the compiler rejects
// passing one for the other.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Tests the sign, not equality with S_OK: S_FALSE is 1 and counts as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Failure codes do not fit a positive int32_t, so the conversion is spelled out: 0x80004005
// becomes -2147467259.
constexpr HRESULT MakeHResult(uint32_t code) { return static_cast<HRESULT>(code); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
// Codes starting with 0x8007 wrap a Win32 error number in the low half: 0x57 is 87, the
// invalid-parameter error.
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
constexpr HRESULT E_HANDLE = MakeHResult(0x80070006u);

// Direct3D 9
constexpr HRESULT D3D_OK = S_OK;
// The Direct3D codes share the upper half 0x8876 and differ in the low half; all have the top bit
// set, so FAILED holds for each.
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeHResult(0x88760818u);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeHResult(0x88760819u);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeHResult(0x8876081Au);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeHResult(0x8876081Bu);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeHResult(0x8876081Cu);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeHResult(0x8876081Du);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeHResult(0x8876081Eu);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeHResult(0x8876081Fu);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeHResult(0x88760821u);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeHResult(0x88760822u);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeHResult(0x88760826u);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeHResult(0x88760827u);
constexpr HRESULT D3DERR_NOTFOUND = MakeHResult(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = MakeHResult(0x88760867u);
constexpr HRESULT D3DERR_DEVICELOST = MakeHResult(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = MakeHResult(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = MakeHResult(0x8876086Au);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeHResult(0x8876017Cu);
constexpr HRESULT D3DERR_INVALIDDEVICE = MakeHResult(0x8876086Bu);
constexpr HRESULT D3DERR_INVALIDCALL = MakeHResult(0x8876086Cu);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeHResult(0x8876086Du);
constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeHResult(0x8876021Cu);

// D3DX 9
constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MakeHResult(0x88760B54u);
constexpr HRESULT D3DXERR_INVALIDMESH = MakeHResult(0x88760B55u);
constexpr HRESULT D3DXERR_CANNOTATTRSORT = MakeHResult(0x88760B56u);
constexpr HRESULT D3DXERR_SKINNINGNOTSUPPORTED = MakeHResult(0x88760B57u);
constexpr HRESULT D3DXERR_TOOMANYINFLUENCES = MakeHResult(0x88760B58u);
constexpr HRESULT D3DXERR_INVALIDDATA = MakeHResult(0x88760B59u);
constexpr HRESULT D3DXERR_LOADEDMESHASNODATA = MakeHResult(0x88760B5Au);
constexpr HRESULT D3DXERR_DUPLICATENAMEDFRAGMENT = MakeHResult(0x88760B5Bu);

// DirectInput 8; several share their value with an E_ code.
constexpr HRESULT DI_OK = S_OK;
// A success code: FAILED is false for it, so a caller that cares must compare explicitly.
constexpr HRESULT DI_NOEFFECT = S_FALSE;
// An alias has the same value as its E_ code, so the two cannot both be case labels in one switch,
// and a lookup by value cannot tell them apart.
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_OTHERAPPHASPRIO = E_ACCESSDENIED;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_INPUTLOST = MakeHResult(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = MakeHResult(0x8007000Cu);
constexpr HRESULT DIERR_UNPLUGGED = MakeHResult(0x80040209u);
constexpr HRESULT DIERR_DEVICENOTREG = MakeHResult(0x80040154u);
constexpr HRESULT DIERR_NOTINITIALIZED = MakeHResult(0x80070015u);
constexpr HRESULT DIERR_ACQUIRED = MakeHResult(0x800700AAu);
constexpr HRESULT DIERR_BADDRIVERVER = MakeHResult(0x80070077u);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = MakeHResult(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = MakeHResult(0x80070481u);

// The code an engine function returns after a failure it has already logged.
constexpr HRESULT TSE_SUBFUNCTION = MakeHResult(0x87654321u);

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct POINT {
  LONG x;
  LONG y;
};

// These stop the build if a typedef changes width: with a 64-bit LONG, as long is on LP64, RECT
// would grow to 32 bytes and POINT to 16.
static_assert(sizeof(RECT) == 16, "RECT is four 32-bit values");
static_assert(sizeof(POINT) == 8, "POINT is two 32-bit values");
// Holds only while the two 32-bit halves overlay QuadPart exactly, without padding.
static_assert(sizeof(LARGE_INTEGER) == 8, "LARGE_INTEGER is 64 bits");
