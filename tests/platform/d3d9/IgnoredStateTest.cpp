// States the OpenGL renderer cannot draw are accepted, as Direct3D accepts
// them, and each is logged once per device on the debugger output.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "DeviceFixture.h"
#include "support/LogCapture.h"

namespace {

// Direct3D values this layer has no names for.
constexpr auto kAlphaTestEnable = static_cast<D3DRENDERSTATETYPE>(15);
constexpr auto kBlendOp = static_cast<D3DRENDERSTATETYPE>(171);
// An operation other than the add, value 1, that the last test sets without a warning.
constexpr DWORD kBlendOpSubtract = 2;
constexpr DWORD kBlendBothSrcAlpha = 12;
constexpr DWORD kBlendFactor = 14;
constexpr auto kAddressU = static_cast<D3DSAMPLERSTATETYPE>(1);
constexpr DWORD kAddressClamp = 3;
constexpr DWORD kFilterAnisotropic = 3;
constexpr DWORD kOpAdd = 7;
// A flag that is ORed onto a texture argument, not an argument by itself: D3DTA_TEXTURE is 2, so 2
// | 0x10 gives the 0x12 that the log entry shows.
constexpr DWORD kArgComplement = 0x10;

// The memset leaves the position at the origin and the linear and quadratic attenuation at zero,
// so callers need to fill in just what they vary.
D3DLIGHT9 PointLight(float range) {
  D3DLIGHT9 light;
  std::memset(&light, 0, sizeof(light));
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Range = range;
  // With the other two terms zero, attenuation is 1 / (1 + 0 * d + 0 * d * d) = 1 at every
  // distance. The light does not fade out before a finite range, which is what the range warning
  // is about.
  light.Attenuation0 = 1.0f;
  return light;
}

class IgnoredStateTest : public DeviceFixture {};

TEST_F(IgnoredStateTest, EachIgnoredStateIsAcceptedAndLoggedOncePerDevice) {
  // One row of the table: a call on the device and the log text it must cause. The device is a
  // parameter because the test replaces it between rounds.
  struct Case {
    const char* entry;  // after "Direct3D9: (WARN) : ignored: "
    std::function<HRESULT(IDirect3DDevice9*)> set;
  };
  // The FVF rows show the whole code in hex: XYZ 0x002 with SPECULAR 0x080 is 0x82, and XYZ with
  // TEX2 0x200 is 0x202.
  const Case cases[] = {
      {"D3DRS_ALPHATESTENABLE = 1", [](IDirect3DDevice9* d) { return d->SetRenderState(kAlphaTestEnable, TRUE); }},
      {"D3DRS_BLENDOP = 2", [](IDirect3DDevice9* d) { return d->SetRenderState(kBlendOp, kBlendOpSubtract); }},
      {"D3DRS_SRCBLEND = 12 (drawn as D3DBLEND_ONE)",
       [](IDirect3DDevice9* d) { return d->SetRenderState(D3DRS_SRCBLEND, kBlendBothSrcAlpha); }},
      {"D3DRS_DESTBLEND = 14 (drawn as D3DBLEND_ONE)",
       [](IDirect3DDevice9* d) { return d->SetRenderState(D3DRS_DESTBLEND, kBlendFactor); }},
      {"D3DRENDERSTATETYPE 250 = 1",
       [](IDirect3DDevice9* d) { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(250), 1); }},
      {"D3DSAMP_ADDRESSU = 3 of sampler 0",
       [](IDirect3DDevice9* d) { return d->SetSamplerState(0, kAddressU, kAddressClamp); }},
      {"D3DSAMP_MINFILTER = 3 of sampler 0 (drawn as D3DTEXF_LINEAR)",
       [](IDirect3DDevice9* d) { return d->SetSamplerState(0, D3DSAMP_MINFILTER, kFilterAnisotropic); }},
      {"sampler 1: D3DSAMP_MAGFILTER 5 = 2",
       [](IDirect3DDevice9* d) { return d->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR); }},
      {"texture stage 1: D3DTSS_COLOROP 1 = 4",
       [](IDirect3DDevice9* d) { return d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE); }},
      {"D3DTSS_COLOROP = 0x7 of stage 0",
       [](IDirect3DDevice9* d) { return d->SetTextureStageState(0, D3DTSS_COLOROP, kOpAdd); }},
      {"D3DTSS_ALPHAARG1 = 0x12 of stage 0",
       [](IDirect3DDevice9* d) {
         return d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE | kArgComplement);
       }},
      {"D3DLIGHT9.Range = 1000 of light 2 (the light reaches beyond it)",
       [](IDirect3DDevice9* d) {
         D3DLIGHT9 light = PointLight(1000.0f);
         return d->SetLight(2, &light);
       }},
      {"light 8, enabled with 8 others (a draw takes the 8 lowest indices)",
       [](IDirect3DDevice9* d) {
         HRESULT hr = D3D_OK;
         // Nine lights, indices 0 to 8, go one past the limit of eight, so index 8 is the one
         // named. The loop stops at the first failure, and the caller then sees that HRESULT.
         for (DWORD index = 0; index < 9 && hr == D3D_OK; ++index) hr = d->LightEnable(index, TRUE);
         return hr;
       }},
      {"D3DMATERIAL9.Power = 200 (drawn as 128)",
       [](IDirect3DDevice9* d) {
         D3DMATERIAL9 material;
         std::memset(&material, 0, sizeof(material));
         // Fixed-function OpenGL takes a specular exponent of at most 128, hence the value in the
         // entry.
         material.Power = 200.0f;
         return d->SetMaterial(&material);
       }},
      {"D3DFVF_SPECULAR in FVF 0x82", [](IDirect3DDevice9* d) { return d->SetFVF(D3DFVF_XYZ | D3DFVF_SPECULAR); }},
      {"texture coordinate sets after the first in FVF 0x202",
       [](IDirect3DDevice9* d) { return d->SetFVF(D3DFVF_XYZ | D3DFVF_TEX2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The whole line is compared, newline included, so a changed prefix or an additional message
    // fails the case.
    const std::string line = std::string("Direct3D9: (WARN) : ignored: ") + c.entry + "\n";
    // The counter hides the fixture's member of the same name, so the calls below must say
    // this->device.
    for (int device = 0; device < 2; ++device) {
      LogCapture log;
      EXPECT_EQ(c.set(this->device), D3D_OK);
      // The same call again must succeed but add no text; a second copy of the line would break
      // the comparison below.
      EXPECT_EQ(c.set(this->device), D3D_OK);
      EXPECT_EQ(log.Text(), line);
      // This runs after the second round too, so the next case starts on a device that has not
      // seen this one's state.
      Recreate(SmallPresentParameters(true));  // a new device logs it again
    }
  }
}

// Stages 1 and 2 both get a texture but one line is expected, naming the first: the warning is
// given once for the kind of state, not once per stage.
TEST_F(IgnoredStateTest, ATextureOnAStageAboveZeroIsLogged) {
  IDirect3DTexture9* texture = MakeTexture(1, 1, {0xFFFFFFFF});
  ASSERT_NE(texture, nullptr);
  LogCapture log;
  EXPECT_EQ(device->SetTexture(1, texture), D3D_OK);
  EXPECT_EQ(device->SetTexture(2, texture), D3D_OK);
  EXPECT_EQ(log.Text(), "Direct3D9: (WARN) : ignored: a texture on stage 1\n");
  // A bound texture is referenced by the device, so both stages are cleared before the test drops
  // its own reference.
  EXPECT_EQ(device->SetTexture(1, nullptr), D3D_OK);
  EXPECT_EQ(device->SetTexture(2, nullptr), D3D_OK);
  texture->Release();
}

// One capture spans all the calls, so a single warning from any of them fails the comparison at
// the end.
TEST_F(IgnoredStateTest, WhatTheRendererDrawsLogsNothing) {
  LogCapture log;
  // The engine's own states, and ignored states at the value the renderer always uses.
  const std::pair<D3DRENDERSTATETYPE, DWORD> renderStates[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},
      {D3DRS_ZENABLE, D3DZB_FALSE},
      {D3DRS_FILLMODE, D3DFILL_WIREFRAME},
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_ZWRITEENABLE, FALSE},
      {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
      {D3DRS_SRCBLEND, D3DBLEND_ZERO},
      {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {D3DRS_DESTBLEND, D3DBLEND_ONE},
      {D3DRS_CULLMODE, D3DCULL_CW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHABLENDENABLE, TRUE},
      {D3DRS_SPECULARENABLE, TRUE},
      {D3DRS_STENCILENABLE, TRUE},
      {D3DRS_STENCILPASS, D3DSTENCILOP_INCR},
      {D3DRS_STENCILFUNC, D3DCMP_EQUAL},
      {D3DRS_STENCILREF, 0},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0xFF505050},
      {kAlphaTestEnable, FALSE},
      {kBlendOp, 1},
  };
  for (const auto& [state, value] : renderStates) EXPECT_EQ(device->SetRenderState(state, value), D3D_OK);
  for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
    EXPECT_EQ(device->SetTextureStageState(0, type, D3DTOP_MODULATE), D3D_OK);
  }
  for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1}) {
    EXPECT_EQ(device->SetTextureStageState(0, type, D3DTA_TEXTURE), D3D_OK);
  }
  for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2}) {
    EXPECT_EQ(device->SetTextureStageState(0, type, D3DTA_DIFFUSE), D3D_OK);
  }
  // Disabling stage 1 is silent, whereas D3DTOP_MODULATE on the same stage is logged in the first
  // test.
  EXPECT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), D3D_OK);
  EXPECT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(device->SetSamplerState(0, kAddressU, 1), D3D_OK);  // wrap
  for (DWORD stage = 0; stage < 8; ++stage) EXPECT_EQ(device->SetTexture(stage, nullptr), D3D_OK);
  // The codes are XYZ | NORMAL, XYZRHW | DIFFUSE | TEX1, XYZ | DIFFUSE | TEX1 and plain XYZ.
  for (DWORD fvf : {0x012u, 0x144u, 0x142u, 0x002u}) EXPECT_EQ(device->SetFVF(fvf), D3D_OK);
  // The same range of 1000 is logged for a point light, so the type alone must make the difference
  // here.
  D3DLIGHT9 directional = PointLight(1000.0f);
  directional.Type = D3DLIGHT_DIRECTIONAL;  // Direct3D gives directional lights no range either
  EXPECT_EQ(device->SetLight(0, &directional), D3D_OK);
  // About the square root of FLT_MAX, so that its square still fits in a float.
  D3DLIGHT9 unlimited = PointLight(1.8446743e19f);  // the largest range Direct3D knows
  EXPECT_EQ(device->SetLight(1, &unlimited), D3D_OK);
  // Exactly eight lights, the most a draw takes; a ninth would be logged. Indices 2 to 7 are
  // enabled without a SetLight in this test.
  for (DWORD index = 0; index < 8; ++index) EXPECT_EQ(device->LightEnable(index, TRUE), D3D_OK);
  EXPECT_EQ(log.Text(), "");
}

}  // namespace
