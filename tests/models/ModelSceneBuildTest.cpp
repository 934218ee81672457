/*
 * Checks the two steps that turn raw scene arrays into drawable ones, with hand-built data and no
 * device or file. ComputeSmoothNormals must give each vertex the normalised sum of the unit
 * normals of its triangles. SortFacesByMaterial must gather the faces of named groups into one run
 * of indices per material, put unclaimed faces behind them, and fail on bad face ids without
 * writing past its output buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "models/ModelSceneBuild.h"
#include "models/ModelSceneMeta.h"

namespace {

// The indices come in threes, one triangle each, and normals holds one expected entry per
// position, including positions that no triangle uses.
struct NormalCase {
  const char* name;
  std::vector<D3DXVECTOR3> positions;
  std::vector<uint16_t> indices;
  std::vector<D3DXVECTOR3> normals;
};

// Two perpendicular unit normals add up to a vector of length sqrt(2), so each component becomes 1
// / sqrt(2) = 0.7071 once normalised.
const float kHalf = std::sqrt(0.5f);

}  // namespace

TEST(SceneNormals, EveryCornerAddsItsTrianglesUnitNormal) {
  // The expected normal is the reverse of (p1 - p0) x (p2 - p0): the first triangle has the cross
  // product (0, 0, 1) and must give (0, 0, -1). In the area case the second triangle is 100 times
  // larger, yet the shared vertices get equal parts of -y and -z; weighing by area would pull them
  // almost fully to -y.
  const NormalCase cases[] = {
      {"one triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
      {"a fold shares its edge's normals",
       {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
       {0, 1, 2, 0, 3, 1},
       {{kHalf, 0, kHalf}, {kHalf, 0, kHalf}, {0, 0, 1}, {1, 0, 0}}},
      {"area does not weigh",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 100}},
       {0, 1, 2, 0, 3, 1},
       {{0, -kHalf, -kHalf}, {0, -kHalf, -kHalf}, {0, 0, -1}, {0, -1, 0}}},
      {"a degenerate triangle adds nothing",
       {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
       {0, 1, 2},
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"opposite faces cancel",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2, 0, 2, 1},
       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"an unused vertex",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
       {0, 1, 2},
       {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}}},
  };
  for (const NormalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The 9s are no valid result, so a vertex that the function leaves unwritten shows up. Unused
    // and degenerate vertices must be set to zero.
    std::vector<D3DXVECTOR3> normals(c.positions.size(), D3DXVECTOR3(9, 9, 9));
    ComputeSmoothNormals(c.positions.data(), static_cast<unsigned>(c.positions.size()), c.indices.data(),
                         static_cast<unsigned>(c.indices.size() / 3), normals.data());
    for (size_t v = 0; v < normals.size(); ++v) {
      SCOPED_TRACE(v);
      EXPECT_NEAR(normals[v].x, c.normals[v].x, 1e-6f);
      EXPECT_NEAR(normals[v].y, c.normals[v].y, 1e-6f);
      EXPECT_NEAR(normals[v].z, c.normals[v].z, 1e-6f);
    }
  }
}

namespace {

// Faces 0..3 of one mesh of 6 vertices: face f is (f, f + 1, f + 2).
const uint16_t kFaces[] = {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5};

// The end vertex is fixed at 6 to match the mesh of kFaces. Face ids are copied unchecked, so
// tests can pass ids that are out of range or repeated.
FaceGroup Group(const char* material, std::vector<uint32_t> faces) {
  FaceGroup group;
  group.materialName = material;
  group.endVertex = 6;
  group.faceCount = static_cast<uint32_t>(faces.size());
  group.faceIds.reset(new uint32_t[faces.size()]);
  for (size_t k = 0; k < faces.size(); ++k) group.faceIds[k] = faces[k];
  return group;
}

}  // namespace

TEST(SceneSort, FacesNoMaterialTakesFollowInOrder) {
  const String names[] = {"A", "B"};
  SceneMaterial materials[2]{};
  FaceGroup groups[] = {Group("B", {3}), Group("Unknown", {0, 2}), Group("A", {1})};
  // No vertex of the mesh is 0xEEEE, so an entry the sort forgets cannot pass for an index.
  std::vector<uint16_t> sorted(12, 0xEEEE);
  ASSERT_EQ(SortFacesByMaterial(names, materials, 2, groups, 3, kFaces, 4, sorted.data()), S_OK);
  // Material A takes face 1 (1, 2, 3) and B takes face 3 (3, 4, 5), in material order rather than
  // group order. Faces 0 and 2 of the unknown group follow at entries 6 to 11.
  EXPECT_EQ(sorted, (std::vector<uint16_t>{1, 2, 3, 3, 4, 5, 0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(materials[0].startIndex, 0u);
  EXPECT_EQ(materials[1].startIndex, 3u);
  EXPECT_EQ(materials[1].indexCount, 3u);
  EXPECT_TRUE(groups[0].spent);
  EXPECT_FALSE(groups[1].spent);
}

TEST(SceneSort, FacesPastTheListOrTakenTwiceStopTheSortInsideTheBuffer) {
  struct Case {
    const char* name;
    std::vector<uint32_t> first, second;
  };
  // Valid ids are 0 to 3. In the second case the first group already fills all 12 entries, so
  // placing face 3 again would write entries 12 to 14. In the third case the two faces would fit,
  // so the repetition itself must be noticed.
  const Case cases[] = {
      {"face past the list", {0, 4}, {1}},
      {"face in two groups", {0, 1, 2, 3}, {3}},
      {"face twice in a group", {2, 2}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String names[] = {"A"};
    SceneMaterial materials[1]{};
    FaceGroup groups[] = {Group("A", c.first), Group("A", c.second)};
    std::vector<uint16_t> sorted(12 + 6, 0xEEEE);  // guard entries behind the 3 x 4
    EXPECT_EQ(SortFacesByMaterial(names, materials, 1, groups, 2, kFaces, 4, sorted.data()), E_FAIL);
    for (size_t i = 12; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], 0xEEEE);
  }
}
