// What the font's passes put on the screen, read back from the device.
#include <cstdlib>
#include <cstring>
#include <string>

#include "FontTestSupport.h"
#include "platform/d3dx/D3DXMath.h"

namespace {

constexpr D3DCOLOR kBackground = 0xFF204060;
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

int Channel(D3DCOLOR colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

bool Near(D3DCOLOR a, D3DCOLOR b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > 3) return false;
  }
  return true;
}

struct Pixels {
  std::vector<D3DCOLOR> colours;
  D3DCOLOR At(int x, int y) const { return colours[y * 640 + x]; }
  // How many pixels of the rectangle are near colour.
  int Count(int left, int top, int right, int bottom, D3DCOLOR colour) const {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += Near(At(x, y), colour);
    }
    return count;
  }
};

class FontImageTest : public FontTest {
 protected:
  void BeginFrame() {
    ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), S_OK);
    ASSERT_EQ(Device()->BeginScene(), S_OK);
  }
  Pixels EndFrame() {
    EXPECT_EQ(font->Render(), S_OK) << log.Text();
    Device()->EndScene();
    Pixels pixels{d3d9test::ReadColor(Device(), 0, 0, 640, 480)};
    EXPECT_EQ(pixels.colours.size(), 640u * 480u);
    if (pixels.colours.size() != 640u * 480u) pixels.colours.assign(640 * 480, 0);
    return pixels;
  }
};

// Glyphs show the text's colour where they have ink, blended over the frame
// at their edges; everything else, the seed quad before the text included,
// keeps the frame's colour.
TEST_F(FontImageTest, AScreenTextColoursOnlyItsGlyphs) {
  BeginFrame();
  ASSERT_EQ(font->UpdateAndRender("H_", kRed, kGreen, 32u, 100u, 100u, 1.0f, 0.0f), S_OK);
  const Pixels pixels = EndFrame();

  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inCells = x >= 100 && x < 164 && y >= 100 && y < 132;
      const D3DCOLOR colour = pixels.At(x, y);
      if (!inCells) {
        ASSERT_EQ(colour, kBackground) << x << "," << y;
      } else {
        // A blend of red over the frame: green and blue can only fall.
        ASSERT_LE(Channel(colour, 8), 0x40 + 3) << x << "," << y;
        ASSERT_LE(Channel(colour, 0), 0x60 + 3) << x << "," << y;
        ASSERT_GE(Channel(colour, 16), 0x20 - 3) << x << "," << y;
      }
    }
  }
  EXPECT_GT(pixels.Count(100, 100, 132, 132, kRed), 20);
  // The glyphs stand upright: an underscore lies in the lower half of its cell.
  EXPECT_GT(pixels.Count(132, 116, 164, 132, kRed), 5);
  EXPECT_EQ(pixels.Count(132, 100, 164, 116, kBackground), 32 * 16);
}

TEST_F(FontImageTest, ALaterTextIsDrawnOverAnEarlierOne) {
  BeginFrame();
  ASSERT_EQ(font->UpdateAndRender("W", kRed, 0, 48u, 300u, 200u, 1.0f, 0.0f), S_OK);
  ASSERT_EQ(font->UpdateAndRender("W", kBlue, 0, 48u, 300u, 200u, 1.0f, 0.0f), S_OK);
  const Pixels pixels = EndFrame();
  EXPECT_GT(pixels.Count(300, 200, 348, 248, kBlue), 20);
  EXPECT_EQ(pixels.Count(300, 200, 348, 248, kRed), 0);
}

// A world-space text is depth-tested against the scene, a screen text is not.
// With identity view and projection a world position is its clip position,
// and its z is its depth.
TEST_F(FontImageTest, AWorldTextIsHiddenBehindNearerGeometry) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  Device()->SetTransform(D3DTS_VIEW, &identity);
  Device()->SetTransform(D3DTS_PROJECTION, &identity);

  // A green wall over the left half of the screen, at depth 0.25.
  struct WallVertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  const WallVertex wall[6] = {{-1, 1, 0.25f, kGreen},  {-1, -1, 0.25f, kGreen}, {0, 1, 0.25f, kGreen},
                              {-1, -1, 0.25f, kGreen}, {0, -1, 0.25f, kGreen},  {0, 1, 0.25f, kGreen}};
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(
      Device()->CreateVertexBuffer(sizeof wall, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, &buffer, nullptr),
      S_OK);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, sizeof wall, &data, 0), S_OK);
  std::memcpy(data, wall, sizeof wall);
  buffer->Unlock();

  BeginFrame();
  graphics->DisableTexture(0);
  Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
  Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  Device()->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  Device()->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  Device()->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  Device()->SetStreamSource(0, buffer, 0, sizeof(WallVertex));
  ASSERT_EQ(Device()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), S_OK);

  // "MMMM" from x -0.5 to 0.5 at depth 0.5: pixels 160 to 480, rows 120 to 180.
  ASSERT_EQ(font->UpdateAndRender("MMMM", kRed, 0, 0.25f, D3DXVECTOR3(-0.5f, 0.5f, 0.5f), D3DXVECTOR3(1, 0, 0),
                                  D3DXVECTOR3(0, -1, 0)),
            S_OK);
  // A screen text over the wall.
  ASSERT_EQ(font->UpdateAndRender("MM", kRed, 0, 40u, 60u, 300u, 1.0f, 0.0f), S_OK);
  const Pixels pixels = EndFrame();
  buffer->Release();

  EXPECT_EQ(pixels.Count(162, 122, 318, 178, kRed), 0);
  EXPECT_EQ(pixels.Count(162, 122, 318, 178, kGreen), 156 * 56);
  EXPECT_GT(pixels.Count(322, 122, 478, 178, kRed), 40);
  EXPECT_GT(pixels.Count(60, 300, 140, 340, kRed), 20);
}

}  // namespace
