// The glyph quads of queued texts, built without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "QuadBox.h"
#include "font/FontQuads.h"

namespace {

TextEntry2D Entry2D(const char* text, uint32_t size, uint32_t x, uint32_t y, float dirX = 1.0f, float dirY = 0.0f,
                    D3DCOLOR colour = 0xFF112233) {
  TextEntry2D entry;
  entry.text = text;
  entry.colour = colour;
  entry.colour2 = 0xFFFFFFFF;
  entry.size = size;
  entry.x = x;
  entry.y = y;
  entry.dirX = dirX;
  entry.dirY = dirY;
  return entry;
}

std::vector<FontVertex2D> Quads(const TextEntry2D& entry) {
  std::vector<FontVertex2D> vertices(TextVertexCount(entry.text));
  EXPECT_EQ(WriteTextQuads(entry, vertices.data()), vertices.size());
  return vertices;
}

TEST(FontQuadsTest, TwoGlyphsSpanTheirCellsAfterASeedQuad) {
  const std::vector<FontVertex2D> vertices = Quads(Entry2D("AB", 16, 10, 20));
  ASSERT_EQ(vertices.size(), 18u);
  ExpectBox(QuadBounds(vertices, 0), -6, 20, 10, 36);
  ExpectBox(QuadBounds(vertices, 1), 10, 20, 26, 36);
  ExpectBox(QuadBounds(vertices, 2), 26, 20, 42, 36);
  // 'A' is 65: column 1, row 4; 'B' column 2.
  ExpectBox(TexBounds(vertices, 1), 0.0625f, 0.25f, 0.0625f + 0.0425f, 0.25f + 0.0625f);
  ExpectBox(TexBounds(vertices, 2), 0.125f, 0.25f, 0.125f + 0.0425f, 0.25f + 0.0625f);
  for (const FontVertex2D& vertex : vertices) {
    EXPECT_EQ(vertex.z, 1.0f);
    EXPECT_EQ(vertex.rhw, 1.0f);
  }
}

// Corners in the order top-left, bottom-left, top-right, bottom-left,
// bottom-right, top-right, each with its own texture coordinate.
TEST(FontQuadsTest, QuadVertexOrderAndGlyphTextureCorners) {
  const std::vector<FontVertex2D> vertices = Quads(Entry2D("A", 16, 10, 20));
  const float u0 = 0.0625f, u1 = 0.0625f + 0.0425f, v0 = 0.25f, v1 = 0.3125f;
  const float expected[6][4] = {{10, 20, u0, v0}, {10, 36, u0, v1}, {26, 20, u1, v0},
                                {10, 36, u0, v1}, {26, 36, u1, v1}, {26, 20, u1, v0}};
  for (int i = 0; i < 6; ++i) {
    const FontVertex2D& vertex = vertices[6 + i];
    EXPECT_FLOAT_EQ(vertex.x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(vertex.y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(vertex.u, expected[i][2]) << i;
    EXPECT_FLOAT_EQ(vertex.v, expected[i][3]) << i;
    EXPECT_EQ(vertex.diffuse, 0xFF112233u) << i;
  }
}

// Every vertex of a discarded buffer is written: the seed quads sample
// texel (0, 0) with a transparent colour.
TEST(FontQuadsTest, SeedQuadsAreTransparentAndSampleTheOrigin) {
  const std::vector<FontVertex2D> vertices = Quads(Entry2D("A\nB", 16, 10, 20));
  for (unsigned q : {0u, 2u}) {
    for (unsigned i = q * 6; i < q * 6 + 6; ++i) {
      EXPECT_EQ(vertices[i].diffuse, kSeedColour) << i;
      EXPECT_EQ(vertices[i].u, 0.0f) << i;
      EXPECT_EQ(vertices[i].v, 0.0f) << i;
    }
  }
  EXPECT_EQ(kSeedColour >> 24, 0u);
}

TEST(FontQuadsTest, LineFeedStartsTheNextLineOnePointOneCellsDown) {
  const std::vector<FontVertex2D> vertices = Quads(Entry2D("A\nB", 16, 10, 20));
  ASSERT_EQ(vertices.size(), 24u);
  ExpectBox(QuadBounds(vertices, 1), 10, 20, 26, 36);
  ExpectBox(QuadBounds(vertices, 2), -6, 37.6f, 10, 53.6f);
  ExpectBox(QuadBounds(vertices, 3), 10, 37.6f, 26, 53.6f);
}

// Glyph k after a line start covers P + (k - 1) D to P + k D + N, where D is
// the writing direction and N a quarter turn from it, both one cell long.
TEST(FontQuadsTest, DirectionSetsTheCellsOrientationNotTheirSize) {
  struct Case {
    float dirX, dirY;
    float dx, dy;  // unit direction
  };
  const Case cases[] = {{1, 0, 1, 0}, {0, 1, 0, 1}, {3, 4, 0.6f, 0.8f}, {0.6f, 0.8f, 0.6f, 0.8f}, {-2, 0, -1, 0}};
  for (const Case& c : cases) {
    const std::vector<FontVertex2D> vertices = Quads(Entry2D("AB\nC", 10, 100, 200, c.dirX, c.dirY));
    const float nx = -c.dy * 10, ny = c.dx * 10;  // the line vector
    const float dx = c.dx * 10, dy = c.dy * 10;
    // "B": top-left at P + D, bottom-right at P + 2D + N.
    EXPECT_NEAR(vertices[12].x, 100 + dx, 1e-4) << c.dirX << "," << c.dirY;
    EXPECT_NEAR(vertices[12].y, 200 + dy, 1e-4) << c.dirX << "," << c.dirY;
    EXPECT_NEAR(vertices[16].x, 100 + 2 * dx + nx, 1e-4) << c.dirX << "," << c.dirY;
    EXPECT_NEAR(vertices[16].y, 200 + 2 * dy + ny, 1e-4) << c.dirX << "," << c.dirY;
    // "C": back at the line start, 1.1 cells along N.
    EXPECT_NEAR(vertices[24].x, 100 + 1.1f * nx, 1e-4) << c.dirX << "," << c.dirY;
    EXPECT_NEAR(vertices[24].y, 200 + 1.1f * ny, 1e-4) << c.dirX << "," << c.dirY;
  }
}

TEST(FontQuadsTest, DownwardTextStacksCellsAndMovesLinesLeft) {
  const std::vector<FontVertex2D> vertices = Quads(Entry2D("A\nB", 16, 100, 20, 0, 1));
  ExpectBox(QuadBounds(vertices, 1), 84, 20, 100, 36);
  EXPECT_NEAR(QuadBounds(vertices, 3).right, 100 - 17.6f, 1e-4);
  EXPECT_NEAR(QuadBounds(vertices, 3).top, 20, 1e-4);
}

// Every byte but the line feed is a glyph, looked up as unsigned.
TEST(FontQuadsTest, EveryOtherByteSelectsItsCell) {
  struct Case {
    unsigned char byte;
    float u, v;
  };
  const Case cases[] = {{13, 13 * 0.0625f, 0},
                        {9, 9 * 0.0625f, 0},
                        {200, 8 * 0.0625f, 12 * 0.0625f},
                        {255, 15 * 0.0625f, 15 * 0.0625f},
                        {' ', 0, 2 * 0.0625f}};
  for (const Case& c : cases) {
    const char text[2] = {static_cast<char>(c.byte), 0};
    const std::vector<FontVertex2D> vertices = Quads(Entry2D(text, 16, 0, 0));
    ASSERT_EQ(vertices.size(), 12u);
    const QuadBox box = TexBounds(vertices, 1);
    EXPECT_FLOAT_EQ(box.left, c.u) << int(c.byte);
    EXPECT_FLOAT_EQ(box.top, c.v) << int(c.byte);
    EXPECT_FLOAT_EQ(box.right, c.u + 0.0425f) << int(c.byte);
    EXPECT_FLOAT_EQ(box.bottom, c.v + 0.0625f) << int(c.byte);
    ExpectBox(QuadBounds(vertices, 1), 0, 0, 16, 16);
  }
}

TEST(FontQuadsTest, WorldTextUsesItsOwnDownVectorAndSize) {
  TextEntry3D entry;
  entry.text = "A\nB";
  entry.colour = 0x80FF0000;
  entry.size = 2.0f;
  entry.position = D3DXVECTOR3(1, 2, 3);
  entry.direction = D3DXVECTOR3(5, 0, 0);
  entry.down = D3DXVECTOR3(1, -1, 0);  // sheared: not perpendicular to the direction
  std::vector<FontVertex3D> vertices(TextVertexCount(entry.text));
  ASSERT_EQ(WriteTextQuads(entry, vertices.data()), 24u);
  const float s = 2.0f / std::sqrt(2.0f);
  // "A": top-left at the position, bottom-left one sheared cell down.
  EXPECT_NEAR(vertices[6].x, 1, 1e-5);
  EXPECT_NEAR(vertices[6].y, 2, 1e-5);
  EXPECT_NEAR(vertices[6].z, 3, 1e-5);
  EXPECT_NEAR(vertices[7].x, 1 + s, 1e-5);
  EXPECT_NEAR(vertices[7].y, 2 - s, 1e-5);
  EXPECT_NEAR(vertices[10].x, 3 + s, 1e-5);  // bottom-right
  EXPECT_EQ(vertices[6].diffuse, 0x80FF0000u);
  EXPECT_EQ(vertices[0].diffuse, kSeedColour);
  // "B": the second line's first glyph, 1.1 cells along the down vector.
  EXPECT_NEAR(vertices[18].x, 1 + 1.1f * s, 1e-5);
  EXPECT_NEAR(vertices[18].y, 2 - 1.1f * s, 1e-5);
  EXPECT_NEAR(vertices[18].z, 3, 1e-5);
}

TEST(FontQuadsTest, QueueIsWrittenOldestFirstBackToBack) {
  TextQueue<TextEntry2D> queue;
  for (const TextEntry2D& entry : {Entry2D("AB", 16, 10, 20, 1, 0, 0xFF000001), Entry2D("", 16, 0, 0),
                                   Entry2D("C", 8, 50, 60, 1, 0, 0xFF000003)}) {
    TextEntry2D* next = queue.Next();
    ASSERT_NE(next, nullptr);
    *next = entry;
    queue.Push();
  }
  ASSERT_EQ(QueueVertexCount(queue), 18u + 6u + 12u);
  std::vector<FontVertex2D> vertices(QueueVertexCount(queue));
  ASSERT_EQ(WriteQueueQuads(queue, vertices.data()), vertices.size());
  EXPECT_EQ(vertices[6].diffuse, 0xFF000001u);
  ExpectBox(QuadBounds(vertices, 3), -16, 0, 0, 16);  // the empty text's seed quad
  ExpectBox(QuadBounds(vertices, 5), 50, 60, 58, 68);
  EXPECT_EQ(vertices[30].diffuse, 0xFF000003u);
}

}  // namespace
