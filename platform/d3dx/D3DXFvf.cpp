#include "platform/d3dx/D3DXFvf.h"

#include "platform/d3d9/Direct3D9.h"

namespace {

constexpr UINT kFloat = 4;
constexpr UINT kMaxTextureSets = 8;
// Two bits per texture coordinate set, from bit 16: 0 two floats, 1 three,
// 2 four, 3 one.
constexpr UINT kTexCoordSizeShift = 16;
constexpr UINT kFloatsOfTexCoordSize[4] = {2, 3, 4, 1};

UINT PositionSize(DWORD fvf) {
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      return 3 * kFloat;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
    case D3DFVF_XYZB1:
      return 4 * kFloat;
    case D3DFVF_XYZB2:
      return 5 * kFloat;
    case D3DFVF_XYZB3:
      return 6 * kFloat;
    case D3DFVF_XYZB4:
      return 7 * kFloat;
    case D3DFVF_XYZB5:
      return 8 * kFloat;
    default:
      return 0;
  }
}

}  // namespace

UINT D3DXGetFVFVertexSize(DWORD fvf) {
  UINT size = PositionSize(fvf);
  if (fvf & D3DFVF_NORMAL) size += 3 * kFloat;
  if (fvf & D3DFVF_PSIZE) size += kFloat;
  if (fvf & D3DFVF_DIFFUSE) size += sizeof(D3DCOLOR);
  if (fvf & D3DFVF_SPECULAR) size += sizeof(D3DCOLOR);
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > kMaxTextureSets) sets = kMaxTextureSets;
  for (UINT set = 0; set < sets; ++set) {
    const UINT sizeCode = (fvf >> (kTexCoordSizeShift + 2 * set)) & 3;
    size += kFloatsOfTexCoordSize[sizeCode] * kFloat;
  }
  return size;
}
