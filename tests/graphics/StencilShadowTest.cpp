// The shadow volume of one caster for one light, as the device sees it: what
// is refused, the draws and the states left behind, the failures, and the
// light taken into the caster's own coordinates.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "StencilShadowTestSupport.h"
#include "font/IFont.h"
#include "graphics/ShadowDebugFlags.h"
#include "support/DrawTrace.h"

namespace {

using d3d9test::Call;

// A square in the plane z = 0 of two triangles sharing the edge 1-2, facing
// +z, with `spare` unused vertices after its four.
Mesh Square(unsigned spare = 0) {
  Mesh m;
  const D3DXVECTOR3 n(0, 0, 1);
  m.vertices = {{{-1, -1, 0}, n}, {{-1, 1, 0}, n}, {{1, -1, 0}, n}, {{1, 1, 0}, n}};
  for (unsigned i = 0; i < spare; ++i) m.vertices.push_back({{0, 0, 0}, n});
  m.indices = {0, 1, 2, 2, 1, 3};
  return m;
}

LightSlot Slot(const D3DLIGHT9& light) { return LightSlot{0, true, light}; }

std::string FontTexture() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return std::string(dir ? dir : TS_BUILD_DIR "/data") + "/lucida_console_512.tga";
}

class StencilShadowTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_EQ(graphics->SetLightning(true, 0xFF202020), S_OK);
  }
  void TearDown() override {
    DrawShadowVolume = false;
    DrawPossibleSilhouette = false;
    GraphicsTest::TearDown();
  }

  // Runs the volume inside a scene, from the states the frame sets for it,
  // with only its own device calls in the call log and the trace.
  HRESULT Cast(LightSlot* slot, IGeometry* caster) {
    EXPECT_EQ(Device()->BeginScene(), S_OK);
    IDirect3DDevice9* d = Device();
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, DrawShadowVolume ? D3DBLEND_ONE : D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    d->SetMaterial(&kEntryMaterial);
    trace.emplace(d);
    const HRESULT hr = graphics->GenAndRenderShadVol(slot, caster);
    d3d9test::EnableCallLog(false);
    d->EndScene();
    return hr;
  }

  // The primitive counts of the draws, in order.
  static std::vector<uint64_t> Draws(D3DPRIMITIVETYPE type) {
    std::vector<uint64_t> counts;
    for (const auto& draw : CallsOf(Call::DrawPrimitive)) {
      if (draw.args[0] == type) counts.push_back(draw.args[2]);
    }
    return counts;
  }

  static constexpr D3DMATERIAL9 kEntryMaterial{{0.1f, 0.2f, 0.3f, 1.0f}, {}, {}, {}, 5.0f};

  std::optional<DrawTrace> trace;  // of the last Cast
};

TEST_F(StencilShadowTest, RefusesWhatCastsNoShadow) {
  MeshCaster square(graphics, Square());
  FakeModel text(graphics, "text", nullptr, false);
  IObject* font = nullptr;
  graphics->AddRef();  // the reference the factory hands to the font
  ASSERT_EQ(CreateFont("font", FontTexture().c_str(), graphics, &font), S_OK);
  D3DLIGHT9 directional = PointLight(0, 0, -5), spot = PointLight(0, 0, -5);
  directional.Type = D3DLIGHT_DIRECTIONAL;
  directional.Direction = D3DVECTOR{0, 0, 1};
  spot.Type = D3DLIGHT_SPOT;
  spot.Direction = D3DVECTOR{0, 0, 1};
  LightSlot point = Slot(PointLight(0, 0, -5)), directionalSlot = Slot(directional), spotSlot = Slot(spot);
  struct Case {
    const char* name;
    LightSlot* light;
    IGeometry* caster;
  };
  const Case cases[] = {
      {"no light", nullptr, &square},
      {"no caster", &point, nullptr},
      {"not a shadow caster", &point, &text},
      {"a font", &point, static_cast<IFont*>(font)},
      {"a directional light", &directionalSlot, &square},
      {"a spot light", &spotSlot, &square},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EXPECT_EQ(Cast(c.light, c.caster), TSE_SUBFUNCTION);
    EXPECT_EQ(log.Count("E_INVALIDARG (0x80070057), Msg : 'Invalid Call/Param'"), 1);
    EXPECT_TRUE(log.Contains("tsgraphstenshad"));
    // Nothing drawn and no state touched.
    EXPECT_TRUE(d3d9test::GetCallLog().empty());
  }
  font->Release();
}

TEST_F(StencilShadowTest, DrawsBothStencilPassesAndLeavesTheirStates) {
  MeshCaster square(graphics, Square());
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 0.5f, 0.25f, 2.0f);
  square.SetMatrix(world);
  LightSlot light = Slot(PointLight(0, 0, 5));
  struct Case {
    bool volumes, silhouette;
  };
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string("DrawShadowVolume ") + (c.volumes ? "on" : "off") + ", DrawPossibleSilhouette " +
                 (c.silhouette ? "on" : "off"));
    DrawShadowVolume = c.volumes;
    DrawPossibleSilhouette = c.silhouette;
    ASSERT_EQ(Cast(&light, &square), S_OK);

    // Both triangles face the light: their four open edges, 24 vertices.
    EXPECT_EQ(Draws(D3DPT_TRIANGLELIST), (std::vector<uint64_t>{8, 8}));
    EXPECT_EQ(Draws(D3DPT_LINELIST), c.silhouette ? std::vector<uint64_t>{12} : std::vector<uint64_t>{});
    // Front faces of the volume count up, then back faces down, both with the
    // source factor the frame set.
    const std::vector<DrawTrace::Draw> draws = trace->Draws(Call::DrawPrimitive);
    ASSERT_EQ(draws.size(), c.silhouette ? 3u : 2u);
    const DWORD frameSource = c.volumes ? D3DBLEND_ONE : D3DBLEND_ZERO;
    EXPECT_EQ(draws[0].state.RenderState(D3DRS_CULLMODE), D3DCULL_CCW);
    EXPECT_EQ(draws[0].state.RenderState(D3DRS_STENCILPASS), D3DSTENCILOP_INCR);
    EXPECT_EQ(draws[1].state.RenderState(D3DRS_CULLMODE), D3DCULL_CW);
    EXPECT_EQ(draws[1].state.RenderState(D3DRS_STENCILPASS), D3DSTENCILOP_DECR);
    for (int i : {0, 1}) EXPECT_EQ(draws[i].state.RenderState(D3DRS_SRCBLEND), frameSource) << i;
    // The lines are added to the picture and counted nowhere; the source
    // factor then goes back to what the frame set (below).
    if (c.silhouette) {
      EXPECT_EQ(draws[2].state.RenderState(D3DRS_SRCBLEND), D3DBLEND_ONE);
      EXPECT_EQ(draws[2].state.RenderState(D3DRS_STENCILPASS), D3DSTENCILOP_KEEP);
    }

    EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_CULLMODE), D3DCULL_CW);
    EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_STENCILPASS),
              c.silhouette ? D3DSTENCILOP_KEEP : D3DSTENCILOP_DECR);
    EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_SRCBLEND), c.volumes ? D3DBLEND_ONE : D3DBLEND_ZERO);
    EXPECT_TRUE(D3DXMATRIX(d3d9test::GetTransform(Device(), D3DTS_WORLD)) == world);
    UINT stride = 0;
    EXPECT_EQ(d3d9test::GetStreamSource(Device(), 0, &stride), graphics->GetShadowVolumeVB()->GetD3DBuffer());
    EXPECT_EQ(stride, 12u);
    EXPECT_EQ(d3d9test::GetFVF(Device()), DWORD(D3DFVF_XYZ));
    const D3DMATERIAL9 material = d3d9test::GetMaterial(Device());
    if (c.silhouette) {
      for (const D3DCOLORVALUE& colour : {material.Diffuse, material.Ambient, material.Specular, material.Emissive}) {
        EXPECT_EQ(colour.r + colour.g + colour.b + colour.a, 4.0f);
      }
      EXPECT_EQ(material.Power, 1.0f);
    } else {
      EXPECT_EQ(material.Diffuse.g, kEntryMaterial.Diffuse.g);
      EXPECT_EQ(material.Power, kEntryMaterial.Power);
    }
  }
}

TEST_F(StencilShadowTest, CountsFollowFacingAndOpenEdges) {
  struct Case {
    const char* name;
    Mesh mesh;
    D3DXVECTOR3 light;
    uint64_t triangles;
    bool dynamic = false;
  };
  Mesh flipped = Square(2);  // room for the fifth quad
  flipped.indices = {0, 1, 2, 1, 2, 3};
  Mesh twoIndices = Square();
  twoIndices.indices = {0, 1};
  Mesh sevenIndices = Square(2);
  sevenIndices.indices.push_back(3);
  const Case cases[] = {
      {"both facing the light", Square(), {0.2f, 0.1f, 5}, 8},
      {"both facing away", Square(), {0.2f, 0.1f, -5}, 8},
      {"one facing: the shared edge too", flipped, {0.2f, 0.1f, 5}, 10},
      {"no whole triangle", twoIndices, {0, 0, 5}, 0},
      {"a seventh index is ignored", sevenIndices, {0.2f, 0.1f, 5}, 8},
      {"positions from the shared scratch", flipped, {0.2f, 0.1f, 5}, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshCaster caster(graphics, c.mesh, {1, 1, 1, 1}, c.dynamic);
    LightSlot light = Slot(PointLight(c.light.x, c.light.y, c.light.z));
    ASSERT_EQ(Cast(&light, &caster), S_OK);
    EXPECT_EQ(Draws(D3DPT_TRIANGLELIST), (std::vector<uint64_t>{c.triangles, c.triangles}));
  }
}

TEST_F(StencilShadowTest, TheLightIsSeenFromTheCastersOwnCoordinates) {
  // One triangle in the plane z = 0 facing +z; the light at z = 5 in the world.
  Mesh triangle;
  const D3DXVECTOR3 n(0, 0, 1);
  triangle.vertices = {{{-1, -1, 0}, n}, {{-1, 1, 0}, n}, {{1, -1, 0}, n}};
  triangle.indices = {0, 1, 2};
  MeshCaster caster(graphics, triangle);
  LightSlot light = Slot(PointLight(0.1f, 0.1f, 5));
  D3DXMATRIX moved, turned, scaled, scale, inFront;
  D3DXMatrixTranslation(&moved, 0, 0, 10);
  D3DXMatrixRotationY(&turned, 3.14159265f);
  D3DXMatrixScaling(&scale, 2, 2, 2);
  D3DXMatrixMultiply(&scaled, &scale, &moved);
  D3DXMatrixTranslation(&inFront, 3, 1, -10);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  struct Case {
    const char* name;
    D3DXMATRIX world;
    uint8_t facesLight;
  };
  const Case cases[] = {
      {"in place", identity, 1},
      {"moved past the light", moved, 0},
      {"turned round", turned, 0},
      {"scaled and moved past the light", scaled, 0},
      {"moved away from the light", inFront, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    caster.SetMatrix(c.world);
    ASSERT_EQ(Cast(&light, &caster), S_OK);
    EXPECT_EQ(caster.ib->GetTriangleInfos()[0].facesLight, c.facesLight);
    EXPECT_EQ(Draws(D3DPT_TRIANGLELIST), (std::vector<uint64_t>{6, 6}));
  }
  // In the plane of the triangle: N . (L - p0) is 0, which counts as facing.
  LightSlot inPlane = Slot(PointLight(7, 3, 0));
  caster.SetMatrix(identity);
  ASSERT_EQ(Cast(&inPlane, &caster), S_OK);
  EXPECT_EQ(caster.ib->GetTriangleInfos()[0].facesLight, 1);
}

TEST_F(StencilShadowTest, FailuresAreLoggedAndDrawNothing) {
  LightSlot light = Slot(PointLight(0.2f, 0.1f, 5));
  MeshCaster good(graphics, Square());
  MeshCaster noVB(graphics, Square()), noIB(graphics, Square());
  noVB.handsOutVB = false;
  noIB.handsOutIB = false;
  Mesh beyond = Square();
  beyond.indices[4] = 4;  // one past the last vertex
  MeshCaster badIndex(graphics, beyond);
  struct Case {
    const char* name;
    MeshCaster* caster;
    const char* message;
  };
  const Case cases[] = {
      {"no vertex buffer", &noVB, "E_FAIL (0x80004005), Msg : 'Shadow caster without buffers'"},
      {"no index buffer", &noIB, "E_FAIL (0x80004005), Msg : 'Shadow caster without buffers'"},
      {"an index past the vertices", &badIndex, "E_FAIL (0x80004005), Msg : 'Shadow caster index beyond its vertices'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EXPECT_EQ(Cast(&light, c.caster), TSE_SUBFUNCTION);
    EXPECT_EQ(log.Count(c.message), 1);
    EXPECT_TRUE(CallsOf(Call::DrawPrimitive).empty());
    // The volume buffer is never left locked.
    ASSERT_EQ(Cast(&light, &good), S_OK);
    EXPECT_EQ(Draws(D3DPT_TRIANGLELIST), (std::vector<uint64_t>{8, 8}));
  }

  // Shadows switched off release the volume buffer; a volume asked for then
  // finds none.
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(false), S_OK);
  ASSERT_EQ(graphics->GetShadowVolumeVB(), nullptr);
  log.Clear();
  EXPECT_EQ(Cast(&light, &good), TSE_SUBFUNCTION);
  EXPECT_EQ(log.Count("E_FAIL (0x80004005), Msg : 'Assertion Failed'"), 1);
  EXPECT_TRUE(d3d9test::GetCallLog().empty());
}

TEST_F(StencilShadowTest, AFailedDrawEndsTheVolume) {
  MeshCaster square(graphics, Square());
  LightSlot light = Slot(PointLight(0.2f, 0.1f, 5));
  DrawPossibleSilhouette = true;
  for (unsigned failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE("draw " + std::to_string(failing));
    d3d9test::FailCall(Call::DrawPrimitive, D3DERR_INVALIDCALL, failing);
    log.Clear();
    EXPECT_EQ(Cast(&light, &square), TSE_SUBFUNCTION);
    EXPECT_EQ(log.Count("D3DERR_INVALIDCALL (0x8876086C), Msg : 'IDirect3DDevice9::DrawPrimitive() failed'"), 1);
    EXPECT_EQ(CallsOf(Call::DrawPrimitive).size(), failing + 1);
    d3d9test::ResetTestControl();
  }
}

TEST_F(StencilShadowTest, AVolumeStopsAtTheEndOfItsBuffer) {
  // Four vertices make a buffer of 24 volume vertices; one triangle facing
  // away adds the shared edge, a fifth quad that does not fit.
  Mesh m = Square();
  m.indices = {0, 1, 2, 1, 2, 3};
  MeshCaster caster(graphics, m);
  VB* volume = graphics->GetShadowVolumeVB();
  ASSERT_NE(volume, nullptr);
  ASSERT_EQ(volume->GetCount(), 24u);
  LightSlot light = Slot(PointLight(0.2f, 0.1f, 5));
  log.Clear();
  ASSERT_EQ(Cast(&light, &caster), S_OK);
  EXPECT_EQ(log.Count("Warning : \"Shadow volume truncated: too many silhouette edges\""), 1);
  EXPECT_EQ(Draws(D3DPT_TRIANGLELIST), (std::vector<uint64_t>{8, 8}));
  // Not grown in the middle of a frame.
  EXPECT_EQ(graphics->GetShadowVolumeVB(), volume);
  EXPECT_EQ(volume->GetCount(), 24u);
}

TEST_F(StencilShadowTest, ACasterWithoutInverseCastsNoVolumeAndIsReportedOnce) {
  // Scaled to nothing hides a model; its light cannot be taken into its own
  // coordinates, so it casts no shadow, but the frame goes on.
  D3DXMATRIX gone, flat, broken;
  D3DXMatrixScaling(&gone, 0, 0, 0);
  D3DXMatrixScaling(&flat, 1, 0, 1);
  D3DXMatrixIdentity(&broken);
  broken._22 = std::nanf("");
  struct Case {
    const char* name;
    D3DXMATRIX world;
  };
  const Case cases[] = {{"scaled to nothing", gone}, {"flattened", flat}, {"not a number", broken}};
  LightSlot light = Slot(PointLight(0.2f, 0.1f, 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registered, so that leaving the list forgets it: the next case's caster
    // takes the same address.
    MeshCaster caster(graphics, Square());
    ASSERT_EQ(caster.Register(), S_OK);
    caster.SetMatrix(c.world);
    log.Clear();
    for (int frame = 0; frame < 3; ++frame) {
      ASSERT_EQ(Cast(&light, &caster), S_OK) << log.Text();
      // An empty volume, leaving the states a volume leaves for the lit pass.
      EXPECT_EQ(Draws(D3DPT_TRIANGLELIST), (std::vector<uint64_t>{0, 0}));
      EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_CULLMODE), D3DCULL_CW);
    }
    EXPECT_EQ(log.Count("Warning : \"World matrix without inverse: shadow volume skipped\""), 1) << log.Text();
    EXPECT_EQ(log.Count("Error"), 0) << log.Text();
    // Once it has an inverse again, it casts its shadow.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    caster.SetMatrix(identity);
    ASSERT_EQ(Cast(&light, &caster), S_OK);
    EXPECT_EQ(Draws(D3DPT_TRIANGLELIST), (std::vector<uint64_t>{8, 8}));
  }
}

TEST_F(StencilShadowTest, ATruncatedVolumeIsReportedOnceUntilItFitsAgain) {
  // As in AVolumeStopsAtTheEndOfItsBuffer: a light off the plane needs a
  // fifth quad that does not fit; a light in the plane needs only four.
  Mesh m = Square();
  m.indices = {0, 1, 2, 1, 2, 3};
  MeshCaster caster(graphics, m);
  LightSlot tooMany = Slot(PointLight(0.2f, 0.1f, 5)), fits = Slot(PointLight(7, 3, 0));
  const char* truncated = "Warning : \"Shadow volume truncated: too many silhouette edges\"";
  struct Step {
    LightSlot* light;
    int warnings;  // so far
  };
  const Step steps[] = {{&tooMany, 1}, {&tooMany, 1}, {&tooMany, 1}, {&fits, 1}, {&tooMany, 2}, {&tooMany, 2}};
  log.Clear();
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    ASSERT_EQ(Cast(steps[i].light, &caster), S_OK);
    EXPECT_EQ(log.Count(truncated), steps[i].warnings);
  }
}

TEST_F(StencilShadowTest, ShadowWarningsLastAsLongAsTheCastersRegistration) {
  // Two lights of the manager: one truncates the volume, the other does not,
  // which must not rearm the warning every frame.
  Mesh m = Square();
  m.indices = {0, 1, 2, 1, 2, 3};
  MeshCaster truncating(graphics, m), hidden(graphics, Square());
  D3DXMATRIX gone;
  D3DXMatrixScaling(&gone, 0, 0, 0);
  hidden.SetMatrix(gone);
  ASSERT_EQ(truncating.Register(), S_OK);
  ASSERT_EQ(hidden.Register(), S_OK);
  const D3DLIGHT9 offPlane = PointLight(0.2f, 0.1f, 5), inPlane = PointLight(7, 3, 0);
  ASSERT_EQ(graphics->SetLight(0, true, &offPlane), S_OK);
  ASSERT_EQ(graphics->SetLight(1, true, &inPlane), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  const char* truncated = "Warning : \"Shadow volume truncated: too many silhouette edges\"";
  const char* noInverse = "Warning : \"World matrix without inverse: shadow volume skipped\"";
  log.Clear();
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK) << log.Text();
  EXPECT_EQ(log.Count(truncated), 1) << log.Text();
  EXPECT_EQ(log.Count(noInverse), 1) << log.Text();
  EXPECT_FALSE(log.Contains("Rendering failed")) << log.Text();

  // Removed and registered again, as a new object at the same address would
  // be: the warnings are written anew.
  for (MeshCaster* caster : {&truncating, &hidden}) {
    ASSERT_EQ(graphics->RemoveGeometry(caster), S_OK);
    ASSERT_EQ(graphics->AddGeometry(caster), S_OK);
  }
  log.Clear();
  for (int frame = 0; frame < 2; ++frame) ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK) << log.Text();
  EXPECT_EQ(log.Count(truncated), 1) << log.Text();
  EXPECT_EQ(log.Count(noInverse), 1) << log.Text();
}

TEST_F(StencilShadowTest, ALightSwitchedOffWhileTruncatingLetsTheNextTruncationBeReported) {
  // Light 0 truncates the caster's volume and is switched off before any
  // frame shows the volume fitting again; light 1 then comes to truncate it.
  Mesh m = Square();
  m.indices = {0, 1, 2, 1, 2, 3};
  MeshCaster caster(graphics, m);
  ASSERT_EQ(caster.Register(), S_OK);
  const D3DLIGHT9 offPlane = PointLight(0.2f, 0.1f, 5), inPlane = PointLight(7, 3, 0);
  ASSERT_EQ(graphics->SetLight(0, true, &offPlane), S_OK);
  ASSERT_EQ(graphics->SetLight(1, true, &inPlane), S_OK);
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  const char* truncated = "Warning : \"Shadow volume truncated: too many silhouette edges\"";
  struct Step {
    const char* name;
    unsigned light;
    bool enable;
    const D3DLIGHT9* record;
    int warnings;  // so far
  };
  const Step steps[] = {
      {"light 0 truncates", 0, true, &offPlane, 1},
      {"light 0 switched off", 0, false, &offPlane, 1},
      {"light 1 moved off the plane", 1, true, &offPlane, 2},
  };
  log.Clear();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(graphics->SetLight(step.light, step.enable, step.record), S_OK);
    for (int frame = 0; frame < 2; ++frame) ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK) << log.Text();
    EXPECT_EQ(log.Count(truncated), step.warnings) << log.Text();
  }
}

TEST_F(StencilShadowTest, UnlockingAnIndexBufferLinksItsTriangles) {
  MeshCaster square(graphics, Square());
  const TriangleInfo* t = square.ib->GetTriangleInfos();
  EXPECT_EQ(t[0].edges[0].neighbourTriangle, -1);
  EXPECT_EQ(t[0].edges[1].neighbourTriangle, 1);
  EXPECT_EQ(t[0].edges[1].neighbourEdge, 0);
  EXPECT_EQ(t[1].edges[0].neighbourTriangle, 0);
  EXPECT_EQ(t[1].edges[0].neighbourEdge, 1);
  log.Clear();
  EXPECT_EQ(graphics->GenConnectivityInfos(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(log.Count("Msg : 'Invalid Call/Param'"), 1);
}

}  // namespace
