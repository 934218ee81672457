// Stencil shadows on the OpenGL device: a box floating over a floor slab, lit
// by one point light, checked through the stencil and colour read-back.
#include <cmath>

#include "StencilShadowTestSupport.h"
#include "graphics/ShadowDebugFlags.h"

namespace {

const D3DXVECTOR3 kLight(-80, 150, -60);
const D3DXVECTOR3 kEye(120, 160, -220);

class StencilShadowImageTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(graphics->SetLightning(true, 0xFF202020), S_OK);
    const D3DXVECTOR3 at(0, 10, 0), up(0, 1, 0);
    ASSERT_EQ(graphics->SetCamera(&kEye, &at, &up), S_OK);
    const D3DLIGHT9 light = PointLight(kLight.x, kLight.y, kLight.z);
    ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
  }
  void TearDown() override {
    DrawShadowVolume = false;
    DrawPossibleSilhouette = false;
    GraphicsTest::TearDown();
  }
};

// A floor slab with its top at y = 0, and a 20 x 20 x 20 box centred at
// `centre` in its own coordinates.
class FloorAndBox {
 public:
  FloorAndBox(TSGraphics* graphics, D3DXVECTOR3 centre)
      : floor(graphics, SlabMesh(150, 0, 5, 12)),
        box(graphics, BoxMesh(centre - D3DXVECTOR3(10, 10, 10), centre + D3DXVECTOR3(10, 10, 10)),
            {0.8f, 0.5f, 0.3f, 1.0f}) {}
  MeshCaster floor;
  MeshCaster box;
};

// A floor point in the box's shadow, and one beside it on the camera's side,
// where the box hides nothing.
struct ShadowProbe {
  D3DXVECTOR3 inShadow, beside;
};
ShadowProbe Probe(const D3DXVECTOR3& boxCentre) {
  ShadowProbe p;
  p.inShadow = ShadowOnPlane(kLight, boxCentre);
  D3DXVECTOR3 along = p.inShadow - kLight;
  along.y = 0;
  D3DXVECTOR3 across(-along.z, 0, along.x);
  D3DXVec3Normalize(&across, &across);
  const D3DXVECTOR3 left = p.inShadow + across * 45.0f, right = p.inShadow - across * 45.0f;
  D3DXVECTOR3 toLeft = left - kEye, toRight = right - kEye;
  p.beside = D3DXVec3Length(&toLeft) < D3DXVec3Length(&toRight) ? left : right;
  return p;
}

TEST_F(StencilShadowImageTest, TheBoxShadowsTheFloorAndItsOwnFarSide) {
  const D3DXVECTOR3 centre(0, 40, 0);
  FloorAndBox scene(graphics, centre);
  ASSERT_EQ(scene.floor.Register(), S_OK);
  ASSERT_EQ(scene.box.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);

  const ShadowProbe p = Probe(centre);
  const Pixel shadow = Project(Device(), p.inShadow);
  EXPECT_NE(StencilAt(Device(), shadow), 0);
  const Pixel lit = Project(Device(), p.beside);
  EXPECT_EQ(StencilAt(Device(), lit), 0);
  EXPECT_LT(Brightness(Device(), shadow) * 2, Brightness(Device(), lit));
  // The front faces the light, the side towards +x away from it.
  const Pixel front = Project(Device(), centre + D3DXVECTOR3(0, 0, -10));
  const Pixel away = Project(Device(), centre + D3DXVECTOR3(10, 0, 0));
  EXPECT_EQ(StencilAt(Device(), front), 0);
  EXPECT_NE(StencilAt(Device(), away), 0);
  EXPECT_LT(Brightness(Device(), away) * 2, Brightness(Device(), front));
}

TEST_F(StencilShadowImageTest, AMovedBoxCastsItsShadowWhereItIs) {
  // The box round the origin, put in place by its world matrix only.
  FloorAndBox scene(graphics, D3DXVECTOR3(0, 0, 0));
  ASSERT_EQ(scene.floor.Register(), S_OK);
  ASSERT_EQ(scene.box.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  const D3DXVECTOR3 first(0, 40, 0), second(-50, 40, 40);
  D3DXMATRIX there;
  D3DXMatrixTranslation(&there, first.x, first.y, first.z);
  scene.box.SetMatrix(there);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  const Pixel firstShadow = Project(Device(), Probe(first).inShadow);
  EXPECT_NE(StencilAt(Device(), firstShadow), 0);

  // Scaled, turned and moved: the shadow follows, and where it was is lit.
  D3DXMATRIX scale, turn, move;
  D3DXMatrixScaling(&scale, 1.5f, 1.5f, 1.5f);
  D3DXMatrixRotationY(&turn, 0.6f);
  D3DXMatrixTranslation(&move, second.x, second.y, second.z);
  scene.box.SetMatrix(scale * turn * move);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  const ShadowProbe p = Probe(second);
  const Pixel shadow = Project(Device(), p.inShadow);
  EXPECT_NE(StencilAt(Device(), shadow), 0);
  EXPECT_EQ(StencilAt(Device(), firstShadow), 0);
  const Pixel lit = Project(Device(), p.beside);
  EXPECT_EQ(StencilAt(Device(), lit), 0);
  EXPECT_LT(Brightness(Device(), shadow) * 2, Brightness(Device(), lit));
  EXPECT_LT(Brightness(Device(), shadow) * 2, Brightness(Device(), firstShadow));
}

TEST_F(StencilShadowImageTest, VisibleVolumesAreAddedToThePicture) {
  const D3DXVECTOR3 centre(0, 40, 0);
  FloorAndBox scene(graphics, centre);
  ASSERT_EQ(scene.floor.Register(), S_OK);
  ASSERT_EQ(scene.box.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  const Pixel shadow = Project(Device(), Probe(centre).inShadow);
  // Far from the box and its volume.
  const Pixel aside = Project(Device(), D3DXVECTOR3(-70, 0, -100));
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  const float hiddenShadow = Brightness(Device(), shadow), hiddenAside = Brightness(Device(), aside);
  const std::vector<BYTE> hiddenStencil = d3d9test::ReadStencil(Device(), 0, 0, 640, 480);

  DrawShadowVolume = true;
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_GT(Brightness(Device(), shadow), hiddenShadow + 10);
  EXPECT_NEAR(Brightness(Device(), aside), hiddenAside, 2);
  // Counted as before.
  EXPECT_EQ(d3d9test::ReadStencil(Device(), 0, 0, 640, 480), hiddenStencil);
}

TEST_F(StencilShadowImageTest, SilhouettesAreDrawnAsWhiteLines) {
  const D3DXVECTOR3 centre(0, 40, 0);
  FloorAndBox scene(graphics, centre);
  ASSERT_EQ(scene.floor.Register(), S_OK);
  ASSERT_EQ(scene.box.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  auto whitePixels = [&] {
    int white = 0;
    for (D3DCOLOR c : d3d9test::ReadColor(Device(), 0, 0, 640, 480)) {
      if ((c & 0xF0F0F0) == 0xF0F0F0) ++white;
    }
    return white;
  };
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(whitePixels(), 0);
  const std::vector<BYTE> stencil = d3d9test::ReadStencil(Device(), 0, 0, 640, 480);

  DrawPossibleSilhouette = true;
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  // The box's silhouette and the lines from it down to the floor.
  EXPECT_GT(whitePixels(), 150);
  // The edge between the lit top and the far side is one of them.
  const Pixel edge = Project(Device(), centre + D3DXVECTOR3(10, 10, 0));
  int whiteNearEdge = 0;
  for (D3DCOLOR c : d3d9test::ReadColor(Device(), edge.x - 2, edge.y - 2, 5, 5)) {
    if ((c & 0xF0F0F0) == 0xF0F0F0) ++whiteNearEdge;
  }
  EXPECT_GT(whiteNearEdge, 0);
  // The lines leave the counts alone.
  EXPECT_EQ(d3d9test::ReadStencil(Device(), 0, 0, 640, 480), stencil);
}

}  // namespace
