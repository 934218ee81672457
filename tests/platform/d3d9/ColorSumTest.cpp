// A lit draw without a texture gets its specular colour summed into the diffuse
// one at the vertices, which spares the rasteriser a second colour, only where
// no vertex's colour can clamp: everywhere else, and under a texture, OpenGL
// keeps the specular colour apart, as Direct3D adds it after texturing. Either
// way the picture is the one a white texture in between gives.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceFixture.h"

using namespace d3d9test;

namespace {

D3DCOLORVALUE Value(float r, float g, float b) { return {r, g, b, 1.0f}; }

struct ColorSumCase {
  const char* name;
  float lightDiffuse;   // grey
  float lightSpecular;  // grey
  float attenuation0;
  float normalLength;
  float worldScale;
  bool specularEnable;
  bool summed;  // one colour expected
};

class ColorSumTest : public DeviceFixture {
 protected:
  void Scene(const ColorSumCase& c) {
    Unlit();
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specularEnable);
    D3DMATERIAL9 material;
    std::memset(&material, 0, sizeof(material));
    material.Diffuse = Value(0.5f, 0.8f, 0.3f);
    material.Ambient = Value(0.2f, 0.2f, 0.2f);
    material.Specular = Value(1.0f, 1.0f, 1.0f);
    material.Power = 4.0f;
    device->SetMaterial(&material);
    D3DLIGHT9 light;
    std::memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = Value(c.lightDiffuse, c.lightDiffuse, c.lightDiffuse);
    light.Specular = Value(c.lightSpecular, c.lightSpecular, c.lightSpecular);
    light.Position = {0.3f, 0.2f, -0.4f};
    light.Range = 100.0f;
    light.Attenuation0 = c.attenuation0;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    D3DMATRIX world;
    std::memset(&world, 0, sizeof(world));
    world._11 = world._22 = world._33 = c.worldScale;
    world._44 = 1.0f;
    device->SetTransform(D3DTS_WORLD, &world);
  }

  // A quad over most of the target, normals toward the viewer at the given length.
  std::vector<D3DCOLOR> Frame(const ColorSumCase& c, GLint* control) {
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    const float s = 0.9f / c.worldScale, n = -c.normalLength;
    LitVertex a{-s, s, 0.5f, 0, 0, n}, b{s, s, 0.5f, 0, 0, n}, cc{-s, -s, 0.5f, 0, 0, n}, d{s, -s, 0.5f, 0, 0, n};
    EXPECT_EQ(Draw(std::vector<LitVertex>{a, b, cc, cc, b, d}, kLitFvf), D3D_OK);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, control);
    return ReadColor(device, 0, 0, 64, 64);
  }
};

TEST_F(ColorSumTest, OneColourOnlyWhereNoVertexClampsAndThePictureStays) {
  const ColorSumCase cases[] = {
      {"dim light", 0.5f, 0.3f, 1.0f, 1.0f, 1.0f, true, true},
      {"no specular", 0.5f, 0.3f, 1.0f, 1.0f, 1.0f, false, true},
      {"diffuse and specular past 1", 0.9f, 0.6f, 1.0f, 1.0f, 1.0f, true, false},
      {"attenuation that brightens", 0.5f, 0.3f, 0.5f, 1.0f, 1.0f, true, false},
      {"normals longer than 1", 0.5f, 0.3f, 1.0f, 1.5f, 1.0f, true, false},
      {"a scaled world", 0.5f, 0.3f, 1.0f, 1.0f, 2.0f, true, false},
      {"a negative light", -0.2f, 0.3f, 1.0f, 1.0f, 1.0f, true, false},
  };
  IDirect3DTexture9* white = MakeTexture(1, 1, {0xFFFFFFFF});
  ASSERT_NE(white, nullptr);
  for (const ColorSumCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene(c);
    GLint control = 0;
    const std::vector<D3DCOLOR> untextured = Frame(c, &control);
    EXPECT_EQ(control, c.summed ? GL_SINGLE_COLOR : GL_SEPARATE_SPECULAR_COLOR);
    // The same draw with a white texture in between: the specular colour apart.
    device->SetTexture(0, white);
    const std::vector<D3DCOLOR> textured = Frame(c, &control);
    device->SetTexture(0, nullptr);
    EXPECT_EQ(control, GL_SEPARATE_SPECULAR_COLOR);
    ASSERT_EQ(untextured.size(), textured.size());
    int worst = 0;
    for (size_t i = 0; i < textured.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        const int difference = static_cast<int>((untextured[i] >> shift) & 0xFF) - ((textured[i] >> shift) & 0xFF);
        worst = std::max(worst, std::abs(difference));
      }
    }
    EXPECT_LE(worst, 1);
    EXPECT_NE(textured[32 * 64 + 32], 0xFF000000u);
  }
  white->Release();
}

TEST_F(ColorSumTest, NormalsWrittenAgainAreCheckedAgain) {
  // The longest normal of a buffer is kept between draws until the buffer is locked.
  const ColorSumCase dim = {"dim light", 0.5f, 0.3f, 1.0f, 1.0f, 1.0f, true, true};
  Scene(dim);
  const float s = 0.9f;
  std::vector<LitVertex> quad = {{-s, s, 0.5f, 0, 0, -1},  {s, s, 0.5f, 0, 0, -1}, {-s, -s, 0.5f, 0, 0, -1},
                                 {-s, -s, 0.5f, 0, 0, -1}, {s, s, 0.5f, 0, 0, -1}, {s, -s, 0.5f, 0, 0, -1}};
  const UINT bytes = static_cast<UINT>(quad.size() * sizeof(LitVertex));
  IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(quad.data(), bytes);
  ASSERT_NE(buffer, nullptr);
  device->SetStreamSource(0, buffer, 0, sizeof(LitVertex));
  device->SetFVF(kLitFvf);
  device->BeginScene();
  GLint control = 0;
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  EXPECT_EQ(control, GL_SINGLE_COLOR);
  void* memory = nullptr;
  ASSERT_EQ(buffer->Lock(0, bytes, &memory, 0), D3D_OK);
  for (LitVertex& vertex : quad) vertex.nz = -1.5f;
  std::memcpy(memory, quad.data(), bytes);
  ASSERT_EQ(buffer->Unlock(), D3D_OK);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  EXPECT_EQ(control, GL_SEPARATE_SPECULAR_COLOR);
  device->EndScene();
  device->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();
}

}  // namespace
