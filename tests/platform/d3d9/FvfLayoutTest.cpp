// Where the draws read each vertex component, for the formats the engine uses and a few others.
#include <gtest/gtest.h>

#include "platform/d3d9/FvfLayout.h"

namespace {

TEST(FvfLayoutTest, ComponentOffsetsAndSizes) {
  struct LayoutCase {
    DWORD fvf;
    bool valid;
    bool pretransformed;
    UINT size;
    int normal, diffuse, texCoord;
    UINT texCoordSize;
  };
  const LayoutCase cases[] = {
      {D3DFVF_XYZ | D3DFVF_NORMAL, true, false, 24, 12, -1, -1, 0},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, true, 28, -1, 16, 20, 2},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, false, 24, -1, 12, 16, 2},
      {D3DFVF_XYZ, true, false, 12, -1, -1, -1, 0},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, true, false, 32, 12, -1, 24, 2},
      // Specular sits between diffuse and the coordinates; a second set adds its own size.
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, true, false, 36, -1, 12, 20, 2},
      // Blend weights follow the position.
      {D3DFVF_XYZB2 | D3DFVF_NORMAL, true, false, 32, 20, -1, -1, 0},
      // Three-float coordinates (size bits 1 for set 0).
      {D3DFVF_XYZ | D3DFVF_TEX1 | (1u << 16), true, false, 24, -1, -1, 12, 3},
      {0, false, false, 0, -1, -1, -1, 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "fvf 0x" << c.fvf);
    FvfLayout layout = FvfLayout::FromFvf(c.fvf);
    EXPECT_EQ(layout.valid, c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(layout.pretransformed, c.pretransformed);
    EXPECT_EQ(layout.size, c.size);
    EXPECT_EQ(layout.normalOffset, c.normal);
    EXPECT_EQ(layout.diffuseOffset, c.diffuse);
    EXPECT_EQ(layout.texCoordOffset, c.texCoord);
    EXPECT_EQ(layout.texCoordSize, c.texCoordSize);
  }
}

}  // namespace
