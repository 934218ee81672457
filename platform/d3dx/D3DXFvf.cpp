#include "platform/d3dx/D3DXFvf.h"

#include "platform/d3d9/FvfLayout.h"

// The device decodes formats for drawing; the size is the same decoding.
UINT D3DXGetFVFVertexSize(DWORD fvf) { return FvfLayout::FromFvf(fvf).size; }
