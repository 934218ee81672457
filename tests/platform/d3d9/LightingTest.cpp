// Pixel tests of fixed-function lighting: a point light straight over a quad, so
// that every vertex of the quad gets the same colour and the formula can be checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "DeviceFixture.h"

using d3d9test::ReadPixel;

namespace {

constexpr float kHalf = 0.25f;  // the quad spans [-kHalf, kHalf] in x and y
constexpr float kQuadZ = 0.5f;

struct Rgb {
  float r, g, b;
};

D3DCOLORVALUE Value(float r, float g, float b) { return {r, g, b, 1.0f}; }

D3DCOLOR ToColor(Rgb c) {
  auto channel = [](float v) { return static_cast<DWORD>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255)); };
  return D3DCOLOR_XRGB(channel(c.r), channel(c.g), channel(c.b));
}

struct LightCase {
  const char* name;
  float height;  // light above the quad's centre, toward the viewer
  float a0, a1, a2;
  D3DCOLOR globalAmbient;
  float lightAmbient;
  bool specular;
  float viewShift;  // the camera moved back by this much
  bool normals;
  bool directional;
};

class LightingTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Unlit();
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    std::memset(&material, 0, sizeof(material));
    material.Diffuse = Value(1.0f, 0.5f, 0.25f);
    material.Ambient = Value(0.5f, 0.5f, 0.5f);
    material.Specular = Value(1.0f, 1.0f, 1.0f);
    material.Emissive = Value(0.1f, 0.0f, 0.0f);
    material.Power = 8.0f;
  }

  // Direct3D's lighting equation at one corner of the quad (all corners agree).
  D3DCOLOR Expected(const LightCase& c) const {
    const float p[3] = {kHalf, kHalf, kQuadZ + c.viewShift};  // view space
    const float light[3] = {0.0f, 0.0f, kQuadZ + c.viewShift - c.height};
    float l[3] = {light[0] - p[0], light[1] - p[1], light[2] - p[2]};
    float d = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    float att = c.directional ? 1.0f : 1.0f / (c.a0 + c.a1 * d + c.a2 * d * d);
    float nDotL = c.directional ? 1.0f : c.height / d;
    if (!c.normals) nDotL = 0.0f;
    float ga = static_cast<float>(c.globalAmbient & 0xFF) / 255.0f;
    float diffuse = 0.8f * nDotL * att;
    float ambient = ga + c.lightAmbient * att;
    float spec = 0.0f;
    if (c.specular && nDotL > 0.0f) {
      float v[3] = {-p[0], -p[1], -p[2]};
      float vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      float h[3] = {l[0] / d + v[0] / vl, l[1] / d + v[1] / vl, l[2] / d + v[2] / vl};
      float hl = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
      float nDotH = -h[2] / hl;  // the normal is (0, 0, -1)
      spec = std::pow(std::max(0.0f, nDotH), material.Power) * att;
    }
    Rgb lit = {0.1f + 0.5f * ambient + 1.0f * diffuse, 0.5f * ambient + 0.5f * diffuse,
               0.5f * ambient + 0.25f * diffuse};
    lit = {std::min(1.0f, lit.r) + spec, std::min(1.0f, lit.g) + spec, std::min(1.0f, lit.b) + spec};
    return ToColor(lit);
  }

  D3DMATERIAL9 material;
};

TEST_F(LightingTest, FixedFunctionLightingMatchesDirect3DsEquation) {
  const LightCase cases[] = {
      {"diffuse", 0.3f, 1, 0, 0, 0, 0, false, 0, true, false},
      {"linear attenuation", 0.3f, 0.5f, 1, 0, 0, 0, false, 0, true, false},
      {"quadratic fall-off, near", 0.2f, 0.2f, 0, 4, 0, 0, false, 0, true, false},
      {"quadratic fall-off, far", 0.45f, 0.2f, 0, 4, 0, 0, false, 0, true, false},
      {"global ambient", 0.3f, 1, 0, 0, 0xFF505050, 0, false, 0, true, false},
      {"light ambient, attenuated", 0.3f, 0.5f, 1, 0, 0, 0.4f, false, 0, true, false},
      {"specular on gives a highlight", 0.3f, 1, 0, 0, 0, 0, true, 0, true, false},
      {"light stays in world space when the view moves", 0.3f, 0.5f, 1, 0, 0, 0, false, 0.3f, true, false},
      {"no normal: ambient and emissive only", 0.3f, 1, 0, 0, 0xFF505050, 0, false, 0, false, false},
      {"directional", 0.3f, 1, 0, 0, 0, 0, false, 0, true, true},
  };
  for (const LightCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    D3DMATRIX view;
    std::memset(&view, 0, sizeof(view));
    view._11 = view._22 = view._33 = view._44 = 1.0f;
    view._43 = c.viewShift;
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_AMBIENT, c.globalAmbient);
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    D3DLIGHT9 light;
    std::memset(&light, 0, sizeof(light));
    light.Type = c.directional ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
    light.Diffuse = Value(0.8f, 0.8f, 0.8f);
    light.Specular = Value(1.0f, 1.0f, 1.0f);
    light.Ambient = Value(c.lightAmbient, c.lightAmbient, c.lightAmbient);
    light.Position = {0.0f, 0.0f, kQuadZ - c.height};  // world space
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Range = 1000.0f;
    light.Attenuation0 = c.a0;
    light.Attenuation1 = c.a1;
    light.Attenuation2 = c.a2;
    ASSERT_EQ(device->SetLight(3, &light), D3D_OK);
    ASSERT_EQ(device->LightEnable(3, TRUE), D3D_OK);

    const float s = kHalf;
    if (c.normals) {
      std::vector<LitVertex> quad = {{-s, s, kQuadZ, 0, 0, -1},  {s, s, kQuadZ, 0, 0, -1}, {-s, -s, kQuadZ, 0, 0, -1},
                                     {-s, -s, kQuadZ, 0, 0, -1}, {s, s, kQuadZ, 0, 0, -1}, {s, -s, kQuadZ, 0, 0, -1}};
      ASSERT_EQ(Draw(quad, kLitFvf), D3D_OK);
    } else {
      std::vector<D3DVECTOR> quad = {{-s, s, kQuadZ},  {s, s, kQuadZ}, {-s, -s, kQuadZ},
                                     {-s, -s, kQuadZ}, {s, s, kQuadZ}, {s, -s, kQuadZ}};
      ASSERT_EQ(Draw(quad, D3DFVF_XYZ), D3D_OK);
    }
    EXPECT_TRUE(ColorNear(Expected(c), ReadPixel(device, 32, 32), 3));
  }
}

// Direct3D's spot factor: full inside the inner cone, none outside the outer one,
// ((cos a - cos Phi/2) / (cos Theta/2 - cos Phi/2)) ^ Falloff in between.
float SpotFactor(float angle, float theta, float phi, float falloff) {
  const float inner = std::cos(theta / 2), outer = std::cos(phi / 2), rho = std::cos(angle);
  if (rho > inner) return 1.0f;
  if (rho <= outer) return 0.0f;
  return std::pow((rho - outer) / (inner - outer), falloff);
}

// A spot light at the eye looks straight at a quad lit per vertex, one vertex on
// every pixel centre: along a row, pixel x sees the light at atan((x / 32 - 1) / 0.5).
TEST_F(LightingTest, SpotLightsLightInsideTheirConeAndFallOffToItsEdge) {
  constexpr float kDegree = 3.14159265f / 180.0f;
  constexpr float kDepth = 0.5f;  // the quad's distance from the light
  struct SpotCase {
    const char* name;
    float thetaDegrees, phiDegrees, falloff;
    int insideX;  // a pixel between the centre and the outer cone
    int outsideX;
  };
  const SpotCase cases[] = {
      {"falloff between the cones", 40, 80, 1, 41, 50},
      {"a hard edge lights fully up to it", 80, 80, 1, 44, 50},
      {"a steep falloff", 20, 100, 3, 41, 55},
  };
  material.Diffuse = Value(1, 1, 1);
  material.Ambient = material.Specular = material.Emissive = Value(0, 0, 0);
  device->SetMaterial(&material);
  // The quad: 64 x 64 cells over the whole target, facing the light.
  std::vector<LitVertex> quad;
  auto corner = [](int i, int j) { return LitVertex{i / 32.0f - 1, 1 - j / 32.0f, kDepth, 0, 0, -1}; };
  for (int j = 0; j < 64; ++j) {
    for (int i = 0; i < 64; ++i) {
      for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}}) {
        quad.push_back(corner(i + di, j + dj));
      }
    }
  }
  for (const SpotCase& c : cases) {
    SCOPED_TRACE(c.name);
    D3DLIGHT9 light;
    std::memset(&light, 0, sizeof(light));
    light.Type = D3DLIGHT_SPOT;
    light.Diffuse = Value(1, 1, 1);
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Range = 1000.0f;
    light.Attenuation0 = 1.0f;
    light.Theta = c.thetaDegrees * kDegree;
    light.Phi = c.phiDegrees * kDegree;
    light.Falloff = c.falloff;
    ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(Draw(quad, kLitFvf), D3D_OK);
    for (int x : {32, c.insideX, c.outsideX}) {
      SCOPED_TRACE(x);
      const float angle = std::atan((x / 32.0f - 1) / kDepth);
      const float lit = std::cos(angle) * SpotFactor(angle, light.Theta, light.Phi, light.Falloff);
      EXPECT_TRUE(ColorNear(ToColor({lit, lit, lit}), ReadPixel(device, x, 32), 6));
    }
  }
}

TEST_F(LightingTest, SpecularIsAddedAfterTheTexture) {
  // A black texture modulates the lit colour to black; the highlight still shows on top.
  struct TexturedLitVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFF000000});
  ASSERT_NE(texture, nullptr);
  device->SetTexture(0, texture);
  material.Emissive = Value(0, 0, 0);
  device->SetMaterial(&material);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  D3DLIGHT9 light;
  std::memset(&light, 0, sizeof(light));
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = Value(1, 1, 1);
  light.Specular = Value(1, 1, 1);
  light.Position = {0.0f, 0.0f, 0.0f};
  light.Range = 1000.0f;
  light.Attenuation0 = 1.0f;
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  const float s = 0.05f;
  std::vector<TexturedLitVertex> quad = {{-s, s, kQuadZ, 0, 0, -1, 0, 0},  {s, s, kQuadZ, 0, 0, -1, 0, 0},
                                         {-s, -s, kQuadZ, 0, 0, -1, 0, 0}, {-s, -s, kQuadZ, 0, 0, -1, 0, 0},
                                         {s, s, kQuadZ, 0, 0, -1, 0, 0},   {s, -s, kQuadZ, 0, 0, -1, 0, 0}};
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Draw(quad, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), D3D_OK);
  // Light and eye both sit on the axis: the highlight is nearly full at the quad's centre.
  D3DCOLOR centre = ReadPixel(device, 32, 32);
  EXPECT_GE(centre & 0xFF, 200u);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  ASSERT_EQ(Draw(quad, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1), D3D_OK);
  EXPECT_EQ(ReadPixel(device, 32, 32), 0xFF000000u);
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(LightingTest, LightingOffUsesTheVertexColourAndPretransformedIsNeverLit) {
  device->SetRenderState(D3DRS_LIGHTING, TRUE);  // no light is enabled: lit geometry would be black
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Draw(ScreenQuad(0, 0, 32, 64, 0xFF123456), kScreenFvf), D3D_OK);
  EXPECT_EQ(ReadPixel(device, 10, 10), 0xFF123456u);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  ASSERT_EQ(Draw(FullQuad(0xFF654321, 0.5f), kColorFvf), D3D_OK);
  EXPECT_EQ(ReadPixel(device, 10, 10), 0xFF654321u);
  // Without a diffuse component, unlit vertices are white.
  std::vector<D3DVECTOR> quad = {{-1, 1, 0.5f},  {1, 1, 0.5f}, {-1, -1, 0.5f},
                                 {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
  ASSERT_EQ(Draw(quad, D3DFVF_XYZ), D3D_OK);
  EXPECT_EQ(ReadPixel(device, 10, 10), 0xFFFFFFFFu);
}

}  // namespace
