#include "platform/d3d9/FvfLayout.h"

namespace {

// Floats of texture-coordinate set `set`, from the two size bits above bit 16.
UINT TexCoordFloats(DWORD fvf, UINT set) {
  switch ((fvf >> (16 + 2 * set)) & 3) {
    case 0:
      return 2;
    case 1:
      return 3;
    case 2:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

FvfLayout FvfLayout::FromFvf(DWORD fvf) {
  FvfLayout layout;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      layout.valid = true;
      layout.positionSize = 3;
      offset = 12;
      break;
    case D3DFVF_XYZRHW:
      layout.valid = true;
      layout.positionSize = 4;
      layout.pretransformed = true;
      offset = 16;
      break;
    case D3DFVF_XYZW:
      offset = 16;  // sized for D3DXGetFVFVertexSize; this layer does not draw it
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      // Blend weights follow the position; the fixed pipeline here does not blend.
      layout.valid = true;
      layout.positionSize = 3;
      offset = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2);
      break;
    default:  // no position: the other components are still sized
      break;
  }
  if (fvf & D3DFVF_NORMAL) {
    layout.normalOffset = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuseOffset = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) offset += 4;  // a vertex specular colour is not drawn
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > 8) sets = 8;
  for (UINT set = 0; set < sets; ++set) {
    UINT floats = TexCoordFloats(fvf, set);
    if (set == 0) {
      layout.texCoordOffset = static_cast<int>(offset);
      layout.texCoordSize = floats;
    }
    offset += 4 * floats;
  }
  layout.size = offset;
  return layout;
}
