// Vertex sizes of flexible vertex formats.
#pragma once

#include "platform/base/WinTypes.h"

// Bytes of one vertex of the format: position, blend weights, normal, point
// size, diffuse, specular and every texture coordinate set at the size its
// D3DFVF_TEXCOORDSIZE bits give. 0 for the format 0.
UINT D3DXGetFVFVertexSize(DWORD fvf);
