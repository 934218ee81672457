// D3DX math types: left-handed, row vectors (v' = v * M, translation in
// _41.._43).
#pragma once

#include "platform/d3d9/D3D9Types.h"

struct D3DXVECTOR2 {
  float x, y;
};

struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float vx, float vy, float vz) : D3DVECTOR{vx, vy, vz} {}
};

struct D3DXVECTOR4 {
  float x, y, z, w;
};

struct D3DXQUATERNION {
  float x, y, z, w;
};

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() = default;
};

static_assert(sizeof(D3DXVECTOR3) == 12, "D3DXVECTOR3 is three floats");
static_assert(sizeof(D3DXMATRIX) == 64, "D3DXMATRIX is 16 floats");
