// Pixel tests of the rasterisation mappings: culling, coverage, fill mode.
#include <gtest/gtest.h>

#include "DeviceFixture.h"

using d3d9test::ReadColor;
using d3d9test::ReadPixel;

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlack = 0xFF000000;

class RasterTest : public BothBackBuffers {};

// A triangle wound clockwise or counter-clockwise as seen on screen, in either vertex path.
struct CullCase {
  const char* name;
  bool pretransformed;
  bool clockwise;
  D3DCULL cull;
  bool drawn;
};

TEST_P(RasterTest, CullModesFollowTheOnScreenWinding) {
  const CullCase cases[] = {
      {"xyz cw, none", false, true, D3DCULL_NONE, true},    {"xyz cw, cull cw", false, true, D3DCULL_CW, false},
      {"xyz cw, cull ccw", false, true, D3DCULL_CCW, true}, {"xyz ccw, none", false, false, D3DCULL_NONE, true},
      {"xyz ccw, cull cw", false, false, D3DCULL_CW, true}, {"xyz ccw, cull ccw", false, false, D3DCULL_CCW, false},
      {"rhw cw, cull cw", true, true, D3DCULL_CW, false},   {"rhw cw, cull ccw", true, true, D3DCULL_CCW, true},
      {"rhw ccw, cull cw", true, false, D3DCULL_CW, true},  {"rhw ccw, cull ccw", true, false, D3DCULL_CCW, false},
  };
  for (const CullCase& c : cases) {
    SCOPED_TRACE(c.name);
    Unlit();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    if (c.pretransformed) {
      // Screen y runs down: bottom-left, top, bottom-right is clockwise on screen.
      std::vector<ScreenVertex> v = {
          {16, 48, 0.5f, 1, kRed, 0, 0}, {32, 16, 0.5f, 1, kRed, 0, 0}, {48, 48, 0.5f, 1, kRed, 0, 0}};
      if (!c.clockwise) std::swap(v[1], v[2]);
      ASSERT_EQ(Draw(v, kScreenFvf), D3D_OK);
    } else {
      // Clip y runs up: bottom-left, top, bottom-right is clockwise on screen.
      std::vector<ColorVertex> v = {{-0.5f, -0.5f, 0.5f, kRed}, {0.0f, 0.5f, 0.5f, kRed}, {0.5f, -0.5f, 0.5f, kRed}};
      if (!c.clockwise) std::swap(v[1], v[2]);
      ASSERT_EQ(Draw(v, kColorFvf), D3D_OK);
    }
    EXPECT_EQ(ReadPixel(device, 32, 36), c.drawn ? kRed : kBlack);
  }
}

TEST_P(RasterTest, RowVectorMatricesApplyWorldThenView) {
  // v' = v * World * View: x in [-1, 1] scaled by 0.5, then moved by 0.25, spans clip
  // [-0.25, 0.75], columns 24 to 55. The other order would give columns 20 to 51.
  Unlit();
  D3DMATRIX world = {};
  world._11 = world._22 = 0.5f;
  world._33 = world._44 = 1.0f;
  D3DMATRIX view = {};
  view._11 = view._22 = view._33 = view._44 = 1.0f;
  view._41 = 0.25f;
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  std::vector<ColorVertex> v = {{-1, 1, 0.5f, kRed},  {1, 1, 0.5f, kRed}, {-1, -1, 0.5f, kRed},
                                {-1, -1, 0.5f, kRed}, {1, 1, 0.5f, kRed}, {1, -1, 0.5f, kRed}};
  ASSERT_EQ(Draw(v, kColorFvf), D3D_OK);
  std::vector<D3DCOLOR> row = ReadColor(device, 0, 32, kSize, 1);
  for (int x = 0; x < kSize; ++x) EXPECT_EQ(row[x], x >= 24 && x < 56 ? kRed : kBlack) << "column " << x;
}

TEST_P(RasterTest, PretransformedQuadCoversExactlyItsPixels) {
  struct Rect {
    int left, top, right, bottom;
    float z;
  };
  // z = 1 lies on the far plane and must still be drawn.
  const Rect rects[] = {{10, 20, 26, 36, 0.5f}, {0, 0, 64, 1, 1.0f}, {63, 0, 64, 64, 0.0f}, {5, 7, 6, 8, 1.0f}};
  // Pre-transformed vertices ignore every transform.
  D3DMATRIX squash = {};
  squash._11 = 0.1f;
  squash._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &squash);
  device->SetTransform(D3DTS_PROJECTION, &squash);
  for (const Rect& r : rects) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " - " << r.right << "," << r.bottom);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Draw(ScreenQuad(r.left, r.top, r.right, r.bottom, kRed, r.z), kScreenFvf), D3D_OK);
    std::vector<D3DCOLOR> pixels = ReadColor(device, 0, 0, kSize, kSize);
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (pixels[y * kSize + x] != (inside ? kRed : kBlack)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_P(RasterTest, TransformedGeometryUsesDirect3DPixelCentres) {
  // Clip x = -1 + 2 * 10 / 64 is the centre of pixel 10 in Direct3D: a left edge there
  // includes column 10, and a right edge at the centre of pixel 20 excludes column 20.
  Unlit();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  float left = -1.0f + 2.0f * 10 / kSize;
  float right = -1.0f + 2.0f * 20 / kSize;
  std::vector<ColorVertex> v = {{left, 1, 0.5f, kRed},  {right, 1, 0.5f, kRed}, {left, -1, 0.5f, kRed},
                                {left, -1, 0.5f, kRed}, {right, 1, 0.5f, kRed}, {right, -1, 0.5f, kRed}};
  ASSERT_EQ(Draw(v, kColorFvf), D3D_OK);
  std::vector<D3DCOLOR> row = ReadColor(device, 0, 32, kSize, 1);
  for (int x = 0; x < kSize; ++x) EXPECT_EQ(row[x], x >= 10 && x < 20 ? kRed : kBlack) << "column " << x;
}

// Direct3D's pixel centres lie on integer coordinates, OpenGL's half a pixel
// further on; edges that fall on neither tell the two apart in both vertex
// paths. Of [10.25, 20.25) Direct3D fills columns 11 to 20 and OpenGL's
// centres 10 to 19; of [10.75, 20.75) both fill 11 to 20, which catches a
// shift too far the other way. Rows alike.
TEST_P(RasterTest, CoverageFollowsDirect3DPixelCentresInBothPaths) {
  struct Case {
    bool pretransformed;
    float fraction;  // of each edge past its integer
  };
  const Case cases[] = {{true, 0.25f}, {true, 0.75f}, {false, 0.25f}, {false, 0.75f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pretransformed ? "rhw" : "xyz") << " edges at +" << c.fraction);
    Unlit();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    const float left = 10 + c.fraction, right = 20 + c.fraction;
    const float top = 5 + c.fraction, bottom = 15 + c.fraction;
    if (c.pretransformed) {
      ASSERT_EQ(Draw(ScreenQuad(left, top, right, bottom, kRed), kScreenFvf), D3D_OK);
    } else {
      // The viewport maps clip x -1 to pixel x 0 and clip y 1 to pixel y 0.
      auto clipX = [](float x) { return -1.0f + 2.0f * x / kSize; };
      auto clipY = [](float y) { return 1.0f - 2.0f * y / kSize; };
      const ColorVertex topLeft{clipX(left), clipY(top), 0.5f, kRed}, topRight{clipX(right), clipY(top), 0.5f, kRed};
      const ColorVertex bottomLeft{clipX(left), clipY(bottom), 0.5f, kRed};
      const ColorVertex bottomRight{clipX(right), clipY(bottom), 0.5f, kRed};
      ASSERT_EQ(
          Draw(std::vector<ColorVertex>{topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight}, kColorFvf),
          D3D_OK);
    }
    std::vector<D3DCOLOR> pixels = ReadColor(device, 0, 0, kSize, kSize);
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        bool inside = x >= 11 && x <= 20 && y >= 6 && y <= 15;
        if (pixels[y * kSize + x] != (inside ? kRed : kBlack)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_P(RasterTest, ColoursAreSampledAtDirect3DPixelCentres) {
  // A ramp from black at x = 0 to white at x = 4: Direct3D samples pixel i at x = i.
  Unlit();
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const D3DCOLOR black = 0xFF000000;
  const D3DCOLOR white = 0xFFFFFFFF;
  std::vector<ScreenVertex> ramp = {{0, 0, 0.5f, 1, black, 0, 0}, {4, 0, 0.5f, 1, white, 0, 0},
                                    {0, 8, 0.5f, 1, black, 0, 0}, {0, 8, 0.5f, 1, black, 0, 0},
                                    {4, 0, 0.5f, 1, white, 0, 0}, {4, 8, 0.5f, 1, white, 0, 0}};
  ASSERT_EQ(Draw(ramp, kScreenFvf), D3D_OK);
  std::vector<D3DCOLOR> row = ReadColor(device, 0, 4, 4, 1);
  for (int x = 0; x < 4; ++x) {
    int expected = x * 255 / 4;
    EXPECT_TRUE(ColorNear(D3DCOLOR_XRGB(expected, expected, expected), row[x], 2)) << "column " << x;
  }
}

TEST_P(RasterTest, WireframeDrawsEdgesOnly) {
  struct FillCase {
    D3DFILLMODE fill;
    bool centreDrawn;
  };
  for (FillCase c : {FillCase{D3DFILL_SOLID, true}, FillCase{D3DFILL_WIREFRAME, false}}) {
    SCOPED_TRACE(c.fill);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    device->SetRenderState(D3DRS_FILLMODE, c.fill);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(Draw(ScreenQuad(8, 8, 56, 56, kRed), kScreenFvf), D3D_OK);
    EXPECT_EQ(ReadPixel(device, 32, 20), c.centreDrawn ? kRed : kBlack);
    // The quad's left edge is drawn in both modes.
    int edge = 0;
    for (D3DCOLOR pixel : ReadColor(device, 7, 30, 3, 1)) edge += pixel == kRed;
    EXPECT_GE(edge, 1);
  }
}

TEST_P(RasterTest, LineListDrawsLines) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  std::vector<ScreenVertex> line = {{4, 32, 0.5f, 1, kRed, 0, 0}, {60, 32, 0.5f, 1, kRed, 0, 0}};
  ASSERT_EQ(Draw(line, kScreenFvf, D3DPT_LINELIST), D3D_OK);
  int lit = 0;
  for (D3DCOLOR pixel : ReadColor(device, 0, 31, kSize, 3)) lit += pixel == kRed;
  EXPECT_GE(lit, 50);
  EXPECT_EQ(ReadPixel(device, 32, 10), kBlack);
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, RasterTest, ::testing::Values(BackBuffer::Window, BackBuffer::Offscreen),
                         BackBufferName);

}  // namespace
