/*
 * Checks the skeletal animation maths from single quaternions up to skinned vertices. The steps
 * build on each other: keys are sampled into a pose, weighted poses gather in zeroed bone states,
 * the hierarchy walk turns those into absolute and skinning transforms, and skinning applies them
 * to vertices. Expected values are either worked out by hand or rebuilt from the plain rotation
 * formula, which the first tests pin down and the later ones rely on through Rotated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "models/SkelAnimation.h"

namespace {

// The square root of one half, which is the sine and cosine of 45 degrees; as one axis component
// and w it makes a quarter turn.
constexpr float kHalf = 0.70710678f;

// The bound is inclusive, so a tolerance of 0 asks for equal values.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Compares component by component, so q and -q count as different although they turn a vector the
// same way. A result with the wrong sign therefore fails.
void ExpectNear(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The vector comes in by value because the rotation works in place; callers can go on using their
// own.
D3DXVECTOR3 Rotated(D3DXVECTOR3 v, const D3DXQUATERNION& q) {
  RotateByQuaternion(&v, &q);
  return v;
}

TEST(SkelAnimationTest, RotationIsConjugateTimesVectorTimesQuaternion) {
  struct Case {
    D3DXQUATERNION q;
    D3DXVECTOR3 v;
    D3DXVECTOR3 expected;
  };
  const Case cases[] = {
      {{0, 0, 0, 1}, {1, 2, 3}, {1, 2, 3}},
      // A quarter turn about z, applied the Cal3D way round.
      {{0, 0, kHalf, kHalf}, {1, 0, 0}, {0, -1, 0}},
      {{kHalf, 0, 0, kHalf}, {0, 1, 0}, {0, 0, -1}},
      {{0, 0, 0, 2}, {1, 2, 3}, {4, 8, 12}},  // not normalised: scaled by |q|^2
      {{0, 0, 0, 0}, {1, 2, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) ExpectNear(Rotated(c.v, c.q), c.expected);
}

TEST(SkelAnimationTest, RotatingTwiceIsRotatingByTheProduct) {
  const D3DXQUATERNION q1{0, 0, kHalf, kHalf};
  const D3DXQUATERNION q2{0.5f, 0.5f, 0.5f, 0.5f};
  const D3DXVECTOR3 v{0.3f, -1.2f, 2.5f};
  // The rotation applied first is the left factor: turning by q1 and then q2 equals turning once
  // by q1 * q2. Swapping the arguments would give another rotation, as these two do not commute.
  ExpectNear(Rotated(Rotated(v, q1), q2), Rotated(v, QuaternionProduct(q1, q2)));
}

TEST(SkelAnimationTest, SlerpTakesTheShorterArc) {
  const D3DXQUATERNION identity{0, 0, 0, 1};
  const D3DXQUATERNION quarter{0, 0, kHalf, kHalf};
  // A quaternion holds the half angle: a quarter turn has pi/4, so the point midway from the
  // identity has pi/8.
  const float eighth = std::sin(3.14159265f / 8);
  ExpectNear(QuaternionSlerp(identity, quarter, 0.5f), {0, 0, eighth, std::cos(3.14159265f / 8)});
  // This is the quarter turn negated, the same rotation but with a negative dot product against
  // the identity. One end has to change sign before interpolating, which gives the same midpoint
  // as the line above.
  ExpectNear(QuaternionSlerp(identity, {0, 0, -kHalf, -kHalf}, 0.5f), {0, 0, eighth, std::cos(3.14159265f / 8)});
  ExpectNear(QuaternionSlerp(identity, quarter, 0.0f), identity);
  ExpectNear(QuaternionSlerp(identity, quarter, 1.0f), quarter);
}

struct TrackCase {
  const char* name;
  float t;
  D3DXVECTOR3 translation;
};

TEST(SkelAnimationTest, SamplesHoldTheEndsAndInterpolateBetween) {
  const SkelKeyFrame keys[] = {
      {99, {9, 9, 9}, {0, 0, 0, 1}},  // another track's key
      {0.5f, {0, 0, 0}, {0, 0, 0, 1}},
      {2.5f, {4, 0, 0}, {0, 0, kHalf, kHalf}},
      {3.5f, {4, 2, 0}, {0, 0, kHalf, kHalf}},
  };
  // Bone 0, first key 1, three keys. The key at time 99 lies just outside this run, so reading it
  // would show up as a translation of 9.
  const SkelTrack track{0, 1, 3};
  // At time 1.0 the factor is (1.0 - 0.5) / (2.5 - 0.5) = 0.25, so x is 4 * 0.25 = 1. At 3.0 it is
  // halfway between the keys at 2.5 and 3.5, so y is 1.
  const TrackCase cases[] = {
      {"before the first key", 0.2f, {0, 0, 0}}, {"on the first key", 0.5f, {0, 0, 0}},
      {"a quarter of the way", 1.0f, {1, 0, 0}}, {"on a later key", 2.5f, {4, 0, 0}},
      {"between later keys", 3.0f, {4, 1, 0}},   {"after the last key", 9.0f, {4, 2, 0}},
  };
  for (const TrackCase& c : cases) {
    D3DXVECTOR3 translation;
    D3DXQUATERNION rotation;
    SampleTrack(keys, track, c.t, &translation, &rotation);
    SCOPED_TRACE(c.name);
    ExpectNear(translation, c.translation);
  }
  D3DXVECTOR3 translation;
  D3DXQUATERNION rotation;
  SampleTrack(keys, track, 1.0f, &translation, &rotation);
  // The rotation uses the same factor of 0.25 as the translation, but along the arc.
  ExpectNear(rotation, QuaternionSlerp(keys[1].rotation, keys[2].rotation, 0.25f));
}

// One animation with one two-key track per listed bone, all at time 0.
SkelAnimation StillAnimation(const std::vector<std::pair<int32_t, D3DXVECTOR3>>& bones) {
  SkelAnimation animation;
  animation.duration = 1;
  AllocateArray(&animation.tracks, bones.size());
  animation.trackCount = static_cast<uint32_t>(bones.size());
  AllocateArray(&animation.keys, bones.size());
  animation.keyCount = static_cast<uint32_t>(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    // Track i owns key i alone, so sampling it gives the listed vector whatever the time.
    animation.tracks[i] = SkelTrack{bones[i].first, static_cast<int32_t>(i), 1};
    animation.keys[i] = SkelKeyFrame{0, bones[i].second, {0, 0, 0, 1}};
  }
  return animation;
}

TEST(SkelAnimationTest, BlendingIsTheWeightedMeanOldestFirst) {
  std::vector<BoneState> states(3);
  // A zero accumulated weight marks a bone that no animation has reached yet, so the states must
  // be cleared before the first blend.
  std::memset(states.data(), 0, sizeof(BoneState) * states.size());
  const SkelAnimation a = StillAnimation({{0, {4, 0, 0}}, {1, {1, 1, 1}}});
  const SkelAnimation b = StillAnimation({{0, {0, 8, 0}}});
  BlendAnimation(a, 0, 0.25f, states.data(), 3);
  // Bone 0 already carries weight 0.25, so this pose enters with 0.75 / (0.25 + 0.75) = 0.75: (4,
  // 0, 0) * 0.25 + (0, 8, 0) * 0.75 = (1, 6, 0).
  BlendAnimation(b, 0, 0.75f, states.data(), 3);
  ExpectNear(states[0].translation, {1, 6, 0});
  EXPECT_FLOAT_EQ(states[0].accumulatedWeight, 1.0f);
  ExpectNear(states[1].translation, {1, 1, 1});  // the first contribution is copied
  EXPECT_FLOAT_EQ(states[1].accumulatedWeight, 0.25f);
  EXPECT_EQ(states[2].accumulatedWeight, 0.0f);
}

TEST(SkelAnimationTest, TracksWithoutKeysOrBonesAddNothing) {
  std::vector<BoneState> states(2);
  std::memset(states.data(), 0, sizeof(BoneState) * states.size());
  SkelAnimation animation = StillAnimation({{1, {1, 0, 0}}, {2, {2, 0, 0}}});
  // The first track now has no key to sample. The second names bone 2, which lies past the two
  // states passed in and must be skipped rather than written.
  animation.tracks[0].keyCount = 0;
  BlendAnimation(animation, 0, 1, states.data(), 2);
  EXPECT_EQ(states[0].accumulatedWeight, 0.0f);
  EXPECT_EQ(states[1].accumulatedWeight, 0.0f);
}

// Bones 0 (root) -> 1 -> 2.
std::vector<SkelBone> Chain() {
  std::vector<SkelBone> bones(3);
  bones[0].translation = {1, 0, 0};
  bones[0].rotation = {0, 0, kHalf, kHalf};
  bones[1].parent = 0;
  bones[1].translation = {0, 2, 0};
  bones[1].rotation = {kHalf, 0, 0, kHalf};
  // Bone 1 alone gets a bind-space transform here, as its skinning transform is the one checked
  // against two separate steps.
  bones[1].translationBoneSpace = {0, -3, 0};
  bones[1].rotationBoneSpace = {0, kHalf, 0, kHalf};
  bones[2].parent = 1;
  bones[2].translation = {0, 0, 5};
  return bones;
}

TEST(SkelAnimationTest, HierarchyComposesRelativePoses) {
  std::vector<SkelBone> bones = Chain();
  std::vector<BoneState> states(3);
  std::memset(states.data(), 0, sizeof(BoneState) * states.size());
  // Parents come before their children, because each bone is composed with the absolute state its
  // parent has already received.
  const uint32_t walk[] = {0, 1, 2};
  CalculateBoneStates(bones.data(), walk, 3, states.data());

  // Without animation every bone takes its own pose from the skeleton.
  ExpectNear(states[0].translation, bones[0].translation);
  ExpectNear(states[0].rotation, bones[0].rotation);
  // The parent's rotation turns the child's offset before the parent's position is added: (0, 2,
  // 0) becomes (2, 0, 0), and adding (1, 0, 0) gives (3, 0, 0).
  ExpectNear(states[1].translation, Rotated(bones[1].translation, bones[0].rotation) + bones[0].translation);
  ExpectNear(states[1].rotation, QuaternionProduct(bones[1].rotation, bones[0].rotation));
  ExpectNear(states[2].translation, Rotated(bones[2].translation, states[1].rotation) + states[1].translation);

  // The skinning transform is the bind-space transform, then the absolute one.
  const D3DXVECTOR3 p{0.5f, -0.25f, 2};
  D3DXVECTOR3 bound = Rotated(p, bones[1].rotationBoneSpace) + bones[1].translationBoneSpace;
  D3DXVECTOR3 posed = Rotated(bound, states[1].rotation) + states[1].translation;
  // The state's bone-space pair holds both steps folded into one rotation and one translation, so
  // skinning needs a single transform per influence.
  ExpectNear(Rotated(p, states[1].rotationBoneSpace) + states[1].translationBoneSpace, posed);
}

TEST(SkelAnimationTest, BlendedPosesReplaceTheSkeletonsPose) {
  std::vector<SkelBone> bones = Chain();
  std::vector<BoneState> states(3);
  std::memset(states.data(), 0, sizeof(BoneState) * states.size());
  states[1].translation = {7, 0, 0};
  states[1].rotation = {0, 0, 0, 1};
  // A weight above zero makes the walk use this pose instead of the bone's own (0, 2, 0).
  states[1].accumulatedWeight = 1;
  const uint32_t walk[] = {0, 1, 2};
  CalculateBoneStates(bones.data(), walk, 3, states.data());
  // The blended pose is still relative to the parent: (7, 0, 0) turns into (0, -7, 0), and the
  // root's (1, 0, 0) makes it (1, -7, 0).
  ExpectNear(states[1].translation, Rotated({7, 0, 0}, bones[0].rotation) + bones[0].translation);
  ExpectNear(states[1].rotation, bones[0].rotation);
}

TEST(SkelAnimationTest, SkinningMatchesTheLiteralQuaternionRotation) {
  // The fixed seed keeps the inputs the same from run to run. Quaternions of any length are used
  // on purpose of the formula: their squared length scales the result, so a shortcut that assumes
  // unit length would not match.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1, 1);
  std::vector<SkelBone> bones(4);
  for (uint32_t b = 0; b < 4; ++b) {
    SkelBone& bone = bones[b];
    bone.parent = b == 0 ? -1 : static_cast<int32_t>(b - 1);
    bone.translation = {value(random), value(random), value(random)};
    bone.rotation = {value(random), value(random), value(random), value(random)};  // not normalised
    bone.translationBoneSpace = {value(random), value(random), value(random)};
    bone.rotationBoneSpace = {value(random), value(random), value(random), value(random)};
  }
  std::vector<BoneState> states(4);
  std::memset(states.data(), 0, sizeof(BoneState) * states.size());
  const uint32_t walk[] = {0, 1, 2, 3};
  CalculateBoneStates(bones.data(), walk, 4, states.data());

  // The last two numbers of a vertex are its first influence and their count. Vertex 0 blends
  // bones 0 and 3, vertex 1 takes bone 2 at half weight, and vertex 2 has none.
  const SkelInfluence influences[] = {{0, 0.25f}, {3, 0.75f}, {2, 0.5f}};
  const SkelVertex vertices[] = {
      {{0.3f, 0.2f, -0.7f}, {0, 1, 0}, 0, 0, 0, 2},
      {{1, 2, 3}, {1, 0, 0}, 0, 0, 2, 1},
      {{5, 5, 5}, {0, 0, 1}, 0, 0, 3, 0},
  };
  ModelVertex out[3];
  D3DXVECTOR3 positions[3];
  // The box starts inside out, so the first vertex met sets both corners.
  D3DXVECTOR3 boxMin{1e38f, 1e38f, 1e38f};
  D3DXVECTOR3 boxMax{-1e38f, -1e38f, -1e38f};
  SkinVertices(vertices, 3, influences, states.data(), out, positions, &boxMin, &boxMax);

  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 normal{0, 0, 0};
    for (uint32_t j = 0; j < vertices[v].influenceCount; ++j) {
      const SkelInfluence& influence = influences[vertices[v].firstInfluence + j];
      const BoneState& state = states[static_cast<size_t>(influence.boneId)];
      position +=
          (Rotated(vertices[v].position, state.rotationBoneSpace) + state.translationBoneSpace) * influence.weight;
      // Normals are directions, so they take the rotation but not the translation.
      normal += Rotated(vertices[v].normal, state.rotationBoneSpace) * influence.weight;
    }
    ExpectNear(out[v].position, position, 1e-4f);
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // A zero normal stays zero; dividing by its length would give NaN for the vertex without
    // influences.
    if (length > 0) normal = normal * (1 / length);
    ExpectNear(out[v].normal, normal, 1e-4f);
    ExpectNear(positions[v], out[v].position, 0);
    EXPECT_LE(boxMin.x, out[v].position.x);
    EXPECT_GE(boxMax.z, out[v].position.z);
  }
  // The vertex without influence lies at the origin, which the box holds.
  ExpectNear(out[2].position, {0, 0, 0}, 0);
  ExpectNear(out[2].normal, {0, 0, 0}, 0);
  EXPECT_LE(boxMin.y, 0.0f);
  EXPECT_GE(boxMax.y, 0.0f);
}

TEST(SkelAnimationTest, WeightsAreNotRenormalisedPerVertex) {
  std::vector<SkelBone> bones(1);
  bones[0].translation = {2, 0, 0};
  std::vector<BoneState> states(1);
  std::memset(states.data(), 0, sizeof(BoneState));
  const uint32_t walk[] = {0};
  CalculateBoneStates(bones.data(), walk, 1, states.data());
  const SkelInfluence half{0, 0.5f};
  const SkelVertex vertex{{2, 4, 6}, {0, 3, 0}, 0, 0, 0, 1};
  ModelVertex out;
  D3DXVECTOR3 position;
  D3DXVECTOR3 boxMin{1e38f, 1e38f, 1e38f};
  D3DXVECTOR3 boxMax{-1e38f, -1e38f, -1e38f};
  SkinVertices(&vertex, 1, &half, states.data(), &out, &position, &boxMin, &boxMax);
  // The bone moves the vertex to (4, 4, 6), and the weight of 0.5 halves that to (2, 2, 3).
  // Dividing by the weight sum would have kept (4, 4, 6).
  ExpectNear(out.position, {2, 2, 3});
  // The normal is (0, 1.5, 0) after weighting and is then brought to unit length.
  ExpectNear(out.normal, {0, 1, 0});
  ExpectNear(boxMin, {2, 2, 3});
  ExpectNear(boxMax, {2, 2, 3});
}

TEST(SkelAnimationTest, WalkOrderIsTheRecursiveDepthFirstOrder) {
  // 0 -> {3, 1}, 1 -> {2}; 4 is a second root.
  std::vector<SkelBone> bones(5);
  const std::vector<std::vector<int32_t>> children = {{3, 1}, {2}, {}, {}, {}};
  const int32_t parents[] = {-1, 0, 1, 0, -1};
  for (size_t b = 0; b < 5; ++b) {
    bones[b].parent = parents[b];
    AllocateArray(&bones[b].children, children[b].size());
    bones[b].childCount = static_cast<uint32_t>(children[b].size());
    for (size_t c = 0; c < children[b].size(); ++c) bones[b].children[c] = children[b][c];
  }
  const uint32_t roots[] = {0, 4};
  uint32_t walk[5];
  uint32_t scratch[10];
  int32_t bad = -7;
  ASSERT_TRUE(BuildBoneWalkOrder(bones.data(), 5, roots, 2, walk, scratch, &bad));
  // Bone 3 precedes bone 1 because the child list says so, not the index. Bone 2 follows its
  // parent 1 at once, and the second root waits until the whole first tree is done.
  const uint32_t expected[] = {0, 3, 1, 2, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(walk[i], expected[i]);
}

}  // namespace
