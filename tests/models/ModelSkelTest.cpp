/*
 * Creates skeletal models through the factory and checks loading, accessors, weight normalising,
 * cloning and clean-up after failures. A model owns its playing animations and matrix, while the
 * meta with buffers, textures and materials can be shared by clones. The live count and the bone
 * state buffer belong to the ModelSkel class, so many tests watch them to see that nothing is left
 * over. Some tests make an allocation or a Direct3D call fail, and they switch this off again
 * right after the load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SkelAllocationHooks.h"
#include "SkelTestSupport.h"
#include "graphics/IB.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"
#include "models/ModelFactory.h"
#include "models/SkelAnimation.h"
#include "platform/d3d9/D3D9TestControl.h"

namespace {

using SkelModelTest = SkelTest;

TEST_F(SkelModelTest, OnlyTheTwoSkeletalTypesAreCreated) {
  // The type must match exactly: neither a capital letter nor a trailing space is forgiven.
  for (const char* type : {"Cal3D", "cal3d ", "3ds", ""}) {
    // Any value that is not null will do; it is only compared and never followed. An unsupported
    // type must leave it as it is, whereas a supported type whose load fails sets the result to
    // null.
    IObject* sentinel = reinterpret_cast<IObject*>(this);
    IObject* out = sentinel;
    log.Clear();
    EXPECT_EQ(Create(type, "model.cfg", &out), TSE_SUBFUNCTION) << type;
    EXPECT_EQ(out, sentinel) << type;
    EXPECT_TRUE(
        log.Contains("[CreateModelSkel()] Error : \"Called function return E_FAIL (0x80004005), Msg : "
                     "'Unsupported Type'"))
        << type;
  }
  EXPECT_EQ(CreateModelSkel("cal3d", "model.cfg", graphics, nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Invalid Call/Param"));
  EXPECT_EQ(ModelSkel::GetLiveCount(), 0u);
}

// The type itself is accepted, so a model and its meta are built before loading fails. Both must
// then be destroyed, and the caller's pointer, which starts as a non-null value, must become null.
TEST_F(SkelModelTest, Md5NeverLoads) {
  IObject* out = reinterpret_cast<IObject*>(this);
  EXPECT_EQ(Create("md5", "any.md5", &out), TSE_SUBFUNCTION);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(
      log.Contains("[ModelSkel::Init()] Error : \"Called function return E_FAIL (0x80004005), Msg : "
                   "'md5<any.md5> : Loading failed'"));
  // Still "NO_FILE", because no loader got as far as storing a name.
  const size_t model = log.Text().find("[ModelSkel::Destructor()] ModelSkel 'NO_FILE' Destroyed");
  const size_t meta = log.Text().find("[ModelSkelMeta::Destructor()] ModelSkelMeta 'NO_FILE' Destroyed");
  ASSERT_NE(model, std::string::npos);
  ASSERT_NE(meta, std::string::npos);
  // The model holds a reference to the meta, so its own entry has to come first.
  EXPECT_LT(model, meta);
  EXPECT_EQ(ModelSkel::GetLiveCount(), 0u);
}

TEST_F(SkelModelTest, LoadsTheSampleModel) {
  ModelSkel* model = LoadSample();
  ASSERT_NE(model, nullptr) << log.Text();
  const std::string file = File("model.cfg");
  EXPECT_TRUE(log.Contains("[ModelSkelMeta::LoadCal3D()] Infos of the Cal3D model : " + file + "\n"));
  EXPECT_TRUE(log.Contains("] 1 meshes (2 submeshes) with 3 tris & 7 verts (10 influences)\n"));
  EXPECT_TRUE(log.Contains("] 5 bones with 2 root bone(s)\n"));
  EXPECT_TRUE(log.Contains("] 2 animations and 2 materials\n"));
  EXPECT_EQ(model->GetClassName(), "ModelSkel");
  EXPECT_EQ(model->GetRefCount(), 1u);

  String type, command;
  EXPECT_EQ(model->GetCreationParams(&type, &command), S_OK);
  EXPECT_EQ(type, "cal3d");
  EXPECT_EQ(command, file.c_str());

  ModelSkelMeta* meta = model->GetMeta();
  ASSERT_EQ(meta->textureCount, 2u);
  EXPECT_NE(meta->textures[0], nullptr);
  // The second material has no texture, which is no error: its slot stays null.
  EXPECT_EQ(meta->textures[1], nullptr);
  EXPECT_EQ(meta->materials[0].textureFile, nullptr);
  // Material 0 (the hat, 3 vertices) comes first, then the body.
  EXPECT_EQ(meta->materials[0].indexCount, 3u);
  EXPECT_EQ(meta->materials[1].firstIndex, 3u);
  EXPECT_EQ(meta->materials[1].firstVertex, 3u);
  EXPECT_EQ(meta->materials[1].vertexCount, 4u);
  // Indices count through the vertices of both submeshes. The hat has 0 to 2, so the body's own
  // triangles 0, 1, 2 and 1, 3, 2 are moved up by its first vertex, 3, and become 3, 4, 5 and 4,
  // 6, 5.
  const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 4, 6, 5};
  ASSERT_EQ(meta->indexBuffer->GetCount(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(meta->indexBuffer->GetIndices()[i], indices[i]);
  EXPECT_TRUE(meta->vertexBuffer->IsDynamic());
  EXPECT_EQ(meta->vertexBuffer->GetCount(), 7u);
  EXPECT_EQ(meta->vertexBuffer->GetFvf(), D3DFVF_XYZ | D3DFVF_NORMAL);
  // As large as the sample's 5 bones, since no other model is alive.
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 5u);

  D3DXMATRIX world;
  EXPECT_EQ(model->GetMatrix(&world), S_OK);
  EXPECT_NEAR(world._11, -2.0f, 1e-6);
  EXPECT_NEAR(world._23, 2.0f, 1e-6);
  GeometryBuffers buffers{};
  EXPECT_EQ(model->GetBuffers(&buffers), S_OK);
  EXPECT_EQ(buffers.vertexBuffer, meta->vertexBuffer);
  EXPECT_EQ(buffers.indexBuffer, meta->indexBuffer);
  EXPECT_TRUE(model->IsShadowCaster());
  EXPECT_EQ(model->SendCommand(1, 2), S_FALSE);
}

TEST_F(SkelModelTest, ArgumentChecksOfTheAccessors) {
  ModelSkel* model = LoadSample();
  ASSERT_NE(model, nullptr);
  String text;
  EXPECT_EQ(model->GetCreationParams(nullptr, &text), TSE_SUBFUNCTION);
  EXPECT_EQ(model->GetCreationParams(&text, nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(model->GetMatrix(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(log.Count("Invalid Call/Param"), 3);
  EXPECT_EQ(model->GetBuffers(nullptr), E_FAIL);
  // The count stays at 3: GetBuffers refuses null with a plain E_FAIL and, unlike the other
  // accessors, writes no entry.
  EXPECT_EQ(log.Count("Invalid Call/Param"), 3);
}

TEST_F(SkelModelTest, AMissingTextureFailsTheWholeModel) {
  const std::string description = cal3d::SaveSampleModel(files.Path());
  // Removed only after the sample is complete, so the missing texture is the one thing that can
  // fail the load.
  std::remove(File("skin.tga").c_str());
  EXPECT_EQ(Load(description), nullptr);
  EXPECT_TRUE(log.Contains("Msg : '" + std::string("cal3d<") + description + "> : Loading failed'"));
  EXPECT_TRUE(log.Contains("ModelSkelMeta '" + description + "' Destroyed"));
  EXPECT_EQ(ModelSkel::GetLiveCount(), 0u);
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 0u);
}

TEST_F(SkelModelTest, AFailedTextureTableFailsTheWholeModel) {
  // The sample with enough materials that its texture table has a size of
  // its own, which the allocation hook picks out.
  constexpr unsigned kMaterials = 49;
  cal3d::SaveSampleModel(files.Path());
  std::string text = "path = " + files.Path() + "/\nskeleton = model.csf\nmesh = model.cmf\n";
  text += "material = skin.crf\n";
  for (unsigned m = 1; m < kMaterials; ++m) text += "material = cloth.crf\n";
  cal3d::SaveText(File("many.cfg"), text);
  // Taken before the load, so that the count at the end shows which device resources the failed
  // model left behind.
  const unsigned live = d3d9test::GetLiveResourceCount(graphics->GetDevice());
  FailNothrowAllocationOf(sizeof(Texture*) * kMaterials);
  EXPECT_EQ(Load(File("many.cfg")), nullptr);
  // Size 0 turns the hook off, so that later allocations are not affected.
  FailNothrowAllocationOf(0);
  const std::string& entries = log.Text();
  const size_t packed = entries.find("] 0 animations and " + std::to_string(kMaterials) + " materials\n");
  const size_t failed = entries.find(
      "[ModelSkelMeta::LoadCal3D()] Error : \"Called function return E_OUTOFMEMORY (0x8007000E), Msg : "
      "'Not Enough Memory'");
  ASSERT_NE(packed, std::string::npos) << entries;
  ASSERT_NE(failed, std::string::npos) << entries;
  // The entry with the counts comes before the error, which shows that the model was read and
  // packed first and that the table was what failed.
  EXPECT_LT(packed, failed);
  EXPECT_TRUE(log.Contains("Msg : 'cal3d<" + File("many.cfg") + "> : Loading failed'")) << entries;
  // Without a table no texture may be opened, so no entry can name one.
  EXPECT_FALSE(log.Contains("Texture '")) << entries;
  EXPECT_EQ(ModelSkel::GetLiveCount(), 0u);
  // Only the shadow-volume buffer that the vertex buffer brought stays.
  EXPECT_EQ(d3d9test::GetLiveResourceCount(graphics->GetDevice()), live + 1);
}

TEST_F(SkelModelTest, AFailedIndexBufferStepFailsTheWholeModel) {
  // An index buffer that did not unlock has no shadow connectivity either.
  const std::string description = cal3d::SaveSampleModel(files.Path());
  for (d3d9test::Call call : {d3d9test::Call::IndexBufferLock, d3d9test::Call::IndexBufferUnlock}) {
    SCOPED_TRACE(call == d3d9test::Call::IndexBufferLock ? "lock" : "unlock");
    d3d9test::FailCall(call, D3DERR_INVALIDCALL);
    log.Clear();
    EXPECT_EQ(Load(description), nullptr);
    // Reset right after the load, so that the next pass fails only its own call.
    d3d9test::ResetTestControl();
    EXPECT_TRUE(log.Contains("D3DERR_INVALIDCALL")) << log.Text();
    EXPECT_TRUE(log.Contains("Msg : 'cal3d<" + description + "> : Loading failed'")) << log.Text();
    EXPECT_FALSE(log.Contains("Infos of the Cal3D model"));
    EXPECT_EQ(ModelSkel::GetLiveCount(), 0u);
  }
}

TEST_F(SkelModelTest, WeightsNormaliseWhateverTheirFloatSum) {
  const float big = std::numeric_limits<float>::max();
  // About 1.4e-42. Two of these add up to 2.8e-42, whose reciprocal of about 3.6e41 is past the
  // largest float, 3.4e38, so dividing and multiplying by the reciprocal do not give the same
  // result here.
  const float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
  struct Case {
    const char* name;
    float weights[2];
    float normalised[2];
  };
  // In the third case the weights stand as 1 to 1/3, which gives 0.75 and 0.25, but their sum is
  // 4/3 of the largest float and becomes infinite if added as float. Dividing by that would make
  // both weights 0.
  const Case cases[] = {
      {"ordinary", {1.0f, 3.0f}, {0.25f, 0.75f}},
      {"a sum past the largest float", {big, big}, {0.5f, 0.5f}},
      {"a sum just past the largest float", {big, big / 3.0f}, {0.75f, 0.25f}},
      {"a sum whose reciprocal is past the largest float", {tiny, tiny}, {0.5f, 0.5f}},
  };
  ModelSkel* model = LoadSample();
  ASSERT_NE(model, nullptr) << log.Text();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(model->AddAnimation(0, c.weights[0]), S_OK);
    ASSERT_EQ(model->AddAnimation(1, c.weights[1]), S_OK);
    // No time passes, but the update still has to work out the normalised weights.
    ASSERT_EQ(model->Update(0.0f), S_OK);
    List<PlayingAnimation>& playing = model->GetPlayingAnimations();
    ASSERT_EQ(playing.GetCount(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
      const PlayingAnimation& item = *playing.Get(i);
      // Looked up by animation id, so the test does not depend on the order in which the list
      // keeps the two.
      EXPECT_FLOAT_EQ(item.normalizedWeight, c.normalised[item.animId]) << "animation " << item.animId;
    }
    // Otherwise the next case would start with these two still playing and the count of 2 would
    // not hold.
    playing.Clear();
  }
}

// A clone takes over the matrix and adds a reference to the meta, but starts without the
// animations that play on its source.
TEST_F(SkelModelTest, ClonesShareTheMeta) {
  ModelSkel* model = LoadSample();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->AddAnimation(0, 1), S_OK);
  D3DXMATRIX moved = {};
  moved._11 = moved._22 = moved._33 = moved._44 = 1;
  moved._41 = 5;
  model->SetMatrix(moved);

  IObject* copy = nullptr;
  ASSERT_EQ(model->Clone(&copy), S_OK);
  ModelSkel* clone = static_cast<ModelSkel*>(copy);
  EXPECT_EQ(clone->GetMeta(), model->GetMeta());
  EXPECT_EQ(clone->GetMeta()->refCount, 2u);
  EXPECT_FALSE(clone->IsAnimationActive(0));
  D3DXMATRIX world;
  clone->GetMatrix(&world);
  EXPECT_EQ(world._41, 5.0f);
  EXPECT_EQ(ModelSkel::GetLiveCount(), 2u);

  // The test releases this model itself, so it must leave the fixture's list first.
  models.clear();
  log.Clear();
  model->Release();
  // The clone still holds the meta, so releasing the source must not destroy it. The update and
  // the drawing that follow use its buffers.
  EXPECT_FALSE(log.Contains("ModelSkelMeta '"));
  EXPECT_EQ(clone->Update(0.1f), S_OK);
  EXPECT_EQ(RenderInScene(clone), S_OK) << log.Text();
  D3DXVECTOR3 boxMin, boxMax;
  clone->GetBoundingBox(&boxMin, &boxMax);
  EXPECT_LE(boxMin.x, boxMax.x);
  clone->Release();
  const size_t last = log.Text().find("ModelSkel '");
  const size_t meta = log.Text().find("ModelSkelMeta '");
  ASSERT_NE(meta, std::string::npos);
  EXPECT_LT(last, meta);
  EXPECT_EQ(ModelSkel::GetLiveCount(), 0u);
}

// One buffer serves the live models and is as large as the largest skeleton so far: 10, then 30,
// and still 30 after a chain of 20 bones.
TEST_F(SkelModelTest, TheBoneStateBufferGrowsOnlyAndGoesWithTheLastModel) {
  ASSERT_NE(LoadChain(10), nullptr) << log.Text();
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 10u);
  ASSERT_NE(LoadChain(30), nullptr);
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 30u);
  ASSERT_NE(LoadChain(20), nullptr);
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 30u);
  // The models with fewer bones than the buffer holds must still update.
  for (ModelSkel* model : models) EXPECT_EQ(model->Update(0.01f), S_OK);
  for (ModelSkel* model : models) model->Release();
  models.clear();
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 0u);
  ASSERT_NE(LoadChain(3), nullptr);
  // The buffer went with the last model, so the size starts again from 3 and not from the earlier
  // 30.
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 3u);
}

}  // namespace

namespace {

// Two creations from one description read the file twice and share nothing; only Clone shares a
// meta.
TEST_F(SkelModelTest, EveryCreationLoadsItsOwnMeta) {
  const std::string description = cal3d::SaveSampleModel(files.Path());
  ModelSkel* first = Load(description);
  ModelSkel* second = Load(description);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->GetMeta(), second->GetMeta());
  EXPECT_EQ(first->GetMeta()->refCount, 1u);
  EXPECT_EQ(log.Count("Infos of the Cal3D model : "), 2);
}

}  // namespace

namespace {

TEST_F(SkelModelTest, AFailedGrowthKeepsTheBufferOfTheLiveModels) {
  ModelSkel* small = LoadChain(10);
  ASSERT_NE(small, nullptr);
  // Picks out the larger buffer by its exact size, 30 bone states, so the other allocations of the
  // load still succeed.
  FailNothrowAllocationOf(sizeof(BoneState) * 30);
  EXPECT_EQ(LoadChain(30), nullptr);
  FailNothrowAllocationOf(0);
  EXPECT_TRUE(
      log.Contains("[ModelSkel::Init()] Error : \"Called function return E_OUTOFMEMORY (0x8007000E), Msg : "
                   "'Not Enough Memory'"))
      << log.Text();
  // The old buffer may be given up only once the new one exists. If it went first, the small model
  // would have nowhere to put its 10 bones in the update below.
  EXPECT_EQ(ModelSkel::GetBoneStateCapacity(), 10u);
  EXPECT_EQ(small->Update(0.1f), S_OK);
}

}  // namespace
