/*
 * Checks ModelSkelMeta::PackArrays, which joins the separately loaded submeshes, animations and
 * materials of a Cal3DScratch into the arrays of one model. The helpers build these parts by hand,
 * without files, so that a test can also make combinations that are inconsistent. A Packing starts
 * with a small skeleton, materials and an animation; the test adds submeshes, calls Pack and looks
 * at the meta and at the packed indices, which stay in the scratch. Pack empties the scratch's
 * lists when it succeeds, so a Packing is packed once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Cal3DTestFiles.h"
#include "models/Cal3DScratch.h"
#include "support/LogCapture.h"

namespace {

// A submesh whose vertex v has position x = tag + v and one influence on
// bone 0 (or influencesPerVertex of them).
Cal3DSubmesh* SubMesh(int32_t materialId, uint32_t vertexCount, std::vector<int32_t> indices, float tag,
                      uint32_t influencesPerVertex = 1) {
  // The raw pointer is meant for Cal3DScratch::AddSubMesh, and the caller keeps no other hold on
  // it. Indices and influence starts count from 0 within the submesh, as the mesh loader delivers
  // them.
  Cal3DSubmesh* subMesh = new Cal3DSubmesh();
  subMesh->materialId = materialId;
  AllocateArray(&subMesh->vertices.vertices, vertexCount);
  subMesh->vertices.count = vertexCount;
  AllocateArray(&subMesh->influences.influences, vertexCount * influencesPerVertex);
  subMesh->influences.count = vertexCount * influencesPerVertex;
  for (uint32_t v = 0; v < vertexCount; ++v) {
    // The tag lets a test recognise a vertex after packing: with tag 200, vertex 1 has x = 201.
    subMesh->vertices.vertices[v].position.x = tag + static_cast<float>(v);
    subMesh->vertices.vertices[v].firstInfluence = v * influencesPerVertex;
    subMesh->vertices.vertices[v].influenceCount = influencesPerVertex;
  }
  AllocateArray(&subMesh->indices.indices, indices.size());
  subMesh->indices.count = static_cast<uint32_t>(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) subMesh->indices.indices[i] = indices[i];
  return subMesh;
}

SkelAnimation* OneTrackAnimation(int32_t boneId, int32_t keyCount) {
  SkelAnimation* animation = new SkelAnimation();
  animation->duration = 1;
  AllocateArray(&animation->tracks, 1);
  animation->trackCount = 1;
  // The single track starts at key 0 and covers the whole key array. A key count of 0 gives a
  // track without keys, which the packing refuses.
  animation->tracks[0] = SkelTrack{boneId, 0, keyCount};
  AllocateArray(&animation->keys, static_cast<size_t>(keyCount));
  animation->keyCount = static_cast<uint32_t>(keyCount);
  return animation;
}

// bones[i] names its parent; children lists are derived from the parents.
void SetSkeleton(ModelSkelMeta* meta, const std::vector<int32_t>& parents) {
  // Replaces the skeleton that the Packing constructor has set, so a test may call this again with
  // its own parents.
  AllocateArray(&meta->bones, parents.size());
  meta->boneCount = static_cast<uint32_t>(parents.size());
  std::vector<std::vector<int32_t>> children(parents.size());
  for (size_t b = 0; b < parents.size(); ++b) {
    meta->bones[b].parent = parents[b];
    // A root (-1) or a parent outside the skeleton adds no child entry. Bad parents can thus be
    // stored for the packing to find, without this helper writing out of range.
    if (parents[b] >= 0 && static_cast<size_t>(parents[b]) < parents.size()) {
      children[static_cast<size_t>(parents[b])].push_back(static_cast<int32_t>(b));
    }
  }
  // A second pass, because a child may come before its parent and the number of children is known
  // only when all parents have been seen.
  for (size_t b = 0; b < parents.size(); ++b) {
    AllocateArray(&meta->bones[b].children, children[b].size());
    meta->bones[b].childCount = static_cast<uint32_t>(children[b].size());
    for (size_t c = 0; c < children[b].size(); ++c) meta->bones[b].children[c] = children[b][c];
  }
}

// The least that packs, except for a submesh: bone 0 is the root, bone 1 its child, and one
// animation moves bone 1 with two keys. A test has to add at least one submesh before Pack can
// succeed.
struct Packing {
  MetaPtr meta = NewMeta();
  Cal3DScratch scratch;

  explicit Packing(uint32_t materials = 2) {
    SetSkeleton(meta.get(), {-1, 0});
    for (uint32_t m = 0; m < materials; ++m) scratch.AddMaterial(new SkelMaterial());
    scratch.AddAnimation(OneTrackAnimation(1, 2));
  }
  HRESULT Pack() {
    LogScope scope(nullptr, "ModelSkelMeta::LoadCal3D()");
    return meta->PackArrays(scope, &scratch);
  }
  const SkelMaterial& Batch(uint32_t m) const { return meta->materials[m]; }
};

TEST(Cal3DPackingTest, GroupsSubMeshesByMaterialWithExchanges) {
  Packing packing;
  packing.scratch.AddSubMesh(SubMesh(1, 2, {0, 1, 1}, 100));  // P
  packing.scratch.AddSubMesh(SubMesh(1, 3, {2, 1, 0}, 200));  // Q
  packing.scratch.AddSubMesh(SubMesh(0, 1, {0, 0, 0}, 300));  // R
  ASSERT_EQ(packing.Pack(), S_OK);
  // R, Q, P.
  const float xs[] = {300, 200, 201, 202, 100, 101};
  // Material 0 must come first, so R changes places with P, and P ends up behind Q although it was
  // added before it. Order within a material is therefore not the order of adding.
  ASSERT_EQ(packing.meta->vertexCount, 6u);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(packing.meta->vertices[v].position.x, xs[v]) << v;
  // Each submesh's indices are raised by the number of vertices placed before it: R by 0, Q by 1,
  // P by 1 + 3 = 4. So Q's {2, 1, 0} becomes 3, 2, 1 and P's {0, 1, 1} becomes 4, 5, 5.
  const uint16_t indices[] = {0, 0, 0, 3, 2, 1, 4, 5, 5};
  ASSERT_EQ(packing.scratch.indexTotal, 9u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(packing.scratch.packedIndices[i], indices[i]) << i;
  EXPECT_EQ(packing.Batch(0).firstVertex, 0u);
  EXPECT_EQ(packing.Batch(0).vertexCount, 1u);
  EXPECT_EQ(packing.Batch(0).indexCount, 3u);
  EXPECT_EQ(packing.Batch(1).firstVertex, 1u);
  // Q and P share material 1 and form one batch of 3 + 2 vertices and 3 + 3 indices.
  EXPECT_EQ(packing.Batch(1).vertexCount, 5u);
  EXPECT_EQ(packing.Batch(1).firstIndex, 3u);
  EXPECT_EQ(packing.Batch(1).indexCount, 6u);
  // Every index lies in its batch's vertex range.
  for (uint32_t m = 0; m < 2; ++m) {
    const SkelMaterial& batch = packing.Batch(m);
    for (uint32_t i = batch.firstIndex; i < batch.firstIndex + batch.indexCount; ++i) {
      EXPECT_GE(packing.scratch.packedIndices[i], batch.firstVertex);
      EXPECT_LT(packing.scratch.packedIndices[i], batch.firstVertex + batch.vertexCount);
    }
  }
}

TEST(Cal3DPackingTest, RebasesIndicesAndInfluences) {
  Packing packing(1);
  packing.scratch.AddSubMesh(SubMesh(0, 3, {0, 1, 2}, 0));
  packing.scratch.AddSubMesh(SubMesh(0, 4, {0, 1, 2, 1, 2, 3}, 10));
  ASSERT_EQ(packing.Pack(), S_OK);
  // The first submesh has three vertices, so the second one's indices go up by 3: {0, 1, 2, 1, 2,
  // 3} becomes 3, 4, 5, 4, 5, 6.
  const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 4, 5, 6};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(packing.scratch.packedIndices[i], indices[i]);
  EXPECT_EQ(packing.Batch(0).firstIndex, 0u);
  EXPECT_EQ(packing.Batch(0).indexCount, 9u);
  EXPECT_EQ(packing.Batch(0).firstVertex, 0u);
  EXPECT_EQ(packing.Batch(0).vertexCount, 7u);
  // Vertex 3 is the first of the second submesh. Its start of 0 moves up by the three influences
  // of the first submesh.
  EXPECT_EQ(packing.meta->vertices[3].firstInfluence, 3u);
  EXPECT_EQ(packing.meta->influenceCount, 7u);
}

TEST(Cal3DPackingTest, InfluencesOfLaterSubMeshesFollowTheEarlierOnes) {
  Packing packing(1);
  // One vertex with five influences, so that vertex and influence counts differ. The shift must be
  // 5, giving 2 + 5 = 7; shifting by the vertex count would give 3.
  packing.scratch.AddSubMesh(SubMesh(0, 1, {}, 0, 5));
  packing.scratch.AddSubMesh(SubMesh(0, 2, {}, 0, 2));
  ASSERT_EQ(packing.Pack(), S_OK);
  // The second submesh's second vertex had firstInfluence 2.
  EXPECT_EQ(packing.meta->vertices[2].firstInfluence, 7u);
}

TEST(Cal3DPackingTest, UnusedMaterialSharesTheStartsOfTheNext) {
  Packing packing(3);
  packing.scratch.AddSubMesh(SubMesh(0, 3, {0, 1, 2}, 0));
  packing.scratch.AddSubMesh(SubMesh(2, 3, {0, 1, 2}, 0));
  ASSERT_EQ(packing.Pack(), S_OK);
  // No submesh uses material 1. Its batch is empty but still has valid starts, index 3 and vertex
  // 3, where the batch of material 2 begins.
  EXPECT_EQ(packing.Batch(1).indexCount, 0u);
  EXPECT_EQ(packing.Batch(1).vertexCount, 0u);
  EXPECT_EQ(packing.Batch(1).firstIndex, packing.Batch(2).firstIndex);
  EXPECT_EQ(packing.Batch(1).firstVertex, packing.Batch(2).firstVertex);
}

TEST(Cal3DPackingTest, RootBonesAscendAndTheWalkFollowsChildren) {
  Packing packing(1);
  // Bones 0 and 2 are roots; 3 is a child of 0, 1 of 2 and 4 of 1. Bone 1 has a parent with a
  // higher number, so going through the bones by number would reach it too early.
  SetSkeleton(packing.meta.get(), {-1, 2, -1, 0, 1});
  packing.scratch.AddSubMesh(SubMesh(0, 1, {}, 0));
  ASSERT_EQ(packing.Pack(), S_OK);
  ASSERT_EQ(packing.meta->rootBoneCount, 2u);
  EXPECT_EQ(packing.meta->rootBones[0], 0u);
  EXPECT_EQ(packing.meta->rootBones[1], 2u);
  // One root's whole subtree comes before the next root, and a parent comes before its children. A
  // bone's state can then be computed from a parent that is already done.
  const uint32_t walk[] = {0, 3, 2, 1, 4};
  for (int b = 0; b < 5; ++b) EXPECT_EQ(packing.meta->boneWalkOrder[b], walk[b]) << b;
}

TEST(Cal3DPackingTest, AModelWithoutAnimationLoadsWithAWarning) {
  Packing packing(1);
  // Clear removes the animation but the materials as well, so one has to be added again; without
  // it the model would be incomplete instead of merely lacking an animation.
  packing.scratch.Clear();
  packing.scratch.AddMaterial(new SkelMaterial());
  packing.scratch.AddSubMesh(SubMesh(0, 1, {}, 0));
  LogCapture log;
  ASSERT_EQ(packing.Pack(), S_OK);
  EXPECT_TRUE(log.Contains(WarningText("No animation for the model")));
  EXPECT_EQ(packing.meta->animationCount, 0u);
}

TEST(Cal3DPackingTest, MovesAnimationsAndMaterialsInLineOrder) {
  Packing packing(2);
  packing.scratch.AddAnimation(OneTrackAnimation(0, 3));
  (*packing.scratch.materials.Get(1))->material.Power = 7;
  // The submeshes are the part that is regrouped by material. Materials keep their places, because
  // a submesh refers to them by index.
  packing.scratch.AddSubMesh(SubMesh(1, 1, {}, 0));
  ASSERT_EQ(packing.Pack(), S_OK);
  ASSERT_EQ(packing.meta->animationCount, 2u);
  EXPECT_EQ(packing.meta->animations[1].keyCount, 3u);
  EXPECT_EQ(packing.meta->materials[1].material.Power, 7.0f);
  // The contents now belong to the meta, so the scratch must not hold on to them; otherwise two
  // owners would free the same arrays.
  EXPECT_EQ(packing.scratch.animations.GetCount(), 0u);
  EXPECT_EQ(packing.scratch.materials.GetCount(), 0u);
  EXPECT_EQ(packing.scratch.subMeshes.GetCount(), 0u);
}

TEST(Cal3DPackingTest, RejectsInconsistentModels) {
  struct Case {
    const char* name;
    std::function<void(Packing&)> setUp;
    HRESULT result;
    std::string entry;  // empty: the packing writes no entry of its own
  };
  // Each case spoils one thing in a model that would pack. Bones and materials number two, so
  // index 2 is the first one out of range. Where two influences are bad, the entry names the later
  // one: bone 2, not 3. A bad material id fails without any log entry, which the empty text stands
  // for.
  const Case cases[] = {
      {"no bone", [](Packing& p) { SetSkeleton(p.meta.get(), {}); }, E_FAIL, "Incomplete Cal3D Model Loaded"},
      {"no submesh",
       [](Packing& p) {
         // Deleted by hand first: once the list is emptied, nothing else reaches the submesh.
         delete *p.scratch.subMeshes.Get(0);
         p.scratch.subMeshes.Clear();
       },
       E_FAIL, "Incomplete Cal3D Model Loaded"},
      {"no material",
       [](Packing& p) {
         delete *p.scratch.materials.Get(0);
         delete *p.scratch.materials.Get(1);
         p.scratch.materials.Clear();
       },
       E_FAIL, "Incomplete Cal3D Model Loaded"},
      {"material id 2 of 2", [](Packing& p) { (*p.scratch.subMeshes.Get(0))->materialId = 2; }, E_FAIL, ""},
      {"material id -1", [](Packing& p) { (*p.scratch.subMeshes.Get(0))->materialId = -1; }, E_FAIL, ""},
      {"influence bone -1", [](Packing& p) { (*p.scratch.subMeshes.Get(0))->influences.influences[1].boneId = -1; },
       E_FAIL, "Bad index of bone : -1"},
      {"influence bone 2 of 2",
       [](Packing& p) {
         (*p.scratch.subMeshes.Get(0))->influences.influences[0].boneId = 3;
         (*p.scratch.subMeshes.Get(0))->influences.influences[1].boneId = 2;
       },
       E_FAIL, "Bad index of bone : 2"},
      {"track bone beyond the skeleton", [](Packing& p) { p.scratch.AddAnimation(OneTrackAnimation(2, 1)); }, E_FAIL,
       "Bad index of bone in an animation track : 2"},
      {"track without keys", [](Packing& p) { p.scratch.AddAnimation(OneTrackAnimation(1, 0)); }, E_FAIL,
       "No key in the animation track of bone : 1"},
      {"every bone has a parent",
       [](Packing& p) {
         // The two bones are each other's parent, so there is nowhere to begin the walk.
         SetSkeleton(p.meta.get(), {1, 0});
       },
       E_FAIL, "No root bone in the skeleton"},
      {"parent out of range",
       [](Packing& p) {
         SetSkeleton(p.meta.get(), {-1, 0, 7});
       },
       E_FAIL, "Bad hierarchy of the skeleton at bone : 2"},
      {"a cycle beside the root",
       [](Packing& p) {
         // Bones 1 and 2 are each other's parent and bone 0 is a proper root. A walk from the root
         // never meets the pair, and the entry names the lower of the two.
         SetSkeleton(p.meta.get(), {-1, 2, 1});
       },
       E_FAIL, "Bad hierarchy of the skeleton at bone : 1"},
      {"own parent",
       [](Packing& p) {
         // A bone that is its own parent is also its own child, so it is cut off from the root
         // just like the cycle above.
         SetSkeleton(p.meta.get(), {-1, 1});
       },
       E_FAIL, "Bad hierarchy of the skeleton at bone : 1"},
      {"a child listed twice",
       [](Packing& p) {
         SetSkeleton(p.meta.get(), {-1, 0});
         // The parents are right here and only the child list is wrong. Following it would put
         // bone 1 into the walk twice.
         AllocateArray(&p.meta->bones[0].children, 2);
         p.meta->bones[0].children[0] = 1;
         p.meta->bones[0].children[1] = 1;
         p.meta->bones[0].childCount = 2;
       },
       E_FAIL, "Bad hierarchy of the skeleton at bone : 1"},
      {"a child whose parent is another bone",
       [](Packing& p) {
         SetSkeleton(p.meta.get(), {-1, 0, 0});
         // Bone 0 still lists bone 2 as its child, but bone 2 now names bone 1. The parent field
         // and the child lists have to agree.
         p.meta->bones[2].parent = 1;
       },
       E_FAIL, "Bad hierarchy of the skeleton at bone : 2"},
      {"more vertices than 16-bit indices reach",
       [](Packing& p) {
         // With the two vertices of the common submesh this makes 2 + 40000 + 25535 = 65537, more
         // than the 0xFFFF that are allowed.
         p.scratch.AddSubMesh(SubMesh(0, 40000, {}, 0));
         p.scratch.AddSubMesh(SubMesh(1, 25535, {}, 0));
       },
       E_FAIL, "Too much vertices for the IB (NumVertices>0xFFFF)"},
  };
  for (const Case& c : cases) {
    // The common base is a submesh of material 0 with two vertices and one face. The change is
    // made after it is added, since several cases edit that submesh.
    Packing packing;
    packing.scratch.AddSubMesh(SubMesh(0, 2, {0, 1, 0}, 0));
    c.setUp(packing);
    LogCapture log;
    EXPECT_EQ(packing.Pack(), c.result) << c.name;
    if (c.entry.empty()) {
      EXPECT_EQ(log.Text(), "") << c.name;
    } else {
      EXPECT_TRUE(log.Contains(ErrorText(c.entry))) << c.name << "\n" << log.Text();
      // The first fault found ends the packing: no later check runs.
      EXPECT_EQ(log.Count("Error : "), 1) << c.name << "\n" << log.Text();
    }
  }
}

TEST(Cal3DPackingTest, TheMostVerticesThatIndicesReachPack) {
  Packing packing;
  packing.scratch.AddSubMesh(SubMesh(0, 40000, {0, 1, 2}, 0));
  // 40000 + 25535 = 65535 vertices, exactly the limit. The last index becomes 25534 + 40000 =
  // 65534 and still fits in 16 bits.
  packing.scratch.AddSubMesh(SubMesh(1, 25535, {25532, 25533, 25534}, 0));
  ASSERT_EQ(packing.Pack(), S_OK);
  EXPECT_EQ(packing.scratch.packedIndices[5], 65534);
}

TEST(Cal3DPackingTest, ALongValidChainIsWalkedWithoutRecursion) {
  Packing packing(1);
  std::vector<int32_t> parents(65535);
  // Bone b hangs from bone b - 1, and bone 0 gets -1 and is the root. The chain is 65535 bones
  // deep, so a walk with one nested call per bone could run out of stack.
  for (size_t b = 0; b < parents.size(); ++b) parents[b] = static_cast<int32_t>(b) - 1;
  SetSkeleton(packing.meta.get(), parents);
  packing.scratch.AddSubMesh(SubMesh(0, 1, {}, 0));
  ASSERT_EQ(packing.Pack(), S_OK);
  // With a single child per bone the walk has to be 0, 1, 2 and so on, so the last place holds the
  // last bone.
  EXPECT_EQ(packing.meta->boneWalkOrder[65534], 65534u);
}

}  // namespace
