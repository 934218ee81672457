// The rectangle a glyph quad (six vertices) covers, on the screen or in the
// glyph texture, for the tests with and without a device.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

struct QuadBox {
  float left, top, right, bottom;
};

// The bounds of quad q over the two coordinates that across and down name.
template <class Vertex>
QuadBox BoundsOf(const std::vector<Vertex>& vertices, unsigned q, float Vertex::*across, float Vertex::*down) {
  QuadBox box{vertices[q * 6].*across, vertices[q * 6].*down, vertices[q * 6].*across, vertices[q * 6].*down};
  for (unsigned i = q * 6; i < q * 6 + 6; ++i) {
    box.left = std::min(box.left, vertices[i].*across);
    box.right = std::max(box.right, vertices[i].*across);
    box.top = std::min(box.top, vertices[i].*down);
    box.bottom = std::max(box.bottom, vertices[i].*down);
  }
  return box;
}

template <class Vertex>
QuadBox QuadBounds(const std::vector<Vertex>& vertices, unsigned q) {
  return BoundsOf(vertices, q, &Vertex::x, &Vertex::y);
}

// The texture rectangle quad q samples.
template <class Vertex>
QuadBox TexBounds(const std::vector<Vertex>& vertices, unsigned q) {
  return BoundsOf(vertices, q, &Vertex::u, &Vertex::v);
}

inline void ExpectBox(const QuadBox& box, float left, float top, float right, float bottom) {
  EXPECT_FLOAT_EQ(box.left, left);
  EXPECT_FLOAT_EQ(box.top, top);
  EXPECT_FLOAT_EQ(box.right, right);
  EXPECT_FLOAT_EQ(box.bottom, bottom);
}
