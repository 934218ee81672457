// Lighting switch, light slots, the stencil-shadow switch and the camera.
#include <algorithm>

#include "GraphicsTestSupport.h"

namespace {

using d3d9test::Call;

class GraphicsLightsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // Most tests here add lights, and SetLight is refused while lighting is off.
    ASSERT_EQ(graphics->SetLightning(true, 0xFF505050), S_OK);
  }
  // The device index of each slot, -1 for a slot never used; "+" marks a slot switched on.
  std::string Slots() {
    // A slot holding light 3 that is switched off reads "3 ", and one that is on reads "3+ ". The
    // index stays after switching off, so the text tells a used slot from an untouched one.
    std::string text;
    for (unsigned i = 0; i < MAXACTIVELIGHTS; ++i) {
      const LightSlot& slot = graphics->GetLightSlot(i);
      text += std::to_string(slot.index) + (slot.enabled ? "+ " : " ");
    }
    return text;
  }
};

// One SetLight call and the result it must give. The steps of a case run on the same manager, so
// each depends on the slots left by those before it.
struct SlotStep {
  unsigned index;
  bool enable;
  HRESULT result;
};

struct SlotCase {
  const char* name;
  std::vector<SlotStep> steps;
  std::string slots;
};
void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.name; }

class LightSlotTest : public GraphicsLightsTest, public testing::WithParamInterface<SlotCase> {};

TEST_P(LightSlotTest, ChoosesTheSlotOfTheIndexOrTheFirstFreeOne) {
  const D3DLIGHT9 light = PointLight(0, 10, 0);
  for (const SlotStep& step : GetParam().steps) {
    EXPECT_EQ(graphics->SetLight(step.index, step.enable, &light), step.result) << step.index;
  }
  EXPECT_EQ(Slots(), GetParam().slots);
  // A step expected to give E_FAIL means that all slots were taken by other lights. That must log
  // its message once, and the other cases must not log it at all.
  const bool overflow = std::any_of(GetParam().steps.begin(), GetParam().steps.end(),
                                    [](const SlotStep& s) { return s.result == E_FAIL; });
  EXPECT_EQ(log.Count("Error : \"Can't active more than MAXACTIVELIGHTS lights\""), overflow ? 1 : 0);
}

// A light already in a slot goes back to it. Otherwise a slot that is unused or switched off is
// taken: with 0 to 3 in place and 1 switched off, light 7 goes into the second slot. When all four
// are on, an unknown index gives E_FAIL even for switching off, as the search fails before the
// request matters.
INSTANTIATE_TEST_SUITE_P(
    Sequences, LightSlotTest,
    testing::Values(
        SlotCase{"SameIndexSameSlot", {{0, true, S_OK}, {0, true, S_OK}}, "0+ -1 -1 -1 "},
        SlotCase{"OffThenOnAgain", {{0, true, S_OK}, {0, false, S_OK}, {0, true, S_OK}}, "0+ -1 -1 -1 "},
        SlotCase{"OffKeepsTheIndex", {{3, true, S_OK}, {3, false, S_OK}}, "3 -1 -1 -1 "},
        SlotCase{"OffWithoutSlotChangesNothing", {{6, false, S_OK}}, "-1 -1 -1 -1 "},
        SlotCase{"FifthLight",
                 {{0, true, S_OK}, {1, true, S_OK}, {2, true, S_OK}, {3, true, S_OK}, {5, true, E_FAIL}},
                 "0+ 1+ 2+ 3+ "},
        SlotCase{"FifthLightOff",
                 {{0, true, S_OK}, {1, true, S_OK}, {2, true, S_OK}, {3, true, S_OK}, {5, false, E_FAIL}},
                 "0+ 1+ 2+ 3+ "},
        SlotCase{
            "FreedSlotTakesANewIndex",
            {{0, true, S_OK}, {1, true, S_OK}, {2, true, S_OK}, {3, true, S_OK}, {1, false, S_OK}, {7, true, S_OK}},
            "0+ 7+ 2+ 3+ "}),
    [](const testing::TestParamInfo<SlotCase>& info) { return info.param.name; });

TEST_F(GraphicsLightsTest, WithoutShadowsLightsGoStraightToTheDevice) {
  const D3DLIGHT9 first = PointLight(0, 10, 0), second = PointLight(5, 5, 5);
  ASSERT_EQ(graphics->SetLight(0, true, &first), S_OK);
  ASSERT_EQ(graphics->SetLight(0, false, &first), S_OK);
  EXPECT_FALSE(d3d9test::IsLightEnabled(Device(), 0));
  // Same index with another light: the position must change both on the device and in the slot's
  // record.
  ASSERT_EQ(graphics->SetLight(0, true, &second), S_OK);
  EXPECT_TRUE(d3d9test::IsLightEnabled(Device(), 0));
  D3DLIGHT9 applied{};
  ASSERT_TRUE(d3d9test::GetLight(Device(), 0, &applied));
  EXPECT_EQ(applied.Position.x, 5.0f);
  EXPECT_EQ(graphics->GetLightSlot(0).light.Position.x, 5.0f);
}

TEST_F(GraphicsLightsTest, LightsNeedLightingAndARecord) {
  const D3DLIGHT9 light = PointLight(0, 10, 0);
  EXPECT_EQ(graphics->SetLight(0, true, nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Msg : 'Invalid Call/Param'"));
  ASSERT_EQ(graphics->SetLightning(false, 0), S_OK);
  log.Clear();
  EXPECT_EQ(graphics->SetLight(0, true, &light), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains(
      "[TSGraphics::SetLight()] Error : \"Called function return E_FAIL (0x80004005), Msg : 'Assertion Failed'"));
  // The refusal comes before any work, so neither a slot nor the device light has changed.
  EXPECT_EQ(Slots(), "-1 -1 -1 -1 ");
  EXPECT_FALSE(d3d9test::IsLightEnabled(Device(), 0));
}

TEST_F(GraphicsLightsTest, AFailedDeviceLightIsReported) {
  const D3DLIGHT9 light = PointLight(0, 10, 0);
  d3d9test::FailCall(Call::LightEnable, D3DERR_INVALIDCALL);
  EXPECT_EQ(graphics->SetLight(1, true, &light), TSE_SUBFUNCTION);
  // Together with the next check this fixes the order of work: enable on the device, then fill the
  // slot, then send the light. A refused enable therefore leaves the slots untouched.
  EXPECT_EQ(Slots(), "-1 -1 -1 -1 ");
  d3d9test::FailCall(Call::SetLight, D3DERR_INVALIDCALL);
  EXPECT_EQ(graphics->SetLight(1, true, &light), TSE_SUBFUNCTION);
  // Here the enable went through and the slot was filled before the device refused the light, so
  // the slot reads as switched on although the call failed.
  EXPECT_EQ(Slots(), "1+ -1 -1 -1 ");
  EXPECT_EQ(log.Count("D3DERR_INVALIDCALL (0x8876086C), Msg : '-'"), 2);
}

TEST_F(GraphicsLightsTest, LightingSwitchSetsTheDeviceStates) {
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_LIGHTING), TRUE);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_SPECULARENABLE), TRUE);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_AMBIENT), 0xFF505050u);
  ASSERT_EQ(graphics->SetLightning(false, 0), S_OK);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_LIGHTING), FALSE);
  // A refused lighting state stores nothing.
  d3d9test::FailRenderState(D3DRS_LIGHTING, D3DERR_INVALIDCALL);
  EXPECT_EQ(graphics->SetLightning(true, 0xFF111111), TSE_SUBFUNCTION);
  const D3DLIGHT9 light = PointLight(0, 10, 0);
  // SetLight needs lighting on, so its refusal shows that the failed call did not store the switch
  // as on.
  EXPECT_EQ(graphics->SetLight(0, true, &light), TSE_SUBFUNCTION);
}

TEST_F(GraphicsLightsTest, ShadowsSizeTheirBufferFromTheLargestBuffer) {
  // S_FALSE means the switch already had the requested value and nothing was done.
  EXPECT_EQ(graphics->SetStencilShadow(false), S_FALSE);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  // No vertex buffer yet, so no volume buffer.
  EXPECT_EQ(graphics->GetShadowVolumeVB(), nullptr);
  EXPECT_EQ(graphics->SetStencilShadow(true), S_FALSE);
  ASSERT_EQ(graphics->SetStencilShadow(false), S_OK);

  VB* big = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 1000, false, &big), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(false), S_FALSE);
  // Creating a vertex buffer also makes the volume buffer, even with shadows off. The S_FALSE call
  // before this did no work and so did not release it; only a real change from on to off does.
  ASSERT_NE(graphics->GetShadowVolumeVB(), nullptr);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(false), S_OK);
  EXPECT_EQ(graphics->GetShadowVolumeVB(), nullptr);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  ASSERT_NE(graphics->GetShadowVolumeVB(), nullptr);
  // Six volume vertices are reserved for each vertex of the largest buffer: 6 × 1000 = 6000.
  EXPECT_EQ(graphics->GetShadowVolumeVB()->GetCount(), 6000u);

  ASSERT_EQ(graphics->SetStencilShadow(false), S_OK);
  d3d9test::FailCall(Call::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(graphics->SetStencilShadow(true), TSE_SUBFUNCTION);
  EXPECT_EQ(
      log.Count(
          "[TSGraphics::SetStencilShadow()] Error : \"Called function return TSE_SUBFUNCTION (0x87654321), Msg : '-'"),
      1);
  // The count above matches the full text and this one any error from the function, so the failure
  // is reported once and in no other form.
  EXPECT_EQ(log.Count("[TSGraphics::SetStencilShadow()] Error"), 1);
  // Still off: the next call tries again.
  EXPECT_EQ(graphics->SetStencilShadow(true), S_OK);
  big->Release();
}

TEST_F(GraphicsLightsTest, ShadowsTurnTheDeviceLightsOffOrLightingOn) {
  const D3DLIGHT9 light = PointLight(0, 10, 0);
  ASSERT_EQ(graphics->SetLight(3, true, &light), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  // The light at index 3 was enabled by the normal path. It must go off on the device, as the
  // shadow passes decide themselves which lights are on.
  for (DWORD i = 0; i < 8; ++i) EXPECT_FALSE(d3d9test::IsLightEnabled(Device(), i)) << i;

  // Lighting off switches shadows off with it, and the volume buffer goes.
  VB* vb = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 10, false, &vb), S_OK);
  // With shadows already on, the first vertex buffer brings the volume buffer with it, without
  // another call to the switch.
  ASSERT_NE(graphics->GetShadowVolumeVB(), nullptr);
  ASSERT_EQ(graphics->SetLightning(false, 0xFF505050), S_OK);
  EXPECT_EQ(graphics->GetShadowVolumeVB(), nullptr);
  // S_FALSE shows that shadows are off already, switched off by the lighting call.
  EXPECT_EQ(graphics->SetStencilShadow(false), S_FALSE);

  // Shadows on with lighting off: lighting comes on with a black ambient.
  ASSERT_EQ(graphics->SetLight(3, true, &light), TSE_SUBFUNCTION);
  d3d9test::EnableCallLog(true);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  // This path turns lighting on and does not go through the device lights.
  EXPECT_EQ(CallsOf(Call::LightEnable).size(), 0u);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_LIGHTING), TRUE);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_AMBIENT), 0u);
  vb->Release();
}

TEST_F(GraphicsLightsTest, WithShadowsOnLightsAreOnlyRecorded) {
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  d3d9test::EnableCallLog(true);
  const D3DLIGHT9 light = PointLight(0, 10, 0);
  ASSERT_EQ(graphics->SetLight(2, true, &light), S_OK);
  ASSERT_EQ(graphics->SetLight(2, false, &light), S_OK);
  // Index 2 without a plus sign: both calls reached the slot, while the counts below show that
  // neither reached the device.
  EXPECT_EQ(Slots(), "2 -1 -1 -1 ");
  EXPECT_EQ(CallsOf(Call::LightEnable).size(), 0u);
  EXPECT_EQ(CallsOf(Call::SetLight).size(), 0u);
  // With shadows on, lighting on only stores: the frame sets it.
  ASSERT_EQ(graphics->SetLightning(true, 0xFF123456), S_OK);
  EXPECT_EQ(CallsOf(Call::SetRenderState).size(), 0u);
}

TEST_F(GraphicsLightsTest, TheCameraRejectsDegenerateViews) {
  D3DXVECTOR3 eye, at, up;
  graphics->GetCamera(&eye, &at, &up);
  EXPECT_EQ(eye.z, -1.0f);
  // The starting camera looks down +z from one unit before the origin.
  const D3DMATRIX start = d3d9test::GetTransform(Device(), D3DTS_VIEW);
  EXPECT_FLOAT_EQ(start._11, 1.0f);
  // The last row of a view matrix holds the eye's negated position along the view axes. For an eye
  // at z = -1 looking along +z that is 1, and for z = -20 it is 20.
  EXPECT_FLOAT_EQ(start._43, 1.0f);

  const D3DXVECTOR3 origin(0, 0, 0), far(0, 0, 10), zero(0, 0, 0), yUp(0, 1, 0);
  // An up vector of zero gives no sideways axis, and an eye placed on its target gives no viewing
  // direction, both away from the origin and at it.
  const struct { D3DXVECTOR3 eye, at, up; } bad[] = {{far, origin, zero}, {far, far, yUp}, {origin, origin, yUp}};
  for (const auto& c : bad) {
    EXPECT_EQ(graphics->SetCamera(&c.eye, &c.at, &c.up), TSE_SUBFUNCTION);
  }
  EXPECT_EQ(log.Count("Msg : 'Invalid Call/Param'"), 3);
  graphics->GetCamera(&eye, &at, &up);
  // A rejected view must leave both the stored vectors and the device's matrix as they were, so
  // that the two still agree.
  EXPECT_EQ(eye.z, -1.0f);
  EXPECT_FLOAT_EQ(d3d9test::GetTransform(Device(), D3DTS_VIEW)._43, 1.0f);

  const D3DXVECTOR3 newEye(0, 0, -20);
  ASSERT_EQ(graphics->SetCamera(&newEye, &origin, &yUp), S_OK);
  graphics->GetCamera(&eye, &at, &up);
  EXPECT_EQ(eye.z, -20.0f);
  EXPECT_FLOAT_EQ(d3d9test::GetTransform(Device(), D3DTS_VIEW)._43, 20.0f);
}

}  // namespace
