/*
 * Checks the two steps of building a shadow volume against slow, direct versions of the same
 * rules. Index triples first go through FindTriangleNeighbours, which links triangle edges;
 * BuildShadowVolume then reads those links, marks each triangle as facing the light or not, and
 * writes six vertices for each edge that bounds the shadow. The links must exist before the build,
 * and the build leaves its marks in the same TriangleInfo array, so comparisons give each side its
 * own copy. Hand-made meshes pin down single rules, and seeded random meshes compare links,
 * vertices and marks exactly.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "graphics/ShadowVolume.h"

namespace {

// The literal search: for each still-open edge, the first edge of another
// triangle (lowest triangle, then lowest edge) with the same index pair.
void QuadraticNeighbours(const std::vector<uint16_t>& indices, std::vector<TriangleInfo>& triangles) {
  // Integer division drops one or two trailing indices: 7 indices make 2 triangles.
  unsigned count = static_cast<unsigned>(indices.size() / 3);
  for (unsigned t = 0; t < count; ++t)
    for (TriangleEdge& e : triangles[t].edges) e.neighbourTriangle = -1;
  // Compares the pair in both directions, so neighbours match whether they are wound alike or
  // oppositely. The (k + 1) % 3 closes the triangle: edge 2 runs from corner 2 back to corner 0.
  auto joins = [&](unsigned t, unsigned k, uint16_t a, uint16_t b) {
    uint16_t p = indices[t * 3 + k], q = indices[t * 3 + (k + 1) % 3];
    return (p == a && q == b) || (p == b && q == a);
  };
  for (unsigned t = 0; t < count; ++t) {
    for (unsigned k = 0; k < 3; ++k) {
      // An edge already linked from the other side keeps that link and starts no search of its
      // own.
      if (triangles[t].edges[k].neighbourTriangle != -1) continue;
      uint16_t a = indices[t * 3 + k], b = indices[t * 3 + (k + 1) % 3];
      bool found = false;
      for (unsigned j = 0; j < count && !found; ++j) {
        // Without this a degenerate triangle such as 0, 0, 1 would link to itself, since its edges
        // 0-1 and 1-0 hold the same pair.
        if (j == t) continue;
        for (unsigned m = 0; m < 3 && !found; ++m) {
          if (!joins(j, m, a, b)) continue;
          // Overwrites the partner's link even if it had one, so links need not be mutual. With
          // 0-1 as edge 0 of four triangles, triangle 0 links to 1, then is relinked by 2 and by
          // 3; it ends at 3 while 1, 2 and 3 all point to 0.
          triangles[j].edges[m] = {0, int32_t(t), int32_t(k)};
          triangles[t].edges[k] = {0, int32_t(j), int32_t(m)};
          found = true;
        }
      }
    }
  }
}

std::vector<TriangleInfo> Linked(const std::vector<uint16_t>& indices) {
  // The extra entry keeps the array non-empty when there are fewer than three indices.
  std::vector<TriangleInfo> triangles(indices.size() / 3 + 1);
  FindTriangleNeighbours(indices.data(), static_cast<unsigned>(indices.size()), triangles.data());
  return triangles;
}

void ExpectSameLinks(const std::vector<uint16_t>& indices) {
  std::vector<TriangleInfo> expected(indices.size() / 3 + 1);
  QuadraticNeighbours(indices, expected);
  std::vector<TriangleInfo> actual = Linked(indices);
  for (size_t t = 0; t < indices.size() / 3; ++t) {
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(actual[t].edges[k].neighbourTriangle, expected[t].edges[k].neighbourTriangle) << t << "/" << k;
      // An open edge has no partner, so its neighbourEdge carries no meaning and is not compared.
      if (expected[t].edges[k].neighbourTriangle >= 0) {
        ASSERT_EQ(actual[t].edges[k].neighbourEdge, expected[t].edges[k].neighbourEdge) << t << "/" << k;
      }
    }
  }
}

TEST(ShadowConnectivityTest, TwoTrianglesShareOneEdge) {
  // Edge 1 of the first triangle runs 1-2 and edge 0 of the second runs 2-1; the other four edges
  // stay open.
  std::vector<TriangleInfo> t = Linked({0, 1, 2, 2, 1, 3});
  EXPECT_EQ(t[0].edges[0].neighbourTriangle, -1);
  EXPECT_EQ(t[0].edges[1].neighbourTriangle, 1);
  EXPECT_EQ(t[0].edges[1].neighbourEdge, 0);
  EXPECT_EQ(t[1].edges[0].neighbourTriangle, 0);
  EXPECT_EQ(t[1].edges[0].neighbourEdge, 1);
  EXPECT_EQ(t[0].edges[2].neighbourTriangle, -1);
  EXPECT_EQ(t[1].edges[1].neighbourTriangle, -1);
}

TEST(ShadowConnectivityTest, IndicesNotPositionsDecide) {
  // Same corners, different vertices: nothing is shared.
  std::vector<TriangleInfo> t = Linked({0, 1, 2, 5, 4, 3});
  for (int i = 0; i < 2; ++i)
    for (const TriangleEdge& e : t[i].edges) EXPECT_EQ(e.neighbourTriangle, -1);
}

TEST(ShadowConnectivityTest, TrailingIndicesAreIgnored) {
  // 77 is a marker that no search over two triangles could produce, so finding it afterwards shows
  // the entry was left alone.
  std::vector<TriangleInfo> t(3, TriangleInfo{0, {{0, 77, 0}, {0, 77, 0}, {0, 77, 0}}});
  const uint16_t indices[] = {0, 1, 2, 2, 1, 3, 1};
  FindTriangleNeighbours(indices, 7, t.data());
  EXPECT_EQ(t[1].edges[0].neighbourTriangle, 0);
  EXPECT_EQ(t[2].edges[0].neighbourTriangle, 77);  // no third triangle was touched
}

TEST(ShadowConnectivityTest, MatchesTheQuadraticSearch) {
  // Edges shared by up to four triangles, degenerate triangles, repeated
  // triangles: the linear search must make exactly the same links.
  ExpectSameLinks({0, 1, 2, 1, 0, 3, 0, 1, 4, 1, 0, 5});
  ExpectSameLinks({0, 0, 1, 0, 1, 0, 1, 1, 1});
  ExpectSameLinks({0, 1, 2, 0, 1, 2, 0, 1, 2});
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    // Few vertices for many triangles force shared and repeated edges: round 0 has 1 triangle on 5
    // vertices, round 39 has 118 on 44. The round % 3 below adds 0, 1 or 2 trailing indices.
    std::uniform_int_distribution<int> vertex(0, 4 + round);
    std::vector<uint16_t> indices(3 * (1 + round * 3) + round % 3);
    for (uint16_t& i : indices) i = static_cast<uint16_t>(vertex(random));
    ExpectSameLinks(indices);
  }
}

// A mesh with everything a build needs. Build resets links and marks and links the triangles
// again, so one fixture can be built repeatedly with different lights or changed indices.
struct VolumeFixture {
  std::vector<D3DXVECTOR3> positions;
  std::vector<uint16_t> indices;
  std::vector<TriangleInfo> triangles;
  std::vector<D3DVECTOR> volume;
  ShadowVolumeBuild result;

  bool Build(D3DVECTOR light, unsigned capacity = 600) {
    triangles.assign(indices.size() / 3 + 1, TriangleInfo{});
    FindTriangleNeighbours(indices.data(), unsigned(indices.size()), triangles.data());
    volume.assign(capacity, D3DVECTOR{0, 0, 0});
    return BuildShadowVolume(positions.data(), unsigned(positions.size()), indices.data(), unsigned(indices.size()),
                             triangles.data(), light, volume.data(), capacity, &result);
  }
};

// Two triangles in the plane y = 0 sharing the edge 1-2; both normals +y
// when the second is wound like the first.
VolumeFixture TwoTriangles(bool secondFlipped) {
  VolumeFixture f;
  f.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  f.indices = {0, 2, 1, 1, 2, 3};
  // Swapping the first two corners turns the second normal over, so a light off the plane finds
  // one triangle facing it and one facing away.
  if (secondFlipped) f.indices = {0, 2, 1, 2, 1, 3};
  return f;
}

// The volume as the two loops state it, edge by edge: the yardstick for the
// build, which must give exactly the same vertices and marks.
bool ReferenceVolume(const std::vector<D3DXVECTOR3>& p, const std::vector<uint16_t>& indices,
                     std::vector<TriangleInfo>& tri, D3DVECTOR light, unsigned capacity, std::vector<D3DVECTOR>& out,
                     bool* truncated) {
  unsigned count = unsigned(indices.size() / 3);
  out.clear();
  *truncated = false;
  // All indices of whole triangles are checked before any mark changes, so a refused mesh leaves
  // the marks as they were.
  for (unsigned i = 0; i < count * 3; ++i)
    if (indices[i] >= p.size()) return false;
  for (unsigned t = 0; t < count; ++t) {
    const D3DVECTOR &p0 = p[indices[t * 3]], &p1 = p[indices[t * 3 + 1]], &p2 = p[indices[t * 3 + 2]];
    // The normal is (p2 - p1) x (p1 - p0), in that order, and stays unnormalised because only its
    // sign counts. Corners (0,0,0), (1,0,0), (0,0,1) give (-1,0,1) x (1,0,0) = (0,1,0).
    float ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
    float bx = p1.x - p0.x, by = p1.y - p0.y, bz = p1.z - p0.z;
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    // Measured from the triangle's own corner, not from the origin. Zero counts as facing, which
    // covers a light in the plane and degenerate triangles with a zero normal.
    tri[t].facesLight = nx * (light.x - p0.x) + ny * (light.y - p0.y) + nz * (light.z - p0.z) >= 0.0f;
    for (TriangleEdge& e : tri[t].edges) e.edgeDone = 0;
  }
  // Pushes a vertex away from the light to 1000 times its distance: with the light at y = 2, a
  // vertex at y = 0 lands at 2 - 2 * 1000 = -1998.
  auto far = [&](const D3DVECTOR& v) {
    return D3DVECTOR{light.x + (v.x - light.x) * 1000.0f, light.y + (v.y - light.y) * 1000.0f,
                     light.z + (v.z - light.z) * 1000.0f};
  };
  for (unsigned t = 0; t < count; ++t) {
    for (unsigned k = 0; k < 3; ++k) {
      TriangleEdge& e = tri[t].edges[k];
      // An open edge gives a quad whatever its triangle's facing; a linked one only where the two
      // facings differ, and only if no quad was made from the other side.
      if (e.neighbourTriangle != -1 && (e.edgeDone || tri[t].facesLight == tri[e.neighbourTriangle].facesLight))
        continue;
      // Tested before anything is written or marked, so the output holds whole quads only. Running
      // out of room still returns true, with the quads so far kept.
      if (out.size() + 6 > capacity) {
        *truncated = true;
        return true;
      }
      e.edgeDone = 1;
      // Marks the partner's edge too, or the shared edge would give a second quad when the loop
      // reaches that triangle.
      if (e.neighbourTriangle != -1) tri[e.neighbourTriangle].edges[e.neighbourEdge].edgeDone = 1;
      D3DVECTOR a = p[indices[t * 3 + k]], b = p[indices[t * 3 + (k + 1) % 3]];
      // Reversing the edge for triangles facing away keeps the quads' winding consistent across
      // both kinds.
      if (!tri[t].facesLight) std::swap(a, b);
      out.insert(out.end(), {a, b, far(a), b, far(b), far(a)});
    }
  }
  return true;
}

// Random meshes, from welded and closed to heavily non-manifold, random
// lights, and buffers from roomy to too small.
TEST(ShadowVolumeBuildTest, MatchesTheEdgeByEdgeBuild) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
  for (int round = 0; round < 200; ++round) {
    std::vector<D3DXVECTOR3> positions(4 + round % 20);
    for (D3DXVECTOR3& v : positions) v = D3DXVECTOR3(coordinate(random), coordinate(random), coordinate(random));
    std::uniform_int_distribution<int> vertex(0, int(positions.size()) - 1);
    std::vector<uint16_t> indices(3 * (1 + round % 37) + round % 3);
    for (uint16_t& i : indices) i = uint16_t(vertex(random));
    std::vector<TriangleInfo> linked(indices.size() / 3 + 1);
    FindTriangleNeighbours(indices.data(), unsigned(indices.size()), linked.data());
    D3DVECTOR light = {coordinate(random) * 3, coordinate(random) * 3, coordinate(random) * 3};
    // Every fourth round gets room for 0 to 39 quads, which may be too few. The others cannot run
    // out: a triangle needs at most 3 * 6 = 18 vertices, and 18 are allowed per index.
    unsigned capacity = round % 4 == 0 ? 6 * unsigned(random() % 40) : unsigned(18 * indices.size() + 6);

    std::vector<TriangleInfo> expectedMarks = linked, marks = linked;
    // One entry more than the capacity, so the buffer exists even when the capacity is 0.
    std::vector<D3DVECTOR> expected, volume(capacity + 1);
    bool expectedTruncated = false;
    ASSERT_TRUE(ReferenceVolume(positions, indices, expectedMarks, light, capacity, expected, &expectedTruncated));
    ShadowVolumeBuild result;
    ASSERT_TRUE(BuildShadowVolume(positions.data(), unsigned(positions.size()), indices.data(),
                                  unsigned(indices.size()), marks.data(), light, volume.data(), capacity, &result));
    ASSERT_EQ(result.vertexCount, expected.size()) << "round " << round;
    EXPECT_EQ(result.truncated, expectedTruncated) << "round " << round;
    for (size_t v = 0; v < expected.size(); ++v) {
      // Exact equality without tolerance: even reordering the float arithmetic in the build can
      // fail here.
      ASSERT_EQ(volume[v].x, expected[v].x) << "round " << round << " vertex " << v;
      ASSERT_EQ(volume[v].y, expected[v].y) << "round " << round << " vertex " << v;
      ASSERT_EQ(volume[v].z, expected[v].z) << "round " << round << " vertex " << v;
    }
    for (size_t t = 0; t < indices.size() / 3; ++t) {
      ASSERT_EQ(marks[t].facesLight, expectedMarks[t].facesLight) << "round " << round << " triangle " << t;
      // The edge marks must agree after a truncated build as well, so the build has to stop at the
      // same edge.
      for (int k = 0; k < 3; ++k) ASSERT_EQ(marks[t].edges[k].edgeDone, expectedMarks[t].edges[k].edgeDone);
    }
  }
}

TEST(ShadowVolumeBuildTest, QuadCounts) {
  struct Case {
    const char* name;
    bool flipped;
    D3DVECTOR light;
    unsigned vertices;
  };
  // Six vertices per quad: four open edges give 24, and the shared edge adds 6 when the facings
  // differ.
  const Case cases[] = {
      {"both facing: four open edges", false, {0.3f, 5, 0.3f}, 24},
      {"both facing away", false, {0.3f, -5, 0.3f}, 24},
      {"one facing: the shared edge too", true, {0.3f, 5, 0.3f}, 30},
  };
  for (const Case& c : cases) {
    VolumeFixture f = TwoTriangles(c.flipped);
    ASSERT_TRUE(f.Build(c.light)) << c.name;
    EXPECT_EQ(f.result.vertexCount, c.vertices) << c.name;
    EXPECT_FALSE(f.result.truncated) << c.name;
  }
}

TEST(ShadowVolumeBuildTest, FacingIsSeenFromTheTriangle) {
  // A triangle far from the origin, the light just above it: the light is
  // above the triangle, although a vector from the origin to the light points
  // away from the triangle's normal.
  VolumeFixture f;
  f.positions = {{100, 0, 100}, {101, 0, 100}, {100, 0, 101}};
  f.indices = {0, 1, 2};  // normal +y
  ASSERT_TRUE(f.Build({100.2f, 1, 100.2f}));
  EXPECT_EQ(f.triangles[0].facesLight, 1);
  ASSERT_TRUE(f.Build({100.2f, -1, 100.2f}));
  EXPECT_EQ(f.triangles[0].facesLight, 0);
  // L - p0 is (50, 0, 50), at right angles to the normal, so the product is exactly 0 and still
  // counts as facing.
  ASSERT_TRUE(f.Build({150, 0, 150}));  // in the triangle's plane: N . (L - p0) == 0
  EXPECT_EQ(f.triangles[0].facesLight, 1);
}

TEST(ShadowVolumeBuildTest, QuadWindingFollowsFacing) {
  VolumeFixture f;
  f.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  f.indices = {0, 1, 2};  // normal +y
  D3DVECTOR light = {0.2f, 2, 0.2f};
  ASSERT_TRUE(f.Build(light));
  // A lone triangle has three open edges, hence 3 * 6 vertices.
  ASSERT_EQ(f.result.vertexCount, 18u);
  // Edge 0 joins vertex 0 and vertex 1; facing the light keeps that order:
  // A, B, A', B, B', A'.
  const D3DVECTOR* q = f.volume.data();
  EXPECT_EQ(q[0].x, 0.0f);
  EXPECT_EQ(q[1].x, 1.0f);
  EXPECT_FLOAT_EQ(q[2].y, light.y + (0 - light.y) * kShadowExtrusion);
  EXPECT_EQ(q[3].x, q[1].x);
  EXPECT_FLOAT_EQ(q[4].x, light.x + (1 - light.x) * kShadowExtrusion);
  EXPECT_FLOAT_EQ(q[5].x, q[2].x);
  ASSERT_TRUE(f.Build({0.2f, -2, 0.2f}));
  EXPECT_EQ(q[0].x, 1.0f);  // reversed when facing away
  EXPECT_EQ(q[1].x, 0.0f);
}

TEST(ShadowVolumeBuildTest, EmptyIndexListWritesNothing) {
  VolumeFixture f;
  f.positions = {{0, 0, 0}};
  // No triangles is a valid mesh: the build succeeds with a count of 0.
  ASSERT_TRUE(f.Build({0, 1, 0}));
  EXPECT_EQ(f.result.vertexCount, 0u);
}

TEST(ShadowVolumeBuildTest, NeverWritesPastCapacity) {
  VolumeFixture f = TwoTriangles(false);
  // Room for 20 vertices takes three quads, 18 vertices; the fourth would need 24, so the last two
  // places stay unused.
  ASSERT_TRUE(f.Build({0.3f, 5, 0.3f}, 20));
  EXPECT_EQ(f.result.vertexCount, 18u);
  EXPECT_TRUE(f.result.truncated);
}

TEST(ShadowVolumeBuildTest, IndexOutsideThePositionsIsRefused) {
  VolumeFixture f = TwoTriangles(false);
  f.indices[4] = 4;  // one past the last vertex
  EXPECT_FALSE(f.Build({0, 5, 0}));
  // A refused build must also report no vertices, not only return false.
  EXPECT_EQ(f.result.vertexCount, 0u);
}

}  // namespace
