/*
 * Turns queued texts into triangle-list vertices, with one set of templates serving both the
 * screen and the world pass. Each WriteTextQuads overload reduces its entry to a start point and
 * two vectors, one cell along the line and one cell down, and WriteQuads steps a quad through the
 * bytes of the text. Nothing here checks the room at out, so QueueVertexCount has to be compared
 * with the buffer's size before WriteQueueQuads runs.
 */
#include "font/FontQuads.h"

namespace {

// A quarter turn in single precision; its cosine is about -4.4e-8, not 0, and
// the down vector keeps that trace.
constexpr float kQuarterTurn = 1.57079632679f;

// The w component takes part as well: a start point has w 1 and the advance and line vectors have
// w 0, so each sum keeps the 1 that becomes rhw.
D3DXVECTOR4 operator+(const D3DXVECTOR4& a, const D3DXVECTOR4& b) {
  return D3DXVECTOR4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
D3DXVECTOR4 operator-(const D3DXVECTOR4& a, const D3DXVECTOR4& b) {
  return D3DXVECTOR4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
D3DXVECTOR4 operator*(float f, const D3DXVECTOR4& v) { return D3DXVECTOR4{f * v.x, f * v.y, f * v.z, f * v.w}; }

void SetPosition(FontVertex2D* vertex, const D3DXVECTOR4& p) {
  vertex->x = p.x;
  vertex->y = p.y;
  vertex->z = p.z;
  vertex->rhw = p.w;
}
void SetPosition(FontVertex3D* vertex, const D3DXVECTOR3& p) {
  vertex->x = p.x;
  vertex->y = p.y;
  vertex->z = p.z;
}

// The four corners of the quad written last, kept in processor memory since
// the vertex buffer is write-only.
template <class Vector>
struct Quad {
  Vector topLeft, bottomLeft, topRight, bottomRight;
};

// The seed quad: the cell just before line start p.
template <class Vector>
Quad<Vector> SeedQuad(const Vector& p, const Vector& advance, const Vector& line) {
  // With p (100, 50), size 20 and writing to the right, the corners span x 80 to 100 and y 50 to
  // 70. One advance then puts the first glyph's top-left corner exactly on p.
  return Quad<Vector>{p - advance, p - advance + line, p, p + line};
}

template <class Vector, class Vertex>
void EmitQuad(const Quad<Vector>& quad, D3DCOLOR colour, float u0, float v0, float u1, float v1, Vertex* out) {
  // The three tables run in parallel, one element per vertex. Both triangles share the diagonal
  // from bottom-left to top-right.
  const Vector* corners[6] = {&quad.topLeft,    &quad.bottomLeft,  &quad.topRight,
                              &quad.bottomLeft, &quad.bottomRight, &quad.topRight};
  const float us[6] = {u0, u0, u1, u0, u1, u1};
  const float vs[6] = {v0, v1, v0, v1, v1, v0};
  for (int i = 0; i < 6; ++i) {
    SetPosition(&out[i], *corners[i]);
    out[i].diffuse = colour;
    out[i].u = us[i];
    out[i].v = vs[i];
  }
}

template <class Vector, class Vertex>
unsigned WriteQuads(const String& text, D3DCOLOR colour, Vector p, const Vector& advance, const Vector& line,
                    Vertex* out) {
  Quad<Vector> quad = SeedQuad(p, advance, line);
  EmitQuad(quad, kSeedColour, 0.0f, 0.0f, 0.0f, 0.0f, out);
  Vertex* next = out + 6;
  // Read as unsigned, since a plain char may be negative from 128 up and would give a cell outside
  // the grid. Byte 200 gives column 8, row 12.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.GetText());
  for (unsigned i = 0; i < text.GetLength(); ++i, next += 6) {
    const unsigned code = bytes[i];
    if (code == 10) {
      // The new line is measured from the start of the previous one, not from its last glyph. At
      // size 20 a line starting at y 50 is followed by one at 72.
      p = p + kLinePitch * line;
      quad = SeedQuad(p, advance, line);
      EmitQuad(quad, kSeedColour, 0.0f, 0.0f, 0.0f, 0.0f, next);
      continue;
    }
    quad = Quad<Vector>{quad.topLeft + advance, quad.bottomLeft + advance, quad.topRight + advance,
                        quad.bottomRight + advance};
    // Byte 65 lies in column 1, row 4, so u runs from 0.0625 to 0.105 and v from 0.25 to 0.3125.
    const float u = static_cast<float>(code % 16) * kCellUV;
    const float v = static_cast<float>(code / 16) * kCellUV;
    EmitQuad(quad, colour, u, v, u + kGlyphWidthUV, v + kCellUV, next);
  }
  return static_cast<unsigned>(next - out);
}

template <class Entry, class Vertex>
unsigned WriteAll(TextQueue<Entry>& queue, Vertex* out) {
  Vertex* next = out;
  // Each text begins where the last one ended, which lets a single draw call cover the whole
  // queue.
  for (unsigned i = 0; i < queue.GetCount(); ++i) next += WriteTextQuads(*queue.Get(i), next);
  return static_cast<unsigned>(next - out);
}

template <class Entry>
uint64_t CountAll(TextQueue<Entry>& queue) {
  uint64_t vertices = 0;
  // Texts of 5 and 3 bytes need 36 + 24 = 60 vertices.
  for (unsigned i = 0; i < queue.GetCount(); ++i) vertices += TextVertexCount(queue.Get(i)->text);
  return vertices;
}

}  // namespace

uint64_t QueueVertexCount(TextQueue<TextEntry2D>& queue) { return CountAll(queue); }
uint64_t QueueVertexCount(TextQueue<TextEntry3D>& queue) { return CountAll(queue); }

unsigned WriteTextQuads(const TextEntry2D& entry, FontVertex2D* out) {
  const D3DXVECTOR4 direction{entry.dirX, entry.dirY, 0.0f, 0.0f};
  D3DXVECTOR4 unitDirection;
  D3DXVec4Normalize(&unitDirection, &direction);
  D3DXMATRIX quarterTurn;
  D3DXMatrixRotationZ(&quarterTurn, kQuarterTurn);
  D3DXVECTOR4 unitDown;
  // With y growing downward, direction (1, 0) turns into down (0, 1), and (0, 1) into (-1, 0).
  D3DXVec4Transform(&unitDown, &unitDirection, &quarterTurn);
  const float size = static_cast<float>(entry.size);
  const D3DXVECTOR4 start{static_cast<float>(entry.x), static_cast<float>(entry.y), 1.0f, 1.0f};
  return WriteQuads(entry.text, entry.colour, start, size * unitDirection, size * unitDown, out);
}

// Normalising first leaves the glyph size to entry.size alone: direction (0, 0, 5) at size 2
// advances by (0, 0, 2).
unsigned WriteTextQuads(const TextEntry3D& entry, FontVertex3D* out) {
  D3DXVECTOR3 unitDirection;
  D3DXVec3Normalize(&unitDirection, &entry.direction);
  D3DXVECTOR3 unitDown;
  D3DXVec3Normalize(&unitDown, &entry.down);
  return WriteQuads(entry.text, entry.colour, entry.position, unitDirection * entry.size, unitDown * entry.size, out);
}

unsigned WriteQueueQuads(TextQueue<TextEntry2D>& queue, FontVertex2D* out) { return WriteAll(queue, out); }
unsigned WriteQueueQuads(TextQueue<TextEntry3D>& queue, FontVertex3D* out) { return WriteAll(queue, out); }
