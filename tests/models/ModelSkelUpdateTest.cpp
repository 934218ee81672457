/*
 * Tests the per-frame work of a skeletal model. AddAnimation starts an animation or queues a
 * retrigger; Update then advances the times, normalises the weights and skins the pose into the
 * vertex buffer and bounding box, which rendering draws batch by batch. The fixture loads the
 * sample model for each test and can rebuild the expected pose from the plain blending and
 * skinning functions. Render tests count recorded device calls, and they call Update first so that
 * the buffer holds a pose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "SkelTestSupport.h"
#include "graphics/VB.h"
#include "models/ModelScene.h"
#include "models/SkelAnimation.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "support/AllocationCounter.h"

namespace {

class SkelUpdateTest : public SkelTest {
 protected:
  void SetUp() override {
    SkelTest::SetUp();
    model = LoadSample();
    ASSERT_NE(model, nullptr) << log.Text();
    // Drops the messages of the load, so that tests can expect an empty log.
    log.Clear();
  }

  // Returns null when the animation is not playing. Look the entry up again after each Update,
  // which may have removed it.
  const PlayingAnimation* Playing(uint32_t animId) {
    List<PlayingAnimation>& list = model->GetPlayingAnimations();
    for (unsigned i = 0; i < list.GetCount(); ++i) {
      if (list.Get(i)->animId == animId) return list.Get(i);
    }
    return nullptr;
  }

  // The pose the plain functions give for the playing list as it stands.
  std::vector<ModelVertex> ExpectedPose() {
    // Call this after Update: it reads the remaining times and normalised weights that Update has
    // just stored, and works in its own bone states instead of the shared buffer.
    ModelSkelMeta* meta = model->GetMeta();
    std::vector<BoneState> states(meta->boneCount);
    // The blend calls below all work on the same states, so these have to start from zero.
    std::memset(states.data(), 0, sizeof(BoneState) * states.size());
    List<PlayingAnimation>& list = model->GetPlayingAnimations();
    for (unsigned i = 0; i < list.GetCount(); ++i) {
      const PlayingAnimation& item = *list.Get(i);
      const SkelAnimation& animation = meta->animations[item.animId];
      // The list stores the time left, so the sampling time is the duration minus that: a 2 s
      // animation with 1.75 s remaining is sampled at 0.25 s.
      BlendAnimation(animation, animation.duration - item.remaining, item.normalizedWeight, states.data(),
                     meta->boneCount);
    }
    CalculateBoneStates(meta->bones.get(), meta->boneWalkOrder.get(), meta->boneCount, states.data());
    std::vector<ModelVertex> vertices(meta->vertexCount);
    // The box starts inside out, so that the first vertex replaces both corners. It is needed only
    // for the call, and the result is not used.
    D3DXVECTOR3 boxMin{1e38f, 1e38f, 1e38f};
    D3DXVECTOR3 boxMax{-1e38f, -1e38f, -1e38f};
    SkinVertices(meta->vertices.get(), meta->vertexCount, meta->influences.get(), states.data(), vertices.data(),
                 nullptr, &boxMin, &boxMax);
    return vertices;
  }

  ModelSkel* model = nullptr;
};

TEST_F(SkelUpdateTest, AddAnimationChecksItsArguments) {
  struct Case {
    unsigned animId;
    float weight;
    const char* message;
  };
  // The sample has animations 0 and 1, so 2 is the first id out of range. NaN needs its own case
  // because it compares false with everything: a plain test for weight <= 0 would let it through.
  const Case cases[] = {
      {2, 1, "Too big id of Anim"},
      {0, 0, "Null or Negative Weight"},
      {1, -1, "Null or Negative Weight"},
      {1, std::numeric_limits<float>::quiet_NaN(), "Null or Negative Weight"},
  };
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_EQ(model->AddAnimation(c.animId, c.weight), TSE_SUBFUNCTION) << c.message;
    EXPECT_TRUE(log.Contains(std::string("[ModelSkel::AddAnimation()] Error : \"Called function return E_FAIL "
                                         "(0x80004005), Msg : '") +
                             c.message + "'"))
        << log.Text();
    EXPECT_EQ(model->GetPlayingAnimations().GetCount(), 0u);
    // A refused request must leave no trace in either list.
    EXPECT_EQ(model->GetRetriggerQueue().GetCount(), 0u);
  }
  EXPECT_FALSE(model->IsAnimationActive(2));
  // The largest id must simply be reported as inactive, without any lookup beyond the animations.
  EXPECT_FALSE(model->IsAnimationActive(0xFFFFFFFFu));
}

TEST_F(SkelUpdateTest, ASecondRequestQueuesOneRetrigger) {
  EXPECT_EQ(model->AddAnimation(0, 2), S_OK);
  EXPECT_TRUE(model->IsAnimationActive(0));
  EXPECT_FALSE(model->IsAnimationActive(1));
  EXPECT_EQ(Playing(0)->remaining, 2.0f);
  EXPECT_EQ(model->AddAnimation(0, 5), S_FALSE);
  EXPECT_EQ(model->AddAnimation(0, 7), S_FALSE);
  ASSERT_EQ(model->GetRetriggerQueue().GetCount(), 1u);
  // One request is kept for each animation and the first one wins: the weight 5 stays and the
  // later 7 is ignored. The animation already playing is not changed.
  EXPECT_EQ(model->GetRetriggerQueue().Get(0)->weight, 5.0f);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(SkelUpdateTest, AnimationsEndRestartOrDropTheirRequest) {
  ASSERT_EQ(model->AddAnimation(0, 1), S_OK);  // 2 s
  ASSERT_EQ(model->AddAnimation(1, 1), S_OK);  // 1 s
  ASSERT_EQ(model->Update(0.5f), S_OK);
  EXPECT_FLOAT_EQ(Playing(0)->remaining, 1.5f);
  EXPECT_FLOAT_EQ(Playing(1)->remaining, 0.5f);

  // Animation 1 ends with a request: it restarts with the request's weight.
  // Animation 0's request is dropped since it does not end.
  EXPECT_EQ(model->AddAnimation(1, 3), S_FALSE);
  EXPECT_EQ(model->AddAnimation(0, 9), S_FALSE);
  // Animation 1 had 0.5 s left, so 0.75 s ends it, while animation 0 still has 0.75 s to go.
  ASSERT_EQ(model->Update(0.75f), S_OK);
  EXPECT_EQ(model->GetRetriggerQueue().GetCount(), 0u);
  ASSERT_NE(Playing(1), nullptr);
  // The restart begins with the full second. The 0.25 s by which the update overshot the end are
  // not carried over.
  EXPECT_EQ(Playing(1)->remaining, 1.0f);
  EXPECT_EQ(Playing(1)->weight, 3.0f);
  EXPECT_EQ(Playing(0)->weight, 1.0f);
  // The weights are normalised after the restart, so the new weight counts already: 1 / (1 + 3) =
  // 0.25 and 3 / 4 = 0.75.
  EXPECT_FLOAT_EQ(Playing(0)->normalizedWeight, 0.25f);
  EXPECT_FLOAT_EQ(Playing(1)->normalizedWeight, 0.75f);

  // Without a request the end removes the animation in the same update.
  ASSERT_EQ(model->Update(1.0f), S_OK);
  // Animation 0 had 0.75 s left and animation 1 exactly 1 s, so reaching zero counts as an end
  // just as passing it does.
  EXPECT_FALSE(model->IsAnimationActive(0));
  EXPECT_FALSE(model->IsAnimationActive(1));
  EXPECT_EQ(model->GetPlayingAnimations().GetCount(), 0u);
}

TEST_F(SkelUpdateTest, SkinsThePoseIntoTheBufferAndTheBox) {
  struct Case {
    const char* name;
    std::vector<std::pair<unsigned, float>> animations;
    float elapsed;
  };
  const Case cases[] = {
      {"no animation", {}, 0.1f},
      {"one animation", {{0, 3}}, 0.5f},
      {"two blended animations", {{0, 1}, {1, 3}}, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& animation : c.animations) model->AddAnimation(animation.first, animation.second);
    ASSERT_EQ(model->Update(c.elapsed), S_OK);
    const std::vector<ModelVertex> expected = ExpectedPose();
    const std::vector<ModelVertex> actual = Vertices(model);
    ASSERT_EQ(actual.size(), expected.size());
    D3DXVECTOR3 boxMin, boxMax;
    model->GetBoundingBox(&boxMin, &boxMax);
    const D3DXVECTOR3* positions = model->GetMeta()->vertexBuffer->GetPositions();
    for (size_t v = 0; v < actual.size(); ++v) {
      // Compared byte for byte, without a tolerance, since Update must do the same arithmetic as
      // the plain functions.
      EXPECT_EQ(std::memcmp(&actual[v], &expected[v], sizeof(ModelVertex)), 0) << v;
      // The vertex buffer object also offers the positions on their own, and these must match what
      // was written to the device buffer.
      EXPECT_EQ(std::memcmp(&positions[v], &actual[v].position, sizeof(D3DXVECTOR3)), 0) << v;
      EXPECT_LE(boxMin.x, actual[v].position.x);
      EXPECT_LE(boxMin.y, actual[v].position.y);
      EXPECT_LE(boxMin.z, actual[v].position.z);
      EXPECT_GE(boxMax.x, actual[v].position.x);
      EXPECT_GE(boxMax.y, actual[v].position.y);
      EXPECT_GE(boxMax.z, actual[v].position.z);
      const ModelVertex& vertex = actual[v];
      // Blending can shorten a normal, so its length is checked after skinning.
      EXPECT_NEAR(std::sqrt(vertex.normal.x * vertex.normal.x + vertex.normal.y * vertex.normal.y +
                            vertex.normal.z * vertex.normal.z),
                  1.0f, 1e-5f);
    }
    // Each case starts with nothing playing, otherwise its animations would mix with those of the
    // case before.
    model->GetPlayingAnimations().Clear();
  }
}

TEST_F(SkelUpdateTest, WithoutAnimationTheSkeletonsPoseIsDrawn) {
  ASSERT_EQ(model->Update(0), S_OK);
  // Vertex 0 (the hat's first) hangs on bone 2 alone: root (0,0,1), then the
  // spine's (0,1,0) and quarter turn about z, then the head's (1,0,0).
  const std::vector<ModelVertex> vertices = Vertices(model);
  const ModelSkelMeta* meta = model->GetMeta();
  // Confirms what the expected position is worked out from: a single influence, and that one from
  // bone 2.
  ASSERT_EQ(meta->vertices[0].influenceCount, 1u);
  ASSERT_EQ(meta->influences[meta->vertices[0].firstInfluence].boneId, 2);
  // Bind pose (0,0,2) rotated by the head's bone-space rotation, then by the
  // spine's absolute rotation (which undoes it), plus the head's position.
  EXPECT_NEAR(vertices[0].position.x, 0.0f, 1e-5f);
  // The quarter turn carries the head's offset (1, 0, 0) to (0, -1, 0), which cancels the spine's
  // (0, 1, 0). The head therefore sits at (0, 0, 1), and adding (0, 0, 2) gives (0, 0, 3).
  EXPECT_NEAR(vertices[0].position.y, 0.0f, 1e-5f);
  EXPECT_NEAR(vertices[0].position.z, 3.0f, 1e-5f);
}

TEST_F(SkelUpdateTest, AFailedLockLeavesTheEmptyBox) {
  model->AddAnimation(0, 1);
  d3d9test::FailCall(d3d9test::Call::VertexBufferLock, D3DERR_INVALIDCALL);
  EXPECT_EQ(model->Update(0.5f), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("[ModelSkel::Update()] Error : \"Called function return"));
  EXPECT_TRUE(log.Contains("Msg : '-'"));
  D3DXVECTOR3 boxMin, boxMax;
  model->GetBoundingBox(&boxMin, &boxMax);
  // The box is reset before the lock, so after a failure its minimum lies above its maximum and it
  // contains nothing. The box of an earlier pose does not survive.
  EXPECT_EQ(boxMin.x, 1e38f);
  EXPECT_EQ(boxMax.z, -1e38f);
  EXPECT_FLOAT_EQ(Playing(0)->remaining, 1.5f);  // the timing has run
}

TEST_F(SkelUpdateTest, RenderDrawsEachBatchWithItsVertexRange) {
  ASSERT_EQ(model->Update(0), S_OK);
  d3d9test::EnableCallLog(true);
  ASSERT_EQ(RenderInScene(model), S_OK) << log.Text();
  std::vector<std::vector<uint64_t>> draws;
  for (const d3d9test::CallRecord& record : d3d9test::GetCallLog()) {
    if (record.call == d3d9test::Call::DrawIndexedPrimitive) draws.push_back(record.args);
  }
  ASSERT_EQ(draws.size(), 2u);
  // type, base vertex, min vertex, vertex count, start index, triangles
  EXPECT_EQ(draws[0], (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1}));
  // The body's batch covers four vertices from 3 on. Its six indices start at 3, behind the hat's
  // single triangle, and form two triangles.
  EXPECT_EQ(draws[1], (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, 3, 4, 3, 2}));
}

// Skeletal models validate the device once for their own class, whatever the
// scene models did, and their warning cites their own unit.
TEST_F(SkelUpdateTest, SkeletalModelsValidateOnceForTheirOwnClass) {
  ASSERT_EQ(model->Update(0), S_OK);
  // The flags belong to the classes and outlive a test, so both are set here. With the scene flag
  // off, a validation can only come from the skeletal models' own flag.
  ModelScene::ValidationPending() = false;
  ModelSkel::ValidationPending() = true;
  // More than one pass is what makes Render write its warning.
  d3d9test::SetValidatePasses(2);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    log.Clear();
    // Cleared in each frame, so that the counts below cover that frame alone.
    d3d9test::ClearCallLog();
    d3d9test::EnableCallLog(true);
    ASSERT_EQ(RenderInScene(model), S_OK) << log.Text();
    size_t validations = 0, draws = 0;
    for (const d3d9test::CallRecord& record : d3d9test::GetCallLog()) {
      validations += record.call == d3d9test::Call::ValidateDevice ? 1 : 0;
      draws += record.call == d3d9test::Call::DrawIndexedPrimitive ? 1 : 0;
    }
    EXPECT_EQ(draws, 2u);
    // The first frame validates and turns the flag off, so the second draws the same two batches
    // without validating or warning again.
    EXPECT_EQ(validations, frame == 0 ? 1u : 0u);
    const int warnings = log.Count(
        "[ModelSkel::Render()] Warning : \"This device seem to require 2 passes for this model's rendering\"");
    EXPECT_EQ(warnings, frame == 0 ? 1 : 0) << log.Text();
    if (frame == 0) {
      EXPECT_TRUE(log.Contains("\"modelskel\"")) << log.Text();
    }
  }
  EXPECT_FALSE(ModelSkel::ValidationPending());
  EXPECT_FALSE(ModelScene::ValidationPending());
  d3d9test::ResetTestControl();
}

}  // namespace

namespace {

TEST_F(SkelUpdateTest, TheFrameUpdatesDrawsAndShadowsTheModel) {
  const D3DXVECTOR3 eye(0, 2, -10), at(0, 0, 0), up(0, 1, 0);
  ASSERT_EQ(graphics->SetCamera(&eye, &at, &up), S_OK);
  ASSERT_EQ(graphics->SetLightning(true, 0xFF505050), S_OK);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Position = {0, 5, -5};
  light.Range = 100;
  light.Attenuation0 = 1;
  ASSERT_EQ(graphics->SetLight(0, true, &light), S_OK);
  ASSERT_EQ(model->AddAnimation(0, 1), S_OK);
  for (bool shadows : {false, true}) {
    // Any success code will do, S_FALSE included, since those are not negative.
    ASSERT_GE(graphics->SetStencilShadow(shadows), 0);
    EXPECT_EQ(graphics->UpdateAndRender(0.1f), S_OK) << log.Text();
  }
  // The model was updated once in each of the two frames: 2 - 2 * 0.1 = 1.8. Drawing shadows must
  // not advance it a second time.
  EXPECT_FLOAT_EQ(Playing(0)->remaining, 1.8f);
  EXPECT_FALSE(log.Contains("Error")) << log.Text();
}

}  // namespace

namespace {

TEST_F(SkelUpdateTest, UpdateAllocatesNothing) {
  ASSERT_EQ(model->AddAnimation(0, 1), S_OK);
  ASSERT_EQ(model->AddAnimation(1, 2), S_OK);
  ASSERT_EQ(model->AddAnimation(1, 2), S_FALSE);
  // Sampling and blending, a restart, an end and a removal; no allocation of
  // any kind (malloc, every form of new), also not by the device's lock.
  const std::size_t before = AllocationCount();
  // The count was taken after the requests, so only Update is measured. Animation 0 lasts 2 s and
  // ends in the third step, at 2.1 s in total.
  for (float elapsed : {0.3f, 0.8f, 1.0f, 0.5f}) ASSERT_EQ(model->Update(elapsed), S_OK);
  EXPECT_EQ(AllocationCount() - before, 0u);
  EXPECT_FALSE(model->IsAnimationActive(0));
}

}  // namespace
