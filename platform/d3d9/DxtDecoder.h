// DXT1, DXT3 and DXT5 (S3TC) decoding on the CPU, for drivers without S3TC and
// for image files whose texels are wanted uncompressed.
#pragma once

#include "platform/d3d9/Direct3D9.h"

// D3DFMT_DXT1, D3DFMT_DXT3 or D3DFMT_DXT5: the block-compressed formats.
bool IsDxtFormat(D3DFORMAT format);

// Bytes of one 4x4 block: 8 for DXT1, 16 for DXT3 and DXT5.
UINT DxtBlockBytes(D3DFORMAT format);

// The sixteen texels of one block, row by row, as A8R8G8B8 texels in memory
// (bytes B, G, R, A each). format is D3DFMT_DXT1, D3DFMT_DXT3 or D3DFMT_DXT5.
void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, BYTE texels[16][4]);

// A whole level: (width + 3) / 4 blocks a row, (height + 3) / 4 rows of blocks,
// into width x height A8R8G8B8 texels (4 bytes each), top row first. Blocks
// overhang sides that are not multiples of 4; their extra texels are dropped.
void DecodeDxtLevel(D3DFORMAT format, UINT width, UINT height, const BYTE* blocks, BYTE* texels);
