// Pixel tests of the depth, stencil and blending mappings and of Clear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "DeviceFixture.h"

using d3d9test::ReadColor;
using d3d9test::ReadDepth;
using d3d9test::ReadPixel;
using d3d9test::ReadStencil;

namespace {

// All three carry alpha FF because the X8R8G8B8 back buffer reads alpha as 1, so pixels read back
// can be compared with them exactly.
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlack = 0xFF000000;

// The tests below run once per BackBuffer value through the instantiation at the end. Each run
// gets a new device, so a test may leave render states and transforms changed when it ends.
class DepthStencilBlendTest : public BothBackBuffers {
 protected:
  void SetUp() override {
    // This has to come first: it creates the device, and for the offscreen parameter it creates a
    // second one, which would not have states set on the first.
    BothBackBuffers::SetUp();
    Unlit();
    // With culling off, the winding of the quads has no say in what is drawn.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
};

// The comparison reads "new func stored". With 0.5 stored, GREATER at 0.75 asks 0.75 > 0.5 and the
// green quad shows; LESS at 0.5 asks 0.5 < 0.5 and red stays.
TEST_P(DepthStencilBlendTest, DepthFunctionComparesNewAgainstStoredDepth) {
  struct DepthCase {
    const char* name;
    D3DCMPFUNC func;
    float secondZ;
    D3DCOLOR expected;
  };
  // The second, green quad is drawn with depth writes off over a red one at z = 0.5;
  // LESSEQUAL letting the same depth through is what a second lighting pass needs.
  const DepthCase cases[] = {
      {"lessequal, equal depth", D3DCMP_LESSEQUAL, 0.5f, kGreen}, {"less, equal depth", D3DCMP_LESS, 0.5f, kRed},
      {"lessequal, nearer", D3DCMP_LESSEQUAL, 0.25f, kGreen},     {"lessequal, farther", D3DCMP_LESSEQUAL, 0.75f, kRed},
      {"greater, farther", D3DCMP_GREATER, 0.75f, kGreen},        {"equal, equal depth", D3DCMP_EQUAL, 0.5f, kGreen},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // The previous case left depth writes off and its own function set, so both go back before the
    // red quad. That quad then passes, 0.5 <= 1.0, and stores 0.5.
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    ASSERT_EQ(Draw(FullQuad(kRed, 0.5f), kColorFvf), D3D_OK);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, c.func);
    ASSERT_EQ(Draw(FullQuad(kGreen, c.secondZ), kColorFvf), D3D_OK);
    EXPECT_EQ(ReadPixel(device, 32, 32), c.expected);
    std::vector<float> depth = ReadDepth(device, 32, 32, 1, 1);
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_NEAR(depth[0], 0.5f, 1e-5f);  // writes were off for the second quad
  }
}

// Checks depth after the perspective divide against the Direct3D formula. For z = 10 it gives
// 10000/9995 * (1 - 5/10), about 0.50025. A mapping that kept OpenGL's -1 to 1 depth range
// unconverted would give different values.
TEST_P(DepthStencilBlendTest, PerspectiveDepthIsDirect3DsDepth) {
  // Direct3D's left-handed projection puts view z in [zn, zf] at depth zf/(zf-zn) * (1 - zn/z).
  const float zn = 5.0f;
  const float zf = 10000.0f;
  D3DMATRIX projection;
  std::memset(&projection, 0, sizeof(projection));
  projection._11 = 1.8106601f;
  projection._22 = 2.4142135f;
  // Vectors are rows here, so clip z is z * _33 + _43 and clip w is z * _34 = z. Dividing the two
  // gives the depth formula above.
  projection._33 = zf / (zf - zn);
  projection._34 = 1.0f;
  projection._43 = -zn * zf / (zf - zn);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  for (float z : {5.5f, 10.0f, 100.0f, 5000.0f}) {
    SCOPED_TRACE(z);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    // The half size equals the distance, so x/w at the corners is 1.81 and y/w is 2.41 for each z.
    // Both lie beyond 1, which puts pixel (32, 32) inside the quad at any of these distances.
    float s = z;  // a quad filling the view at this distance
    std::vector<ColorVertex> quad = {{-s, s, z, kRed},  {s, s, z, kRed}, {-s, -s, z, kRed},
                                     {-s, -s, z, kRed}, {s, s, z, kRed}, {s, -s, z, kRed}};
    ASSERT_EQ(Draw(quad, kColorFvf), D3D_OK);
    std::vector<float> depth = ReadDepth(device, 32, 32, 1, 1);
    ASSERT_EQ(depth.size(), 1u);
    // The tolerance leaves room for interpolation and for rounding to the stored depth format.
    EXPECT_NEAR(depth[0], zf / (zf - zn) * (1.0f - zn / z), 1e-4f);
  }
}

// OpenGL's glClear obeys the depth, stencil and colour masks, while Direct3D's Clear does not, so
// the device has to lift them for the clear. Each case switches off one mask and expects all three
// buffers to be cleared regardless.
TEST_P(DepthStencilBlendTest, ClearIgnoresTheWriteMasks) {
  struct MaskCase {
    const char* name;
    D3DRENDERSTATETYPE state;
    DWORD value;
    // Put back after the case, so that each case tests a single mask.
    DWORD restored;
  };
  const MaskCase cases[] = {{"depth writes off", D3DRS_ZWRITEENABLE, FALSE, TRUE},
                            {"stencil write mask 0", D3DRS_STENCILWRITEMASK, 0, 0xFFFFFFFF},
                            {"colour writes off", D3DRS_COLORWRITEENABLE, 0, 0xF}};
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    // These values differ from those of the second clear in all three buffers, so a buffer that
    // the second clear missed would show red, 0.25 or 7.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kRed, 0.25f, 7), D3D_OK);
    device->SetRenderState(c.state, c.value);
    // A draw makes the mask the one in force on the OpenGL side too.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The quad covers just pixel (0, 0), so the draw leaves the pixel read below alone.
    ASSERT_EQ(Draw(ScreenQuad(0, 0, 1, 1, kGreen), kScreenFvf), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBlack, 1.0f, 3),
              D3D_OK);
    EXPECT_EQ(ReadPixel(device, 32, 32), kBlack);
    EXPECT_EQ(ReadDepth(device, 32, 32, 1, 1)[0], 1.0f);
    EXPECT_EQ(ReadStencil(device, 32, 32, 1, 1)[0], 3);
    device->SetRenderState(c.state, c.restored);
  }
}

// Each case clears everything, draws, then repeats the clear for one buffer with the same value.
// If the device still thought the buffer held that value it would skip the repeat, and the drawn
// value would be read back.
TEST_P(DepthStencilBlendTest, AClearRepeatedAfterADrawUndoesWhatTheDrawWrote) {
  // The device skips clearing a buffer it knows to hold the value asked for; a draw
  // that writes the buffer must end that knowledge.
  struct RepeatCase {
    const char* name;
    DWORD flags;
    D3DRENDERSTATETYPE state;  // turns on the writes of the buffer cleared
    DWORD value;
  };
  const RepeatCase cases[] = {{"colour", D3DCLEAR_TARGET, D3DRS_ZENABLE, D3DZB_FALSE},
                              {"depth", D3DCLEAR_ZBUFFER, D3DRS_ZENABLE, D3DZB_TRUE},
                              {"stencil", D3DCLEAR_STENCIL, D3DRS_STENCILENABLE, TRUE}};
  // Set once for the whole loop, since it has no effect until the last case enables stencil. There
  // the draw counts 5 up to 6 and the repeated clear must bring back 5.
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBlack, 1.0f, 5),
              D3D_OK);
    device->SetRenderState(c.state, c.value);
    // Writes colour in all three cases. It writes depth 0.25 only in the depth case, because the
    // other two run with ZENABLE off.
    ASSERT_EQ(Draw(FullQuad(kRed, 0.25f), kColorFvf), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, c.flags, kBlack, 1.0f, 5), D3D_OK);
    // Only the colour case clears the target again. In the others red must remain, which also
    // proves that the draw took place.
    EXPECT_EQ(ReadPixel(device, 32, 32), c.flags == D3DCLEAR_TARGET ? kBlack : kRed);
    EXPECT_EQ(ReadDepth(device, 32, 32, 1, 1)[0], 1.0f);
    EXPECT_EQ(ReadStencil(device, 32, 32, 1, 1)[0], 5);
    // Both tests go off again so that the next case's draw changes colour and the one buffer that
    // case turns on.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  }
}

TEST_P(DepthStencilBlendTest, ADepthOrStencilClearLeavesTheOtherPartAsItWas) {
  // Depth and stencil share a buffer; clearing one keeps what the other holds,
  // whether or not the device knows it to be one value.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.5f, 5), D3D_OK);
  // The stencil argument 0 must be ignored because the STENCIL flag is absent, so the 5 from the
  // combined clear has to survive.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadDepth(device, 32, 32, 1, 1)[0], 1.0f);
  EXPECT_EQ(ReadStencil(device, 32, 32, 1, 1)[0], 5);
  // Stencil now varies: counted up in the left half only.
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  ASSERT_EQ(Draw(ScreenQuad(0, 0, 32, 64, kRed), kScreenFvf), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.75f, 0), D3D_OK);
  // The row runs across both halves: x = 16 was counted from 5 to 6, and x = 48 was not drawn on.
  // The depth clear in between must change neither.
  EXPECT_EQ(ReadStencil(device, 0, 32, 64, 1)[16], 6);
  EXPECT_EQ(ReadStencil(device, 0, 32, 64, 1)[48], 5);
  EXPECT_EQ(ReadDepth(device, 48, 32, 1, 1)[0], 0.75f);
  // Depth varies too now; a stencil clear keeps it.
  device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // ALWAYS lets the quad write its depth whatever is stored.
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  ASSERT_EQ(Draw(ScreenQuad(0, 0, 32, 64, kRed, 0.25f), kScreenFvf), D3D_OK);
  // Here the depth argument 1.0 is the one to be ignored. Depth must stay at 0.25 on the left, as
  // drawn, and at 0.75 on the right, as cleared.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 9), D3D_OK);
  EXPECT_EQ(ReadStencil(device, 16, 32, 1, 1)[0], 9);
  EXPECT_NEAR(ReadDepth(device, 16, 32, 1, 1)[0], 0.25f, 1e-5f);
  EXPECT_EQ(ReadDepth(device, 48, 32, 1, 1)[0], 0.75f);
}

// INCR and DECR wrap within eight bits while the SAT forms stop at the ends: DECR takes 0 to 255,
// DECRSAT leaves it at 0. OpenGL's plain GL_INCR and GL_DECR saturate, so a mapping by similar
// names would fail the two wrap cases.
TEST_P(DepthStencilBlendTest, StencilOperationsWrapOrSaturate) {
  struct StencilCase {
    const char* name;
    DWORD cleared;
    D3DSTENCILOP op;
    BYTE expected;
  };
  const StencilCase cases[] = {
      {"decr wraps 0 to 255", 0, D3DSTENCILOP_DECR, 255},
      {"incr wraps 255 to 0", 255, D3DSTENCILOP_INCR, 0},
      {"incr", 5, D3DSTENCILOP_INCR, 6},
      {"decr", 5, D3DSTENCILOP_DECR, 4},
      {"incrsat stays at 255", 255, D3DSTENCILOP_INCRSAT, 255},
      {"decrsat stays at 0", 0, D3DSTENCILOP_DECRSAT, 0},
      {"keep", 9, D3DSTENCILOP_KEEP, 9},
      {"invert", 0x0F, D3DSTENCILOP_INVERT, 0xF0},
  };
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  for (const StencilCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, c.cleared), D3D_OK);
    device->SetRenderState(D3DRS_STENCILPASS, c.op);
    // The two triangles share a diagonal, but the rasterisation rules give a pixel on it to just
    // one of them, so the operation is applied once per draw.
    ASSERT_EQ(Draw(FullQuad(kRed, 0.5f), kColorFvf), D3D_OK);
    EXPECT_EQ(ReadStencil(device, 32, 32, 1, 1)[0], c.expected);
  }
}

// Counts in stencil first and then draws where the count is zero. The first quad covers x 0 to 39
// and the second x 20 to 63, giving 1, 2 and 1; counting down from x = 50 leaves 0 there.
TEST_P(DepthStencilBlendTest, OverlappingVolumesCountAndEqualZeroMasks) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, kBlack, 1.0f, 0), D3D_OK);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  // Keeps the counting draws out of the colour buffer, so it is still black when the masked quad
  // is drawn.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  ASSERT_EQ(Draw(ScreenQuad(0, 0, 40, 64, kRed), kScreenFvf), D3D_OK);
  ASSERT_EQ(Draw(ScreenQuad(20, 0, 64, 64, kRed), kScreenFvf), D3D_OK);
  // A third quad counted down over the right half: 1, 2 -> 1, 1 -> 0.
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
  ASSERT_EQ(Draw(ScreenQuad(50, 0, 64, 64, kRed), kScreenFvf), D3D_OK);
  std::vector<BYTE> stencil = ReadStencil(device, 0, 10, kSize, 1);
  EXPECT_EQ(stencil[10], 1);
  EXPECT_EQ(stencil[30], 2);
  EXPECT_EQ(stencil[45], 1);
  EXPECT_EQ(stencil[55], 0);

  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  // The test now compares the reference 0 with the stored count. Of the four sampled columns only
  // x = 55 holds 0 and turns green.
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device->SetRenderState(D3DRS_STENCILREF, 0);
  // KEEP leaves the counts as they are while the result is drawn.
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  ASSERT_EQ(Draw(ScreenQuad(0, 0, 64, 64, kGreen), kScreenFvf), D3D_OK);
  std::vector<D3DCOLOR> row = ReadColor(device, 0, 10, kSize, 1);
  EXPECT_EQ(row[10], kBlack);
  EXPECT_EQ(row[30], kBlack);
  EXPECT_EQ(row[45], kBlack);
  EXPECT_EQ(row[55], kGreen);
}

// Each result is source * SRCBLEND + destination * DESTBLEND per channel. One/one on red gives
// 0x40 + 0x10 = 0x50, and 0x40 + 0xF0 is clamped to 0xFF. Alpha 0x55 is a third of 0xFF, so red
// there becomes 0x40 + 0xBF / 3 = 0x7F.
TEST_P(DepthStencilBlendTest, BlendFactors) {
  struct BlendCase {
    const char* name;
    D3DBLEND source;
    D3DBLEND destination;
    D3DCOLOR drawn;
    D3DCOLOR expected;
  };
  const D3DCOLOR background = D3DCOLOR_XRGB(0x40, 0x20, 0x10);
  const BlendCase cases[] = {
      {"one/one adds", D3DBLEND_ONE, D3DBLEND_ONE, D3DCOLOR_ARGB(0xFF, 0x10, 0x20, 0x30),
       D3DCOLOR_XRGB(0x50, 0x40, 0x40)},
      {"one/one saturates", D3DBLEND_ONE, D3DBLEND_ONE, D3DCOLOR_ARGB(0xFF, 0xF0, 0x00, 0x00),
       D3DCOLOR_XRGB(0xFF, 0x20, 0x10)},
      {"zero/one keeps", D3DBLEND_ZERO, D3DBLEND_ONE, kGreen, background},
      {"srcalpha/invsrcalpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCOLOR_ARGB(0x55, 0xFF, 0xFF, 0xFF),
       D3DCOLOR_XRGB(0x40 + (0xFF - 0x40) / 3, 0x20 + (0xFF - 0x20) / 3, 0x10 + (0xFF - 0x10) / 3)},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0), D3D_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, c.source);
    device->SetRenderState(D3DRS_DESTBLEND, c.destination);
    ASSERT_EQ(Draw(FullQuad(c.drawn, 0.5f), kColorFvf), D3D_OK);
    // The tolerance of 2 covers rounding in the blend and the integer division in the expected
    // values.
    EXPECT_TRUE(ColorNear(c.expected, ReadPixel(device, 32, 32), 2));
  }
  // With blending off the alpha of 0x55 must not matter, so the colour replaces the last case's
  // result exactly.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  ASSERT_EQ(Draw(FullQuad(D3DCOLOR_ARGB(0x55, 1, 2, 3), 0.5f), kColorFvf), D3D_OK);
  EXPECT_EQ(ReadPixel(device, 32, 32), D3DCOLOR_XRGB(1, 2, 3));  // X8R8G8B8: alpha reads 1
}

// Adds the suffix Window or Offscreen to the test names, which shows on which back buffer a
// failure happened.
INSTANTIATE_TEST_SUITE_P(BackBuffers, DepthStencilBlendTest,
                         ::testing::Values(BackBuffer::Window, BackBuffer::Offscreen), BackBufferName);

}  // namespace
