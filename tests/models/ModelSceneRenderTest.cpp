/*
 * Renders loaded scenes on the test device and checks the calls that reach it, rather than the
 * picture, except for the park model, whose pixels are counted. RenderLogged wraps one Render call
 * in a scene and a trace; Draws, Calls and Position then read what was recorded, so they are only
 * meaningful after it. The one-time device validation depends on a flag shared by all models of
 * the process, so tests that look at validation set that flag themselves.
 */
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "core/LogScope.h"
#include "graphics/Texture.h"
#include "support/DrawTrace.h"
#include "support/Writer3ds.h"

using namespace fixture3ds;
using d3d9test::Call;
using d3d9test::CallRecord;

namespace {

// The red channel marks the material, so a test can tell from the device's diffuse red which one
// was set last.
MaterialSpec Coloured(const std::string& name, float red, const std::string& texture = "") {
  return MaterialSpec{name, {0, 0, 0}, {red, 0.5f, 0.25f}, {0, 0, 0}, 0.1f, texture};
}

class SceneRenderTest : public SceneTest {
 protected:
  // Loads the meshes with materials "Empty" (no faces), "Red" and "Blue".
  ModelScene* LoadThreeMaterials(const std::string& blueTexture = "") {
    // The sort leaves "Empty" without indices, gives Red the middle face at start 0 with 3
    // indices, and Blue the first and last face at start 3 with 6. The spec order is kept, so the
    // materials are records 0, 1 and 2.
    const std::string path = File("three.3ds");
    // ASSERT macros need a function that returns void, so a failure is only noted here and the
    // callers check the returned scene for null.
    EXPECT_TRUE(SaveWithLib3ds(
        path, {Coloured("A_Empty", 0.1f), Coloured("B_Red", 1.0f), Coloured("C_Blue", 0.0f, blueTexture)},
        {{"M",
          {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
          {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}},
          {"C_Blue", "B_Red", "C_Blue"}}}));
    return Load(path);
  }

  // Renders inside a scene, traced; returns Render's result.
  HRESULT RenderLogged(IGeometry* geometry) {
    // Replaces the trace of an earlier call, so a test can render several times and each time read
    // the latest result.
    trace.emplace(Device());
    EXPECT_EQ(Device()->BeginScene(), S_OK);
    const HRESULT hr = geometry->Render();
    Device()->EndScene();
    // Recording ends here, so device calls the test makes afterwards do not mix with those of
    // Render.
    d3d9test::EnableCallLog(false);
    return hr;
  }

  std::vector<DrawTrace::Draw> Draws() const { return trace->Draws(Call::DrawIndexedPrimitive); }
  static std::vector<CallRecord> Calls(Call call) {
    std::vector<CallRecord> found;
    for (const CallRecord& record : d3d9test::GetCallLog())
      if (record.call == call) found.push_back(record);
    return found;
  }
  // Gives the index of the first such call, or the size of the log when there is none. An absent
  // call therefore lies behind every draw, and a check that it comes before one fails.
  static size_t Position(Call call) {
    const std::vector<CallRecord>& all = d3d9test::GetCallLog();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].call == call) return i;
    return all.size();
  }
  // The address of a material record of the scene, as the draws give it.
  static uint64_t MaterialOf(ModelScene* scene, unsigned index) {
    // Compares by address, so two materials of equal colours are still told apart. The address
    // holds only as long as the scene's meta lives.
    return Address(&scene->GetMeta()->materials[index].material);
  }

  // Empty until RenderLogged has run, and Draws reads it without a check.
  std::optional<DrawTrace> trace;
};

}  // namespace

TEST_F(SceneRenderTest, DrawsEachMaterialWithFacesOverTheWholeVertexBuffer) {
  // An earlier render in the same process may have used up the flag, so it is raised again here.
  ModelScene::ValidationPending() = true;
  ModelScene* scene = LoadThreeMaterials();
  ASSERT_NE(scene, nullptr) << log.Text();
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 5, 6, 7);
  scene->SetMatrix(world);
  // Drops the loader's entries, so the later check for an empty log shows that a normal render
  // writes nothing.
  log.Clear();
  ASSERT_EQ(RenderLogged(scene), S_OK) << log.Text();
  const std::vector<DrawTrace::Draw> draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  // Red's one face first, then Blue's two; every batch spans all five vertices.
  EXPECT_EQ(draws[0].record.args, (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 0, 5, 0, 1}));
  // After the primitive type come base vertex, lowest vertex, vertex count, start index and
  // triangle count. Blue starts at index 3 and has 6 / 3 = 2 triangles. The vertex count stays 5
  // even for Red, whose face only touches vertices 1 to 3.
  EXPECT_EQ(draws[1].record.args, (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 0, 5, 3, 2}));
  // Each with its own material, no texture, the scene's buffers and its world matrix.
  const unsigned batchMaterial[2] = {1, 2};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const DrawTrace::State& state = draws[i].state;
    EXPECT_EQ(state.material, MaterialOf(scene, batchMaterial[i]));
    EXPECT_EQ(state.textures[0], 0u);
    EXPECT_EQ(state.streamSource, Address(scene->GetMeta()->vertexBuffer->GetD3DBuffer()));
    EXPECT_EQ(state.indices, Address(scene->GetMeta()->indexBuffer->GetD3DBuffer()));
    EXPECT_NE(state.world, 0u) << "set by the scene";
  }
  EXPECT_EQ(D3DXMATRIX(d3d9test::GetTransform(Device(), D3DTS_WORLD)), world);
  EXPECT_EQ(d3d9test::GetMaterial(Device()).Diffuse.r, 0.0f) << "the last batch's material stays set";
  // Validated once, with the first drawn batch's material and texture in force, before its draw.
  ASSERT_EQ(Calls(Call::ValidateDevice).size(), 1u);
  const size_t validation = Position(Call::ValidateDevice);
  EXPECT_LT(validation, draws[0].position);
  // The draw state depends on material and texture, so validating before they are set would test a
  // state that is never drawn.
  EXPECT_EQ(trace->StateAt(validation).material, draws[0].state.material);
  EXPECT_EQ(trace->StateAt(validation).textures[0], draws[0].state.textures[0]);
  EXPECT_EQ(log.Text(), "");

  IObject* clone = nullptr;
  ASSERT_EQ(scene->Clone(&clone), S_OK);
  // The flag is not kept per object: the first render has cleared it for the scene and its clone
  // alike. The clone arrives as an IObject and is cast down to ModelScene before it can serve as
  // an IGeometry.
  for (IGeometry* again : {static_cast<IGeometry*>(scene), static_cast<IGeometry*>(static_cast<ModelScene*>(clone))}) {
    ASSERT_EQ(RenderLogged(again), S_OK);
    EXPECT_EQ(Calls(Call::ValidateDevice).size(), 0u);
    EXPECT_EQ(Draws().size(), 2u);
  }
  // Clone handed over a reference of its own, which the fixture does not know about.
  clone->Release();
}

TEST_F(SceneRenderTest, BatchSizeIsCountedInWholeTriangles) {
  ModelScene* scene = LoadThreeMaterials();
  ASSERT_NE(scene, nullptr) << log.Text();
  // A count that is no multiple of three: 4 / 3 rounds down to 1 triangle, and the odd index is
  // not drawn.
  scene->GetMeta()->materials[2].indexCount = 4;
  ASSERT_EQ(RenderLogged(scene), S_OK) << log.Text();
  const std::vector<DrawTrace::Draw> draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].record.args[5], 1u);
}

TEST_F(SceneRenderTest, TexturedBatchBindsItsTexture) {
  const std::string texture = File("blue.tga");
  const uint8_t image[18 + 12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  ASSERT_TRUE(WriteFile(texture, Bytes(image, image + sizeof image)));
  ModelScene* scene = LoadThreeMaterials(texture);
  ASSERT_NE(scene, nullptr) << log.Text();
  ASSERT_EQ(RenderLogged(scene), S_OK) << log.Text();
  // Red draws without a texture, Blue with its own.
  const std::vector<DrawTrace::Draw> draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].state.textures[0], 0u);
  // Blue is record 2 and textures run parallel to materials, so its texture is in slot 2.
  EXPECT_EQ(draws[1].state.textures[0], Address(scene->GetMeta()->textures[2]->GetD3DTexture()));
}

TEST_F(SceneRenderTest, ModelWithoutFacesToDrawBindsItsBuffersAndDrawsNothing) {
  ModelScene::ValidationPending() = true;
  const std::string path = File("nothing.3ds");
  // The only face names "X", which the file does not define. It lies in the index buffer behind
  // the batches, and the one material has nothing to draw.
  ASSERT_TRUE(SaveWithLib3ds(path, {Coloured("M", 1)}, {{"A", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {"X"}}}));
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 1, 2, 3);
  scene->SetMatrix(world);
  // Its red of 0.5 differs from the model's 1, so the check after rendering shows whether the
  // model set a material.
  const D3DMATERIAL9 before{{0.5f, 0.5f, 0.5f, 1.0f}, {}, {}, {}, 2.0f};
  Device()->SetMaterial(&before);
  ASSERT_EQ(RenderLogged(scene), S_OK);
  const ModelSceneMeta* meta = scene->GetMeta();
  EXPECT_EQ(D3DXMATRIX(d3d9test::GetTransform(Device(), D3DTS_WORLD)), world);
  EXPECT_EQ(d3d9test::GetStreamSource(Device(), 0, nullptr), meta->vertexBuffer->GetD3DBuffer());
  EXPECT_EQ(d3d9test::GetIndices(Device()), meta->indexBuffer->GetD3DBuffer());
  // No batch is taken up: no material, no draw, no validation.
  EXPECT_EQ(d3d9test::GetMaterial(Device()).Diffuse.r, 0.5f);
  EXPECT_TRUE(trace->Draws().empty());
  EXPECT_EQ(Calls(Call::ValidateDevice).size(), 0u);
  // Validation waits for the first batch that is really drawn, so the flag must survive a model
  // without one.
  EXPECT_TRUE(ModelScene::ValidationPending());
}

TEST_F(SceneRenderTest, ValidationTroublesAreReportedAndDrawingGoesOn) {
  ModelScene* scene = LoadThreeMaterials();
  ASSERT_NE(scene, nullptr) << log.Text();
  struct Case {
    const char* name;
    void (*fault)();
    const char* failure;  // the failed call's entry, if any
    const char* passes;
  };
  // A failed call leaves the pass count at 0, and anything other than one pass leads to the
  // warning. That is why the second case expects the error entry and the warning with 0.
  const Case cases[] = {
      {"two passes", [] { d3d9test::SetValidatePasses(2); }, nullptr, "2"},
      {"failed validation", [] { d3d9test::FailCall(Call::ValidateDevice, D3DERR_INVALIDCALL); },
       "Msg : 'IDirect3DDevice9::ValidateDevice() failed'", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelScene::ValidationPending() = true;
    c.fault();
    log.Clear();
    ASSERT_EQ(RenderLogged(scene), S_OK) << log.Text();
    EXPECT_EQ(Draws().size(), 2u);
    if (c.failure) {
      EXPECT_TRUE(log.Contains(c.failure)) << log.Text();
    }
    EXPECT_EQ(log.Count("[ModelScene::Render()] Warning : \"This device seem to require " + std::string(c.passes) +
                        " passes for this model's rendering\""),
              1)
        << log.Text();
    EXPECT_TRUE(log.Contains("\"modelscene\""));
    log.Clear();
    // Runs before the test control is reset, so the silence comes from the cleared flag: an
    // attempt uses it up, even a failed one.
    ASSERT_EQ(RenderLogged(scene), S_OK);
    EXPECT_EQ(log.Text(), "") << "validated once per process";
    d3d9test::ResetTestControl();
  }
}

TEST_F(SceneRenderTest, FailedDrawStopsTheModel) {
  ModelScene* scene = LoadThreeMaterials();
  ASSERT_NE(scene, nullptr) << log.Text();
  d3d9test::FailCall(Call::DrawIndexedPrimitive, D3DERR_INVALIDCALL);
  log.Clear();
  EXPECT_EQ(RenderLogged(scene), TSE_SUBFUNCTION);
  // Red's draw failed; Blue was not taken up.
  const std::vector<DrawTrace::Draw> draws = Draws();
  // A failed draw is recorded as well, so one record means that Red was tried and the loop ended
  // before Blue.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].state.material, MaterialOf(scene, 1));
  EXPECT_EQ(d3d9test::GetMaterial(Device()).Diffuse.r, 1.0f) << "Red's material stays set";
  EXPECT_TRUE(
      log.Contains("[ModelScene::Render()] Error : \"Called function return D3DERR_INVALIDCALL (0x8876086C), "
                   "Msg : 'IDirect3DDevice9::DrawIndexedPrimitive() failed'\""))
      << log.Text();
}

TEST_F(SceneRenderTest, FailedBindingIsReported) {
  ModelScene* scene = LoadThreeMaterials();
  ASSERT_NE(scene, nullptr) << log.Text();
  for (Call call : {Call::SetStreamSource, Call::SetIndices}) {
    // Forces both buffers to be bound again, so that the failing call is really made in each
    // round.
    graphics->UpdateScreenMode();  // a reset forgets what was bound
    d3d9test::FailCall(call, D3DERR_INVALIDCALL);
    log.Clear();
    // The draw is never reached when a buffer is not bound. Render reports the code of the bind
    // step, not the device's own D3DERR_INVALIDCALL.
    EXPECT_EQ(RenderLogged(scene), TSE_SUBFUNCTION);
    EXPECT_TRUE(Draws().empty());
    EXPECT_TRUE(
        log.Contains("[ModelScene::Render()] Error : \"Called function return TSE_SUBFUNCTION (0x87654321), "
                     "Msg : '-'\""))
        << log.Text();
    d3d9test::ResetTestControl();
  }
}

// The sample's view of the park, lit by one light, in the standard path.
TEST_F(SceneRenderTest, TheParkShowsItsMaterialsColours) {
  // As in the sample, the texture is found under "./data/".
  const std::string dataParent = ParkFile().substr(0, ParkFile().rfind("/data/"));
  // The working directory belongs to the whole process, so it is remembered here and changed only
  // for the load.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dataParent.c_str()), 0);
  ModelScene* park = Load("./data/park.3ds");
  // Restored before the loaded scene is checked, so a failed load does not leave later tests in
  // the other directory.
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_NE(park, nullptr) << log.Text();
  ASSERT_EQ(graphics->AddGeometry(park), S_OK);
  const D3DXVECTOR3 eye(0, 300, -400), at(0, 50, 0), up(0, 1, 0);
  ASSERT_EQ(graphics->SetCamera(&eye, &at, &up), S_OK);
  ASSERT_EQ(graphics->SetLightning(true, 0xFF505050), S_OK);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  light.Position = D3DVECTOR{0, 150, -150};
  light.Range = 1000;
  light.Attenuation0 = 1;
  ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
  // Accepts every success code and not just S_OK, as success values of an HRESULT are zero or
  // greater.
  ASSERT_GE(graphics->SetStencilShadow(false), S_OK);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK) << log.Text();
  const std::vector<D3DCOLOR> pixels = d3d9test::ReadColor(Device(), 0, 0, 640, 480);
  ASSERT_EQ(pixels.size(), 640u * 480u);
  int grass = 0, bark = 0, grey = 0, background = 0;
  // A pixel counts as at most one of the kinds. Grass needs green above red by more than 20, bark
  // needs red above green by more than 15, and stone keeps the two within 12 of each other. For
  // example (120, 90, 60) is bark, since 120 > 105 and 90 > 70.
  for (D3DCOLOR p : pixels) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (p == 0xFF000050u) ++background;
    if (g > r + 20 && g > b + 20) ++grass;                               // grass and leaves
    if (r > g + 15 && g > b + 10) ++bark;                                // bark and wood
    if (r > 60 && std::abs(r - g) < 12 && std::abs(g - b) < 20) ++grey;  // stone
  }
  // Of the 307200 pixels at least a quarter, 76800, must be green. The limits are loose, so the
  // test notices missing materials or a wrong view but not small changes in shading.
  EXPECT_GT(grass, 640 * 480 / 4) << "the ground fills most of the view";
  EXPECT_GT(bark, 200);
  EXPECT_GT(grey, 50);
  EXPECT_LT(background, 640 * 480 / 2);
}

TEST_F(SceneRenderTest, RenderBeforeTheDeviceExistsFails) {
  IGraphics* noDevice = MakeGraphics(false);
  ASSERT_NE(noDevice, nullptr);
  ASSERT_EQ(noDevice->GetDevice(), nullptr);
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  bool pending = true;
  // Apart from the graphics manager, the matrix and the flag, the fields are null or zero, so the
  // missing device must be noticed before any of them is used.
  const ModelDraw draw{noDevice, &world, nullptr, nullptr, 0, nullptr, nullptr, &pending};
  log.Clear();
  {
    // With a null class the log entry starts with "[Render()]" alone, without a class name in
    // front.
    LogScope scope(nullptr, "Render()");
    EXPECT_EQ(RenderModel(scope, "modelscene", draw), TSE_SUBFUNCTION);
  }
  EXPECT_TRUE(
      log.Contains("[Render()] Error : \"Called function return E_FAIL (0x80004005), Msg : 'IGraphics "
                   "return NULL d3dDev'\"\nAt "))
      << log.Text();
  // No validation took place, so the flag must still be up for the first render that has a device.
  EXPECT_TRUE(pending);
  noDevice->Release();
}
