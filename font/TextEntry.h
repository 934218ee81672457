// The texts a font holds between two frames, by value in its two queues.
#pragma once

#include <cstdint>

#include "core/String.h"
#include "platform/d3dx/D3DXMath.h"

// A text in screen pixels.
struct TextEntry2D {
  String text;  // the byte 10 starts a new line
  D3DCOLOR colour = 0;
  D3DCOLOR colour2 = 0;  // kept with the text; nothing reads it
  uint32_t size = 0;     // edge of a glyph cell in pixels
  uint32_t x = 0;        // top-left corner of the first glyph cell
  uint32_t y = 0;        // rows grow downward
  float dirX = 1.0f;     // writing direction, any non-zero length
  float dirY = 0.0f;
};

// A text in world space.
struct TextEntry3D {
  String text;
  D3DCOLOR colour = 0;
  D3DCOLOR colour2 = 0;
  float size = 0.0f;      // edge of a glyph cell in world units
  D3DXVECTOR3 position;   // top-left corner of the first glyph cell
  D3DXVECTOR3 direction;  // writing direction, any non-zero length
  D3DXVECTOR3 down;       // top edge to bottom edge and line to line; need not be perpendicular
};
