// Direct3D 9 value records shared by the device and the engine.
#pragma once

#include "platform/base/WinTypes.h"

typedef int32_t INT;
// Fixed at 32 bits, because a plain unsigned long has 64 on some platforms.
typedef uint32_t ULONG;
typedef void* HANDLE;

typedef DWORD D3DCOLOR;

// Each channel is cut to 8 bits so that a large value cannot spill into its neighbour: (0xFF,
// 0x10, 0x20, 0x30) gives 0xFF102030.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr D3DCOLOR D3DCOLOR_XRGB(DWORD r, DWORD g, DWORD b) { return D3DCOLOR_ARGB(0xFF, r, g, b); }

struct D3DVECTOR {
  float x, y, z;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

// Both views share the same 16 floats, row by row: _23 is m[1][2]. Direct3D multiplies row
// vectors, so a translation sits in _41, _42 and _43.
struct D3DMATRIX {
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

enum D3DLIGHTTYPE : uint32_t {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT9 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};

struct D3DMATERIAL9 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power;
};

// A device's place in the lost/reset cycle: Operational, Lost (TestCooperativeLevel
// gives D3DERR_DEVICELOST), NotReset (it gives D3DERR_DEVICENOTRESET until a Reset).
enum class D3D9DeviceState { Operational, Lost, NotReset };

static_assert(sizeof(D3DMATRIX) == 64, "D3DMATRIX is 16 floats");
// 4 bytes of type, three colours of 16, two vectors of 12 and seven floats make 104; the enum's
// fixed 32-bit base is part of that sum.
static_assert(sizeof(D3DLIGHT9) == 104, "D3DLIGHT9 keeps its Direct3D layout");
static_assert(sizeof(D3DMATERIAL9) == 68, "D3DMATERIAL9 keeps its Direct3D layout");
