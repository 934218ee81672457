#include <gtest/gtest.h>

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx/D3DXFvf.h"

namespace {

TEST(D3DXFvfTest, VertexSizes) {
  struct Case {
    DWORD fvf;
    UINT size;
  };
  const Case cases[] = {
      {0, 0},
      {D3DFVF_XYZ, 12},
      {D3DFVF_XYZ | D3DFVF_NORMAL, 24},                    // model vertex
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28},  // 2D text vertex
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24},     // 3D text vertex
      {D3DFVF_XYZW, 16},
      {D3DFVF_XYZB1, 16},
      {D3DFVF_XYZB5, 32},
      {D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_SPECULAR, 20},
      {D3DFVF_XYZ | D3DFVF_TEX2, 28},
      {D3DFVF_XYZ | D3DFVF_TEX8, 76},
      // Coordinate sizes of the sets: one float in set 0, three in set 1, four in set 2.
      {D3DFVF_XYZ | D3DFVF_TEX3 | (3u << 16) | (1u << 18) | (2u << 20), 12 + 4 + 12 + 16},
      // Size bits of sets beyond the count do not count.
      {D3DFVF_XYZ | D3DFVF_TEX1 | (2u << 18), 20},
  };
  for (const Case& c : cases) EXPECT_EQ(c.size, D3DXGetFVFVertexSize(c.fvf)) << std::hex << c.fvf;
}

}  // namespace
