// The geometry list and the frame: both paths' order and states, their
// failure rules, device loss at present time, and a real lit picture.
#include <cmath>
#include <limits>

#include "AllocationFaults.h"
#include "GraphicsTestSupport.h"
#include "graphics/ShadowDebugFlags.h"
#include "support/DrawTrace.h"

namespace {

using d3d9test::Call;

// The fixture reduces a frame to short strings that can be compared whole. The fake models append
// to events as the manager calls them, while a DrawTrace records the device's draws; Order() and
// Renders() read the first, DrawKinds() the second. A test registers its fakes, runs
// UpdateAndRender and compares. Nothing here empties events, so a test that runs a second frame
// must clear it first or it sees both frames.
class GraphicsFrameTest : public GraphicsTest {
 protected:
  // The Update and Render calls in the order they came.
  std::string Order() {
    // Each name is followed by a space, the last one too, so expected strings must end in a space:
    // one caster gives "A.Update A.Render ". Other kinds of event are skipped, and no events give
    // an empty string.
    std::string order;
    for (const ModelEvent& event : events) {
      if (event.what.find(".Update") != std::string::npos || event.what.find(".Render") != std::string::npos) {
        order += event.what + " ";
      }
    }
    return order;
  }
  // Returns copies, with the device state noted at each render, so the result can still be read
  // after events is cleared.
  std::vector<ModelEvent> Renders() {
    std::vector<ModelEvent> renders;
    for (const ModelEvent& event : events) {
      if (event.what.find(".Render") != std::string::npos) renders.push_back(event);
    }
    return renders;
  }
  // The traced draws one letter each, in order: S a clear that clears the
  // stencil, C any other clear, V a shadow volume's draw, M a model's draw.
  static std::string DrawKinds(const std::vector<DrawTrace::Draw>& draws) {
    std::string kinds;
    for (const DrawTrace::Draw& draw : draws) {
      // args[2] is the Flags argument of IDirect3DDevice9::Clear. A clear of colour, depth and
      // stencil together therefore counts as S, not C.
      if (draw.Is(Call::Clear)) kinds += (draw.record.args[2] & D3DCLEAR_STENCIL) != 0 ? 'S' : 'C';
      if (draw.Is(Call::DrawPrimitive)) kinds += 'V';
      if (draw.Is(Call::DrawIndexedPrimitive)) kinds += 'M';
    }
    return kinds;
  }
};

// The same geometry may be in the list twice, and is then updated and rendered twice a frame. From
// A B A, one removal must leave A B; taking out the earliest entry instead would give B A, which
// the last comparison tells apart.
TEST_F(GraphicsFrameTest, TheListTakesNoNullAndRemovesTheLatestRegistration) {
  EXPECT_EQ(graphics->AddGeometry(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(graphics->RemoveGeometry(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(log.Count("Msg : 'Invalid Call/Param'"), 2);
  FakeModel a(graphics, "A", &events, false), b(graphics, "B", &events, false), never(graphics, "N", &events);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(graphics->RegisterGeometry(&b), S_OK);
  // b went to the manager directly and not through its own Register(), so the fake's count is
  // stepped by hand. The direct removal of a further down steps its count back for the same
  // reason.
  ++b.registrations;
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(Order(), "A.Update B.Update A.Update A.Render B.Render A.Render ");

  log.Clear();
  EXPECT_EQ(graphics->RemoveGeometry(&never), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("E_FAIL (0x80004005), Msg : 'GeometryToRemove not found'"));
  ASSERT_EQ(graphics->RemoveGeometry(&a), S_OK);
  --a.registrations;
  events.clear();
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(Order(), "A.Update B.Update A.Render B.Render ");
}

// Refusing memory for the list node is told apart from a bad argument: the result is E_FAIL, not
// TSE_SUBFUNCTION, and nothing is logged. The frame afterwards shows that no half-made entry
// stayed behind.
TEST_F(GraphicsFrameTest, AGeometryTheListCannotTakeIsRefusedWithoutAnEntry) {
  FakeModel a(graphics, "A", &events, false);
  FailNothrowObjectAllocationOf(ListNodeBytes<IGeometry*>());
  EXPECT_EQ(graphics->AddGeometry(&a), E_FAIL);
  // Size 0 ends the refusal before the frame runs, so that other allocations of the node's size
  // are not refused as well.
  FailNothrowObjectAllocationOf(0);
  EXPECT_EQ(log.Text(), "");
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(Order(), "");
}

// NaN needs its own case because every ordered comparison with it is false: a plain test for
// "below zero" would let it through. The empty event list shows that a bad time is turned down
// before any model is updated.
TEST_F(GraphicsFrameTest, TheElapsedTimeMustBeANumberNotBelowZero) {
  FakeModel a(graphics, "A", &events);
  ASSERT_EQ(a.Register(), S_OK);
  for (float bad : {-0.5f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(graphics->UpdateAndRender(bad), TSE_SUBFUNCTION);
  }
  EXPECT_EQ(log.Count("[TSGraphics::UpdateAndRender()] Error : \"Called function return E_INVALIDARG"), 3);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(graphics->UpdateAndRender(0.25f), S_OK);
  EXPECT_EQ(a.lastElapsed, 0.25f);
}

TEST_F(GraphicsFrameTest, AnEmptyFrameClearsToDarkBlueAndPresents) {
  // The count is compared with its value before the frame, so presents made during set-up don't
  // matter.
  const unsigned presented = d3d9test::GetPresentCount(Device());
  d3d9test::EnableCallLog(true);
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(d3d9test::GetPresentCount(Device()), presented + 1);
  const auto clears = CallsOf(Call::Clear);
  ASSERT_EQ(clears.size(), 1u);
  // Flags and colour are the third and fourth arguments of Clear. The exact match also proves that
  // the stencil is left out of the standard path's clear.
  EXPECT_EQ(clears[0].args[2], D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  EXPECT_EQ(clears[0].args[3], 0xFF000050u);
  EXPECT_EQ(d3d9test::ReadPixel(Device(), 10, 10), 0xFF000050u);
  EXPECT_EQ(log.Text(), "");
}

// A caster renders straight after its own update, while the others are updated in their place in
// the list but render after the last caster. With A, T, B registered, T.Update thus stands between
// A and B and T.Render comes at the end.
TEST_F(GraphicsFrameTest, TheStandardPathLightsCastersAndDrawsTheRestSolid) {
  ASSERT_EQ(graphics->SetLightning(true, 0xFF303030), S_OK);
  const D3DLIGHT9 light = PointLight(1, 2, 3);
  ASSERT_EQ(graphics->SetLight(2, true, &light), S_OK);
  FakeModel a(graphics, "A", &events), text(graphics, "T", &events, false), b(graphics, "B", &events);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(text.Register(), S_OK);
  ASSERT_EQ(b.Register(), S_OK);
  // Switched off behind the manager's back: the frame enables it again.
  Device()->LightEnable(2, FALSE);
  // Set on the device directly, this stands for the caller's own fill mode: the casters must keep
  // it, and the frame must change it to solid before T renders.
  Device()->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(Order(), "A.Update A.Render T.Update B.Update B.Render T.Render ");
  for (const ModelEvent& render : Renders()) {
    SCOPED_TRACE(render.what);
    EXPECT_EQ(render.state.cull, D3DCULL_NONE);
    EXPECT_EQ(render.state.alphaBlend, FALSE);
    EXPECT_EQ(render.state.lighting, TRUE);
    EXPECT_EQ(render.state.specular, TRUE);
    EXPECT_EQ(render.state.ambient, 0xFF303030u);
    EXPECT_EQ(render.state.stencil, FALSE);
    // Casters in the caller's fill mode, the rest solid.
    EXPECT_EQ(render.state.fill, render.what == "T.Render" ? DWORD(D3DFILL_SOLID) : DWORD(D3DFILL_WIREFRAME));
  }
  EXPECT_TRUE(d3d9test::IsLightEnabled(Device(), 2));

  // Specular follows the lighting switch: turning lighting off must clear both render states,
  // though the light in slot use is still set.
  ASSERT_EQ(graphics->SetLightning(false, 0), S_OK);
  events.clear();
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(Renders().front().state.lighting, FALSE);
  EXPECT_EQ(Renders().front().state.specular, FALSE);
}

// One step at which a frame can fail. The order is the text Order() must give up to and including
// the failing call, trailing space included; the name becomes part of the test's name, so it may
// hold letters and digits but no spaces.
struct FailureCase {
  const char* name;
  const char* failing;  // "A.Update", "A.Render" or "T.Render"
  std::string order;
};
// GoogleTest finds this overload by itself and prints the case's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StandardFailureTest : public GraphicsFrameTest, public testing::WithParamInterface<FailureCase> {};

// Whatever code the model returns, D3DERR_INVALIDCALL or E_OUTOFMEMORY, the frame answers E_FAIL.
// No later model is called, the scene is closed and nothing is presented, so a half-drawn picture
// isn't shown.
TEST_P(StandardFailureTest, StopsTheFrameWithoutPresenting) {
  const FailureCase& c = GetParam();
  FakeModel a(graphics, "A", &events), text(graphics, "T", &events, false), b(graphics, "B", &events);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(text.Register(), S_OK);
  ASSERT_EQ(b.Register(), S_OK);
  // Held as a std::string so that the comparisons below look at the text and not at pointers.
  const std::string failing = c.failing;
  if (failing == "A.Update") a.updateResult = E_FAIL;
  if (failing == "A.Render") a.renderResult = D3DERR_INVALIDCALL;
  if (failing == "T.Render") text.renderResult = E_OUTOFMEMORY;
  const unsigned presented = d3d9test::GetPresentCount(Device());
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), E_FAIL);
  EXPECT_EQ(Order(), c.order);
  EXPECT_TRUE(log.Contains("Msg : 'Rendering failed'"));
  EXPECT_FALSE(d3d9test::IsInScene(Device()));
  EXPECT_EQ(d3d9test::GetPresentCount(Device()), presented);
  // The geometry stays and is asked again next frame.
  a.updateResult = a.renderResult = text.renderResult = S_OK;
  events.clear();
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
}

// In the last case both casters have been drawn before T fails, which is why its order holds the
// whole frame; the first two stop before T and B are even updated.
INSTANTIATE_TEST_SUITE_P(Steps, StandardFailureTest,
                         testing::Values(FailureCase{"CasterUpdate", "A.Update", "A.Update "},
                                         FailureCase{"CasterRender", "A.Render", "A.Update A.Render "},
                                         FailureCase{"TextRender", "T.Render",
                                                     "A.Update A.Render T.Update B.Update B.Render T.Render "}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The clear comes before BeginScene, so a failed clear opens no scene, and a scene that failed to
// open must not be ended. The injected failures are used up by the frame they hit: the third frame
// succeeds without a reset.
TEST_F(GraphicsFrameTest, FailedClearOrSceneEndsTheFrame) {
  d3d9test::FailCall(Call::Clear, D3DERR_INVALIDCALL);
  d3d9test::EnableCallLog(true);
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), E_FAIL);
  EXPECT_EQ(CallsOf(Call::BeginScene).size(), 0u);
  d3d9test::FailCall(Call::BeginScene, D3DERR_INVALIDCALL);
  // Drops the first frame's calls, so the counts below belong to the second frame alone.
  d3d9test::ClearCallLog();
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), E_FAIL);
  EXPECT_EQ(CallsOf(Call::EndScene).size(), 0u);
  EXPECT_EQ(CallsOf(Call::Present).size(), 0u);
  EXPECT_EQ(log.Count("Msg : 'Rendering failed'"), 2);
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
}

// A lost device is a state to wait out, not an error: the frame returns S_FALSE, which still
// passes SUCCEEDED(), and logs a warning in place of the failure message.
TEST_F(GraphicsFrameTest, ADeviceLostAtPresentMakesTheFrameWait) {
  d3d9test::FailCall(Call::Present, D3DERR_DEVICELOST);
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_FALSE);
  EXPECT_FALSE(log.Contains("Rendering failed"));
  EXPECT_EQ(log.Count("Warning : \"Device Lost\""), 1);
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
}

TEST_F(GraphicsFrameTest, AFrameInsideAFrameDoesNothing) {
  FakeModel a(graphics, "A", &events);
  // Starts as E_FAIL so that a callback that never ran can't pass for the expected S_FALSE.
  HRESULT nested = E_FAIL;
  a.onUpdate = [&] { nested = graphics->UpdateAndRender(0.0f); };
  ASSERT_EQ(a.Register(), S_OK);
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(nested, S_FALSE);
  EXPECT_EQ(Order(), "A.Update A.Render ");
}

class StencilFrameTest : public GraphicsFrameTest {
 protected:
  void SetUp() override {
    GraphicsFrameTest::SetUp();
    // A non-zero global ambient lets the tests tell the ambient pass, which must use it, from the
    // lit passes, which must run with 0.
    ASSERT_EQ(graphics->SetLightning(true, 0xFF404040), S_OK);
  }
  void TearDown() override {
    // The flag is a global outside the fixture. Without this reset, a test that sets it would
    // change the blending seen by later tests in the same process, even when it stops early at an
    // ASSERT.
    DrawShadowVolume = false;
    GraphicsFrameTest::TearDown();
  }
};

// The first pass updates and renders the casters with ambient light; then the casters render once
// more for each enabled slot, and T comes last. Two enabled lights and two casters give 2 + 2 x 2
// + 1 = 7 renders. The updates happen in the first pass alone, so the shadow passes reuse the same
// frame's models.
TEST_F(StencilFrameTest, OneAmbientPassThenOneShadowedPassPerLight) {
  D3DLIGHT9 first = PointLight(10, 20, 30), unused = PointLight(0, 0, 0), second = PointLight(-5, 6, -7);
  first.Ambient = {0.5f, 0.5f, 0.5f, 1.0f};
  second.Ambient = {0.25f, 0.25f, 0.25f, 1.0f};
  // Slots 0, 1 and 2; slot 1 switched off again.
  ASSERT_EQ(graphics->SetLight(4, true, &first), S_OK);
  ASSERT_EQ(graphics->SetLight(5, true, &unused), S_OK);
  ASSERT_EQ(graphics->SetLight(6, true, &second), S_OK);
  ASSERT_EQ(graphics->SetLight(5, false, &unused), S_OK);
  FakeModel a(graphics, "A", &events), text(graphics, "T", &events, false), b(graphics, "B", &events);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(text.Register(), S_OK);
  ASSERT_EQ(b.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  D3DLIGHT9 ambientLight{};
  bool ambientLightEnabled = false;
  a.onRender = [&] {
    // Two events, A.Update and A.Render, exist during A's first render, so the device light is
    // read inside the ambient pass. Reading it after the frame would show what the later passes
    // left.
    if (events.size() == 2) {
      ambientLightEnabled = d3d9test::IsLightEnabled(Device(), 4);
      d3d9test::GetLight(Device(), 4, &ambientLight);
    }
  };
  DrawTrace trace(Device());
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(Order(), "A.Update A.Render T.Update B.Update B.Render A.Render B.Render A.Render B.Render T.Render ");

  // The ambient pass: the slot lights without their diffuse and specular colours.
  EXPECT_TRUE(ambientLightEnabled);
  EXPECT_EQ(ambientLight.Position.x, 10.0f);
  EXPECT_EQ(ambientLight.Diffuse.r, 0.0f);
  EXPECT_EQ(ambientLight.Specular.g, 0.0f);
  EXPECT_EQ(ambientLight.Diffuse.a, 0.0f);
  EXPECT_EQ(ambientLight.Ambient.r, 0.5f);
  // The colours are taken out of what the device gets, not out of the manager's slot; the lit
  // passes still need the full diffuse colour from there.
  EXPECT_EQ(graphics->GetLightSlot(0).light.Diffuse.r, 1.0f);
  const std::vector<ModelEvent> renders = Renders();
  ASSERT_EQ(renders.size(), 7u);
  for (int i = 0; i < 2; ++i) {
    const DeviceSnapshot& s = renders[i].state;
    EXPECT_EQ(s.cull, D3DCULL_CW);  // the side the lit passes draw
    // The lit passes draw the same surfaces again at the same depth. A strict "less" would reject
    // them against the depth the ambient pass wrote.
    EXPECT_EQ(s.zFunc, D3DCMP_LESSEQUAL);
    EXPECT_EQ(s.alphaBlend, FALSE);
    EXPECT_EQ(s.lighting, TRUE);
    EXPECT_EQ(s.specular, TRUE);
    EXPECT_EQ(s.ambient, 0xFF404040u);
    EXPECT_EQ(s.enabledLightsAmbient, 0.5f);
  }
  // The lit passes: light 0 carries the pass's light without its ambient
  // term, added where the stencil count is zero, culled as the volumes left
  // it; the ambient pass already gave the casters all the ambient light.
  const float passX[2] = {10.0f, -5.0f};
  for (int i = 2; i < 6; ++i) {
    SCOPED_TRACE(renders[i].what);
    const DeviceSnapshot& s = renders[i].state;
    EXPECT_EQ(s.cull, D3DCULL_CW);
    EXPECT_EQ(s.alphaBlend, TRUE);
    // One and one add each light's share to the picture, so the ambient pass and the earlier
    // lights stay visible beneath it.
    EXPECT_EQ(s.srcBlend, D3DBLEND_ONE);
    EXPECT_EQ(s.destBlend, D3DBLEND_ONE);
    EXPECT_EQ(s.zWrite, FALSE);
    EXPECT_EQ(s.stencil, TRUE);
    EXPECT_EQ(s.stencilFunc, D3DCMP_EQUAL);
    EXPECT_EQ(s.stencilPass, D3DSTENCILOP_KEEP);
    EXPECT_TRUE(s.light0Enabled);
    // Renders 2 and 3 belong to the first light and 4 and 5 to the second: (3 - 2) / 2 = 0 picks x
    // = 10, (4 - 2) / 2 = 1 picks x = -5. The switched-off slot between them gets no pass.
    EXPECT_EQ(s.light0.Position.x, passX[(i - 2) / 2]);
    EXPECT_EQ(s.light0.Diffuse.r, 1.0f);
    // The global ambient must be off here as well, or the additive blend would add it again for
    // every light.
    EXPECT_EQ(s.ambient, 0u);
    EXPECT_EQ(s.enabledLightsAmbient, 0.0f);
  }
  const DeviceSnapshot& last = renders[6].state;
  EXPECT_EQ(last.zWrite, TRUE);
  EXPECT_EQ(last.stencil, FALSE);
  EXPECT_EQ(last.fill, D3DFILL_SOLID);

  // Each light's pass clears the stencil, counts both casters' volumes into
  // it without writing colour, then draws the casters lit; the text draws nothing.
  const std::vector<DrawTrace::Draw> draws = trace.Draws();
  // C and MM are the ambient pass. Each light then adds S, VVVV for two casters at two volume
  // draws apiece, and MM. The stencil clear between the lights keeps the first light's count from
  // shadowing the second.
  EXPECT_EQ(DrawKinds(draws), "CMMSVVVVMMSVVVVMM");
  for (const DrawTrace::Draw& volume : trace.Draws(Call::DrawPrimitive)) {
    SCOPED_TRACE(volume.position);
    const DrawTrace::State& s = volume.state;
    EXPECT_EQ(s.RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
    // Zero times the source plus one times the target leaves the picture as it was, so the volumes
    // change the stencil but no colour.
    EXPECT_EQ(s.RenderState(D3DRS_SRCBLEND), D3DBLEND_ZERO);
    EXPECT_EQ(s.RenderState(D3DRS_DESTBLEND), D3DBLEND_ONE);
    EXPECT_EQ(s.RenderState(D3DRS_ZWRITEENABLE), FALSE);
    EXPECT_EQ(s.RenderState(D3DRS_STENCILENABLE), TRUE);
    EXPECT_EQ(s.RenderState(D3DRS_STENCILFUNC), D3DCMP_ALWAYS);
  }
  // The reference of 0 with full masks is what makes the lit passes' EQUAL test mean "no shadow
  // volume counted here".
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_STENCILREF), 0u);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_STENCILMASK), 0xFFFFFFFFu);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_STENCILWRITEMASK), 0xFFFFFFFFu);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_STENCILZFAIL), D3DSTENCILOP_KEEP);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_STENCILFAIL), D3DSTENCILOP_KEEP);
}

TEST_F(StencilFrameTest, VisibleVolumesKeepTheSourceFactor) {
  const D3DLIGHT9 light = PointLight(0, 10, -10);
  ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
  FakeModel a(graphics, "A", &events);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  DrawShadowVolume = true;
  DrawTrace trace(Device());
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  // The volumes are added to the picture.
  const std::vector<DrawTrace::Draw> volumes = trace.Draws(Call::DrawPrimitive);
  // One caster under one light gives two volume draws, as in the hidden case; the flag changes the
  // blend, not the number of draws.
  EXPECT_EQ(volumes.size(), 2u);
  for (const DrawTrace::Draw& volume : volumes) {
    EXPECT_EQ(volume.state.RenderState(D3DRS_ALPHABLENDENABLE), TRUE);
    EXPECT_EQ(volume.state.RenderState(D3DRS_SRCBLEND), D3DBLEND_ONE);
  }
}

TEST_F(StencilFrameTest, WithoutLightsOnlyTheAmbientPassRuns) {
  FakeModel a(graphics, "A", &events), text(graphics, "T", &events, false);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(text.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  DrawTrace trace(Device());
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(Order(), "A.Update A.Render T.Update T.Render ");
  // No stencil cleared, no volume drawn.
  EXPECT_EQ(DrawKinds(trace.Draws()), "CM");
}

// Each failure comes after the ambient pass has begun to change device state, so beyond closing
// the scene the frame must put back depth writes and the stencil test. A normal frame after each
// case shows that nothing lingers.
TEST_F(StencilFrameTest, AFailureLeavesNoSceneOpen) {
  const D3DLIGHT9 light = PointLight(0, 10, -10);
  ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
  FakeModel a(graphics, "A", &events), text(graphics, "T", &events, false);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(text.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  const struct {
    const char* name;
    std::function<void()> inject;
  } cases[] = {
      {"stencil test", [] { d3d9test::FailRenderState(D3DRS_STENCILENABLE, D3DERR_INVALIDCALL); }},
      {"stencil clear", [] { d3d9test::FailCall(Call::Clear, D3DERR_INVALIDCALL, 1); }},
      {"lit pass", [&] { a.renderResult = E_FAIL; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "lit pass") {
      // Overrides the result set by the injection. A's first render sees two events and succeeds;
      // by its second, T.Update has been added too, so the count is above 2 and the failure falls
      // in the lit pass.
      a.onRender = [&] { a.renderResult = events.size() > 2 ? E_FAIL : S_OK; };
    }
    c.inject();
    log.Clear();
    // The count used by the lit-pass callback starts from here, so the events of the previous case
    // must be gone before the frame.
    events.clear();
    EXPECT_EQ(graphics->UpdateAndRender(0.0f), E_FAIL);
    EXPECT_TRUE(log.Contains("Msg : 'Rendering failed'"));
    EXPECT_FALSE(d3d9test::IsInScene(Device()));
    EXPECT_EQ(Order().find("T.Render"), std::string::npos);
    // The depth writes and stencil test the next frame starts from.
    EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_ZWRITEENABLE), TRUE);
    EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_STENCILENABLE), FALSE);
    a.onRender = nullptr;
    a.renderResult = S_OK;
    d3d9test::ResetTestControl();
    EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  }
}

TEST_F(StencilFrameTest, DeviceLightZeroKeepsTheLastPassLightAfterShadows) {
  const D3DLIGHT9 light = PointLight(3, 4, 5);
  ASSERT_EQ(graphics->SetLight(2, true, &light), S_OK);
  FakeModel a(graphics, "A", &events);
  ASSERT_EQ(a.Register(), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(false), S_OK);
  // This frame takes the standard path. It enables the light under its own index, 2, and doesn't
  // touch device light 0, which the stencil frame's lit pass had filled.
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_TRUE(d3d9test::IsLightEnabled(Device(), 2));
  EXPECT_TRUE(d3d9test::IsLightEnabled(Device(), 0));
  // Starts zeroed, so an x of 3 can only have come from the device.
  D3DLIGHT9 zero{};
  ASSERT_TRUE(d3d9test::GetLight(Device(), 0, &zero));
  EXPECT_EQ(zero.Position.x, 3.0f);
}

// A real picture: a lit square before a dark blue background.
TEST_F(GraphicsFrameTest, ALitQuadShowsTheLightsFallOff) {
  // No global ambient, so the square's brightness comes from the one point light.
  ASSERT_EQ(graphics->SetLightning(true, 0), S_OK);
  const D3DXVECTOR3 eye(0, 0, -20), at(0, 0, 0), up(0, 1, 0);
  ASSERT_EQ(graphics->SetCamera(&eye, &at, &up), S_OK);
  const D3DLIGHT9 light = PointLight(0, 0, -6);
  ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
  // Lit per vertex, so the square is cut into cells to show the fall-off.
  FakeModel quad(graphics, "Q", &events, true, 4.0f, 8);
  ASSERT_EQ(quad.Register(), S_OK);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  const D3DCOLOR centre = d3d9test::ReadPixel(Device(), 320, 240);
  const D3DCOLOR side = d3d9test::ReadPixel(Device(), 420, 240);
  const D3DCOLOR corner = d3d9test::ReadPixel(Device(), 5, 5);
  EXPECT_EQ(corner, 0xFF000050u);
  const int centreRed = (centre >> 16) & 0xFF, sideRed = (side >> 16) & 0xFF;
  // N.L is 1 in the middle and about 0.86 at the side.
  EXPECT_GE(centreRed, 245);
  EXPECT_GT(centreRed, sideRed + 15);
  EXPECT_GT(sideRed, 180);
  // The shift binds tighter than the mask, so this compares blue with red. Equal values mean a
  // grey pixel, with none of the background's blue mixed in.
  EXPECT_EQ(centre & 0xFF, centre >> 16 & 0xFF);
}

}  // namespace
