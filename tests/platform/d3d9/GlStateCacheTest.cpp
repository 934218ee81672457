// The device sends OpenGL only what changed since the last draw: what did change
// must still arrive, also where OpenGL keeps state in another form than it was
// sent. The oracle is the same last draw on a fresh device.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "DeviceFixture.h"

using namespace d3d9test;

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;

D3DCOLORVALUE Value(float r, float g, float b) { return {r, g, b, 1.0f}; }

// A quad facing the viewer with normals, at z = 0.5 in clip space.
std::vector<LitVertex> LitQuad() {
  LitVertex a{-0.5f, 0.5f, 0.5f, 0, 0, -1}, b{0.5f, 0.5f, 0.5f, 0, 0, -1};
  LitVertex c{-0.5f, -0.5f, 0.5f, 0, 0, -1}, d{0.5f, -0.5f, 0.5f, 0, 0, -1};
  return {a, b, c, c, b, d};
}

D3DMATRIX Translation(float x, float y, float z) {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof(m));
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

class GlStateCacheTest : public DeviceFixture {
 protected:
  // Lighting on, one point light in front of the quad, a material with every term.
  void LitScene() {
    Unlit();
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    D3DMATERIAL9 material;
    std::memset(&material, 0, sizeof(material));
    material.Diffuse = Value(0.2f, 0.9f, 0.4f);
    material.Ambient = Value(0.5f, 0.5f, 0.5f);
    device->SetMaterial(&material);
    D3DLIGHT9 light;
    std::memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = Value(1.0f, 1.0f, 1.0f);
    light.Position = {0.6f, 0.0f, 0.1f};
    light.Attenuation0 = 1.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
  }

  std::vector<D3DCOLOR> Frame(const std::function<void()>& last) {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    last();
    return ReadColor(device, 0, 0, kSize, kSize);
  }
};

TEST_F(GlStateCacheTest, ALightSentUnderOneViewIsSentAgainUnderTheNext) {
  // The camera moves right: the light, fixed in the world, moves left on screen.
  // OpenGL took the light's position under the view of the first draw.
  auto moved = [this] {
    LitScene();
    D3DMATRIX view = Translation(-0.4f, 0.0f, 0.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    D3DMATRIX world = Translation(0.4f, 0.0f, 0.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(Draw(LitQuad(), kLitFvf), D3D_OK);
  };
  std::vector<D3DCOLOR> fresh = Frame(moved);
  EXPECT_NE(fresh[32 * kSize + 32], 0xFF000000u);
  Recreate(SmallPresentParameters(true));
  LitScene();
  ASSERT_EQ(Draw(LitQuad(), kLitFvf), D3D_OK);
  EXPECT_TRUE(Frame(moved) == fresh);
}

TEST_F(GlStateCacheTest, ARepeatedDrawSendsOnlyTheDraw) {
  LitScene();
  std::vector<LitVertex> quad = LitQuad();
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(quad.data(), static_cast<UINT>(quad.size() * sizeof(LitVertex)));
  ASSERT_NE(vb, nullptr);
  device->SetStreamSource(0, vb, 0, sizeof(LitVertex));
  device->SetFVF(kLitFvf);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  const uint64_t before = GetGlCallCount(device);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);  // the value in force: nothing to send
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  EXPECT_EQ(GetGlCallCount(device) - before, 1u);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}

TEST_F(GlStateCacheTest, AClearOfWhatTheBuffersHoldSendsNothing) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kRed, 0.5f, 4), D3D_OK);
  const uint64_t before = GetGlCallCount(device);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kRed, 0.5f, 4), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 4), D3D_OK);
  EXPECT_EQ(GetGlCallCount(device), before);
  EXPECT_EQ(ReadPixel(device, 1, 1), kRed);
}

}  // namespace
