// Pixel tests of texturing: orientation, stage operations, filters, formats.
#include <gtest/gtest.h>

#include "DeviceFixture.h"

using d3d9test::ReadPixel;

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

class TextureTest : public DeviceFixture {
 protected:
  // Culling is off so a quad draws whichever way its corners wind. The base SetUp runs first
  // because the state is set on its device, and tests that call Recreate set this state again
  // afterwards.
  void SetUp() override {
    DeviceFixture::SetUp();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }
};

// Each texel covers 32 by 32 pixels of the quad. Pixel 8 samples at 8 / 64 = 0.125 and pixel 56 at
// 0.875, well inside the first and second texel, so the four reads tell a flip in either direction
// from a correct upload.
TEST_F(TextureTest, TopRowIsVZero) {
  // 2x2: top row red and green, bottom row blue and white.
  IDirect3DTexture9* texture = MakeTexture(2, 2, {kRed, 0xFF00FF00, kBlue, 0xFFFFFFFF});
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(Draw(ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF), kScreenFvf), D3D_OK);
  EXPECT_EQ(ReadPixel(device, 8, 8), kRed);
  EXPECT_EQ(ReadPixel(device, 56, 8), 0xFF00FF00u);
  EXPECT_EQ(ReadPixel(device, 8, 56), kBlue);
  EXPECT_EQ(ReadPixel(device, 56, 56), 0xFFFFFFFFu);
  device->SetTexture(0, nullptr);
  texture->Release();
}

// Draws one texel over one vertex colour with several operations and reads the result back, alpha
// included. Modulating multiplies channels as fractions of 255: green is 0x80 * 0x80 / 255 = 0x40,
// and alpha is 0x80 * 0x40 / 255 = 0x20.
TEST_F(TextureTest, StageOperationsOnColourAndAlpha) {
  struct StageCase {
    const char* name;
    // When false the stage has no texture although its first argument still names one; the vertex
    // colour must then come through unchanged in all four channels.
    bool bound;
    D3DTEXTUREOP colorOp;
    D3DTEXTUREOP alphaOp;
    D3DCOLOR expected;
  };
  const D3DCOLOR texel = D3DCOLOR_ARGB(0x80, 0xFF, 0x80, 0x40);
  const D3DCOLOR diffuse = D3DCOLOR_ARGB(0x40, 0x80, 0x80, 0x80);
  const StageCase cases[] = {
      // Direct3D's defaults: colour modulated, alpha from the texture alone.
      {"defaults", true, D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DCOLOR_ARGB(0x80, 0x80, 0x40, 0x20)},
      {"modulate both", true, D3DTOP_MODULATE, D3DTOP_MODULATE, D3DCOLOR_ARGB(0x20, 0x80, 0x40, 0x20)},
      {"texture colour", true, D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DCOLOR_ARGB(0x20, 0xFF, 0x80, 0x40)},
      {"stage disabled", true, D3DTOP_DISABLE, D3DTOP_DISABLE, diffuse},
      {"no texture", false, D3DTOP_MODULATE, D3DTOP_MODULATE, diffuse},
  };
  Recreate(SmallPresentParameters(true, D3DFMT_A8R8G8B8));  // keeps alpha to read back
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  IDirect3DTexture9* texture = MakeTexture(1, 1, {texel});
  ASSERT_NE(texture, nullptr);
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing to transparent black keeps the previous case's pixels from passing for this one's
    // if the draw does nothing.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    device->SetTexture(0, c.bound ? texture : nullptr);
    // All six stage states are set in each case, so no case depends on what the one before it left
    // behind. Disabling stage 0 ends the blending there, which leaves the vertex colour.
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    ASSERT_EQ(Draw(ScreenQuad(0, 0, 64, 64, diffuse), kScreenFvf), D3D_OK);
    // The tolerance of 2 per channel allows for rounding in the multiplication and in the 8-bit
    // target.
    EXPECT_TRUE(ColorNear(c.expected, ReadPixel(device, 32, 32), 2));
  }
  device->SetTexture(0, nullptr);
  texture->Release();
}

// In Direct3D 9 filters belong to the sampler stage, not to the texture. Two textures are drawn in
// turn under each filter, so a filter remembered per texture would show as a wrong colour.
TEST_F(TextureTest, SamplerStateAppliesToWhicheverTextureIsBound) {
  // Black and white texels magnified over 64 pixels: pixel 32 samples u = 0.5, halfway between them.
  struct FilterCase {
    const char* name;
    D3DTEXTUREFILTERTYPE filter;
    D3DCOLOR expected;
  };
  // At u = 0.5 point sampling takes texel floor(0.5 * 2) = 1, the white one. Linear sampling
  // weighs both texels equally, as their centres lie at 0.25 and 0.75, and gives 127.5, close to
  // 0x80. The repeated point case checks that the linear state does not stick.
  const FilterCase cases[] = {{"point", D3DTEXF_POINT, 0xFFFFFFFF},
                              {"linear", D3DTEXF_LINEAR, 0xFF808080},
                              {"point again", D3DTEXF_POINT, 0xFFFFFFFF}};
  IDirect3DTexture9* first = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
  IDirect3DTexture9* second = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
    // Both textures follow the stage's state, whatever they were drawn with before.
    for (IDirect3DTexture9* texture : {first, second}) {
      device->SetTexture(0, texture);
      ASSERT_EQ(Draw(ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF), kScreenFvf), D3D_OK);
      EXPECT_TRUE(ColorNear(c.expected, ReadPixel(device, 32, 32), 2));
    }
  }
  // The stage is unbound before the releases, because a bound texture is also referenced by the
  // device.
  device->SetTexture(0, nullptr);
  first->Release();
  second->Release();
}

// Uploads raw bytes in each format and checks the colour sampled from them. Alpha comes from the
// texture alone, so the read-back alpha shows what the format itself supplies.
TEST_F(TextureTest, FormatsSampleAsTheirTexels) {
  Recreate(SmallPresentParameters(true, D3DFMT_A8R8G8B8));
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  struct FormatCase {
    const char* name;
    D3DFORMAT format;
    std::vector<BYTE> level0;  // one 4x4 level, rows as the lock gives them
    D3DCOLOR expected;
  };
  // 4 x 4 texels of 4 bytes each make 64 bytes. The fourth byte is 0 but must be ignored: the
  // expected alpha is 0xFF.
  std::vector<BYTE> x8(64);
  for (size_t i = 0; i < x8.size(); i += 4) {
    x8[i] = 0x30, x8[i + 1] = 0x20, x8[i + 2] = 0x10, x8[i + 3] = 0x00;  // B, G, R, unused
  }
  // A DXT1 block: colour 0 = pure red (RGB565 0xF800), every index 0.
  std::vector<BYTE> dxt1 = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  // DXT5: alpha endpoints 0x80 / 0x80, colour block as above.
  std::vector<BYTE> dxt5 = {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  // A 4x4 texture is exactly one compressed block, 8 bytes for DXT1 and 16 for DXT5. In DXT5 the
  // alpha indices are all 0 and pick the first endpoint, hence 0x80.
  const FormatCase cases[] = {{"X8R8G8B8 alpha reads 1", D3DFMT_X8R8G8B8, x8, 0xFF102030},
                              {"DXT1", D3DFMT_DXT1, dxt1, 0xFFFF0000},
                              {"DXT5", D3DFMT_DXT5, dxt5, 0x80FF0000}};
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* texture = MakeTextureFromBytes(4, 4, c.format, c.level0);
    ASSERT_NE(texture, nullptr);
    device->SetTexture(0, texture);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Draw(ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF), kScreenFvf), D3D_OK);
    EXPECT_TRUE(ColorNear(c.expected, ReadPixel(device, 32, 32), 2));
    device->SetTexture(0, nullptr);
    texture->Release();
  }
}

TEST_F(TextureTest, MipChainAndLevelDescriptions) {
  IDirect3DTexture9* texture = nullptr;
  // A level count of 0 asks for the full chain down to 1x1.
  ASSERT_EQ(device->CreateTexture(16, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 5u);  // 16x4, 8x2, 4x1, 2x1, 1x1
  D3DSURFACE_DESC desc;
  // Each dimension halves per level but stops at 1: level 2 is 16 / 4 = 4 wide and 4 / 4 = 1 high.
  ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 1u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3D_OK);
  // Level 1 is 8 texels wide at 4 bytes each, so a row takes 32 bytes.
  EXPECT_EQ(locked.Pitch, 32);
  EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
  // The level is no longer locked, so a second unlock is refused.
  EXPECT_EQ(texture->UnlockRect(1), D3DERR_INVALIDCALL);
  // Valid levels are 0 to 4; the index equal to the count is already out of range.
  EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
  texture->Release();
}

}  // namespace
