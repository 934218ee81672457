// The glyph quads of queued texts, written straight into vertex memory.
//
// Every text starts with a seed quad one cell before its first glyph, and
// every line feed writes one at the start of the next line; each glyph is the
// quad before it moved one cell along the writing direction. A text of n
// bytes thus writes 6 x (n + 1) vertices: two triangles a quad, corners in
// the order top-left, bottom-left, top-right, bottom-left, bottom-right,
// top-right. Glyphs sample, from their cell (c % 16, c / 16) of the 16 x 16
// grid texture, the cell's full height and the left 0.0425 of its width.
#pragma once

#include <cstdint>

#include "font/TextEntry.h"
#include "font/TextQueue.h"

// A vertex of the screen-space pass (XYZRHW | DIFFUSE | TEX1).
struct FontVertex2D {
  float x, y;  // pixels, y down, no half-pixel offset
  float z;     // 1
  float rhw;   // 1
  D3DCOLOR diffuse;
  float u, v;
};

// A vertex of the world-space pass (XYZ | DIFFUSE | TEX1).
struct FontVertex3D {
  float x, y, z;
  D3DCOLOR diffuse;
  float u, v;
};

static_assert(sizeof(FontVertex2D) == 28, "FontVertex2D is the 28-byte XYZRHW | DIFFUSE | TEX1 vertex");
static_assert(sizeof(FontVertex3D) == 24, "FontVertex3D is the 24-byte XYZ | DIFFUSE | TEX1 vertex");

constexpr DWORD kFontVertex2DFvf = 0x144;
constexpr DWORD kFontVertex3DFvf = 0x142;
// The vertices of each pass's buffer: 640 quads.
constexpr unsigned kFontVertexCapacity = 3840;
constexpr float kGlyphWidthUV = 0.0425f;
constexpr float kCellUV = 0.0625f;
constexpr float kLinePitch = 1.1f;
// The colour of the seed quads, which show only texel (0, 0): transparent,
// so they never add anything to the picture.
constexpr D3DCOLOR kSeedColour = 0x00000000;

// 6 x (length + 1), in 64 bits so that no sum of texts can wrap.
inline uint64_t TextVertexCount(const String& text) { return 6 * (static_cast<uint64_t>(text.GetLength()) + 1); }
uint64_t QueueVertexCount(TextQueue<TextEntry2D>& queue);
uint64_t QueueVertexCount(TextQueue<TextEntry3D>& queue);

// Write one text's TextVertexCount vertices at out and return that count.
unsigned WriteTextQuads(const TextEntry2D& entry, FontVertex2D* out);
unsigned WriteTextQuads(const TextEntry3D& entry, FontVertex3D* out);

// Write every text of a queue, oldest first, from out on; out must hold
// QueueVertexCount(queue) vertices. Returns the count written.
unsigned WriteQueueQuads(TextQueue<TextEntry2D>& queue, FontVertex2D* out);
unsigned WriteQueueQuads(TextQueue<TextEntry3D>& queue, FontVertex3D* out);
