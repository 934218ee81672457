/*
 * Drives scene model objects through the creation function and their public calls, covering failed
 * creation, argument checks, reference counts and clones. The fixture writes a one-triangle 3DS
 * file before each test. Most tests then go through the Create and Load helpers, which handle the
 * graphics reference, while a few call the creation function directly to pass unusual arguments.
 * Destructors write to the log, so the tests clear it and then read from the text which objects
 * were destroyed and in what order.
 */
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "support/Writer3ds.h"

using namespace fixture3ds;

namespace {

class SceneObjectTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    path = File("one.3ds");
    // The extremes of each axis come from different vertices, so the bounding box runs from (-1,
    // -2, -5) to (3, 4, 1), which the clone test relies on.
    ASSERT_TRUE(SaveWithLib3ds(path, {{"M", {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0, ""}},
                               {{"A", {{-1, -2, 0}, {3, 0, 1}, {0, 4, -5}}, {{0, 1, 2}}, {"M"}}}));
    log.Clear();
  }
  std::string path;
};

// The refcount a Release would report after an AddRef.
unsigned Count(IObject* object) {
  // The added reference keeps the Release from being the last one, and the pair leaves the count
  // unchanged. The object must still be alive on entry.
  object->AddRef();
  return object->Release();
}

}  // namespace

TEST_F(SceneObjectTest, OnlyTheExactTypeWordsMakeAScene) {
  for (const char* type : {"3DS", "3ds ", "", "font", "D3MAP"}) {
    SCOPED_TRACE(type);
    log.Clear();
    // The address only serves as a recognisable non-null value and is never used as an object.
    // Finding it unchanged shows that an unknown type is rejected before the out pointer is
    // written.
    IObject* sentinel = reinterpret_cast<IObject*>(&log);
    IObject* out = sentinel;
    EXPECT_EQ(CreateModelScene(type, path.c_str(), graphics, &out), TSE_SUBFUNCTION);
    EXPECT_EQ(out, sentinel);
    EXPECT_TRUE(
        log.Contains("[CreateModelScene()] Error : \"Called function return E_FAIL (0x80004005), Msg : "
                     "'Unsupported Type'\""));
    EXPECT_FALSE(log.Contains("Destroyed"));
  }
  EXPECT_EQ(CreateModelScene("3ds", path.c_str(), graphics, nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Msg : 'Invalid Call/Param'"));
}

TEST_F(SceneObjectTest, D3MapNeverLoads) {
  // Create adds a graphics reference and takes it back on failure, so an equal count afterwards
  // shows that the failed scene neither kept nor released one itself.
  const unsigned before = Count(graphics);
  for (const char* command : {"./data/park.d3map", ""}) {
    SCOPED_TRACE(command);
    log.Clear();
    IObject* out = reinterpret_cast<IObject*>(&log);
    EXPECT_EQ(Create("d3map", command, &out), TSE_SUBFUNCTION);
    EXPECT_EQ(out, nullptr);
    const std::string& text = log.Text();
    const size_t init = text.find(
        "[ModelScene::Init()] Error : \"Called function return E_FAIL (0x80004005), Msg : "
        "'d3map<" +
        std::string(command) + "> : Loading failed'");
    const size_t scene = text.find("[ModelScene::Destructor()] ModelScene 'NO_FILE' Destroyed\n");
    const size_t meta = text.find("[ModelSceneMeta::Destructor()] ModelSceneMeta 'NO_FILE' Destroyed\n");
    // Only this position needs its own check: npos is the largest size_t, so a missing init or
    // scene message already fails one of the two comparisons below.
    ASSERT_NE(meta, std::string::npos) << text;
    EXPECT_LT(init, scene);
    EXPECT_LT(scene, meta);
  }
  EXPECT_EQ(Count(graphics), before);
  ModelSceneMeta* meta = new ModelSceneMeta();
  EXPECT_EQ(meta->LoadD3Map("x", nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(meta->file, "NO_FILE");
  meta->Release();
}

TEST_F(SceneObjectTest, InitWithoutGraphicsDestroysAnInstanceThatHasNoMeta) {
  IObject* out = reinterpret_cast<IObject*>(&log);
  // Called directly because Create passes the fixture's graphics. The type is known here, so the
  // out pointer is set to null, unlike with an unsupported type.
  EXPECT_EQ(CreateModelScene("3ds", path.c_str(), nullptr, &out), TSE_SUBFUNCTION);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(log.Contains("[ModelScene::Init()] Error : \"Called function return E_INVALIDARG"));
  EXPECT_TRUE(log.Contains("ModelScene 'NO_FILE' Destroyed"));
  EXPECT_FALSE(log.Contains("ModelSceneMeta"));
}

TEST_F(SceneObjectTest, ALoadedSceneHoldsOneGraphicsReferenceUntilReleased) {
  const unsigned before = Count(graphics);
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  EXPECT_EQ(Count(scene), 1u);
  // The reference that Create added now belongs to the scene, which gives it up when it is
  // destroyed.
  EXPECT_EQ(Count(graphics), before + 1);
  // Comparing addresses shows that the name is one lasting object and not a new one for each call.
  EXPECT_EQ(&scene->GetClassName(), &scene->GetClassName());
  EXPECT_EQ(scene->GetClassName(), "ModelScene");
  String type, command;
  EXPECT_EQ(scene->GetCreationParams(&type, &command), S_OK);
  EXPECT_EQ(type, "3ds");
  EXPECT_EQ(command, path.c_str());
  D3DXMATRIX world;
  EXPECT_EQ(scene->GetMatrix(&world), S_OK);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(world, identity);
  ReleaseScenes();
  EXPECT_EQ(Count(graphics), before);
}

TEST_F(SceneObjectTest, OperationsWithoutEffect) {
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  log.Clear();
  EXPECT_EQ(scene->SendCommand(7, 9), S_FALSE);
  EXPECT_EQ(scene->AddAnimation(0, 1.0f), E_FAIL);
  EXPECT_FALSE(scene->IsAnimationActive(0));
  EXPECT_FALSE(scene->IsAnimationActive(12345));
  EXPECT_EQ(scene->Update(-1.0f), S_OK);
  EXPECT_EQ(scene->Update(0.5f), S_OK);
  EXPECT_TRUE(scene->IsShadowCaster());
  EXPECT_EQ(scene->GetBuffers(nullptr), E_FAIL);
  // GetBuffers refuses null with a plain E_FAIL and no message, unlike the calls that report an
  // invalid parameter.
  EXPECT_EQ(log.Text(), "");
  GeometryBuffers buffers{};
  EXPECT_EQ(scene->GetBuffers(&buffers), S_OK);
  EXPECT_EQ(buffers.vertexBuffer, scene->GetMeta()->vertexBuffer);
  EXPECT_EQ(buffers.indexBuffer, scene->GetMeta()->indexBuffer);
  EXPECT_EQ(Count(buffers.vertexBuffer), 1u) << "no reference is added";
  EXPECT_EQ(log.Text(), "");
}

TEST_F(SceneObjectTest, NullArgumentsAreInvalidCalls) {
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  log.Clear();
  String type("unchanged");
  EXPECT_EQ(scene->GetCreationParams(nullptr, &type), TSE_SUBFUNCTION);
  EXPECT_EQ(scene->GetCreationParams(&type, nullptr), TSE_SUBFUNCTION);
  // Each call had one valid output, and it kept its value: both pointers are checked before either
  // is written.
  EXPECT_EQ(type, "unchanged");
  EXPECT_EQ(scene->GetMatrix(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(scene->Clone(nullptr), TSE_SUBFUNCTION);
  for (const char* function : {"GetCreationParams()", "GetMatrix()", "Clone()"}) {
    EXPECT_TRUE(log.Contains(std::string("[ModelScene::") + function +
                             "] Error : \"Called function return "
                             "E_INVALIDARG (0x80070057), Msg : 'Invalid Call/Param'\""))
        << function;
  }
  // Two GetCreationParams calls, one GetMatrix and one Clone make four messages.
  EXPECT_EQ(log.Count("Invalid Call/Param"), 4);
}

TEST_F(SceneObjectTest, ClonesShareTheDataAndOwnTheirMatrix) {
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  const unsigned before = Count(graphics);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 1, 2, 3);
  scene->SetMatrix(moved);
  IObject* object = nullptr;
  ASSERT_EQ(scene->Clone(&object), S_OK);
  ModelScene* clone = static_cast<ModelScene*>(object);
  EXPECT_EQ(Count(clone), 1u);
  EXPECT_EQ(Count(graphics), before + 1);
  EXPECT_EQ(clone->GetMeta(), scene->GetMeta());
  EXPECT_EQ(clone->GetMeta()->refCount, 2u);
  D3DXMATRIX world;
  clone->GetMatrix(&world);
  EXPECT_EQ(world, moved);
  D3DXMATRIX turned;
  D3DXMatrixRotationY(&turned, 1.0f);
  clone->SetMatrix(turned);
  scene->GetMatrix(&world);
  EXPECT_EQ(world, moved);
  D3DXVECTOR3 lowA, highA, lowB, highB;
  scene->GetBoundingBox(&lowA, &highA);
  clone->GetBoundingBox(&lowB, &highB);
  EXPECT_EQ(lowA, lowB);
  EXPECT_EQ(highB, D3DXVECTOR3(3, 4, 1));
  EXPECT_EQ(lowA, D3DXVECTOR3(-1, -2, -5));

  log.Clear();
  ReleaseScenes();
  EXPECT_TRUE(log.Contains("ModelScene '" + path + "' Destroyed"));
  EXPECT_FALSE(log.Contains("ModelSceneMeta"));
  // ReleaseScenes knows only the original, since the clone was never put in the list. The clone's
  // reference keeps the shared meta alive.
  EXPECT_EQ(clone->GetMeta()->refCount, 1u);
  EXPECT_EQ(clone->Release(), 0u);
  // The original's destruction logged the same text, so the last occurrence is the clone's.
  const size_t instance = log.Text().rfind("ModelScene '" + path + "' Destroyed");
  const size_t meta = log.Text().find("ModelSceneMeta '" + path + "' Destroyed");
  ASSERT_NE(meta, std::string::npos);
  EXPECT_LT(instance, meta);
  // The starting count included the original's reference, and now both scenes have given theirs
  // up.
  EXPECT_EQ(Count(graphics), before - 1);
}
