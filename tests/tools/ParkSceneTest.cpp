// The park that the build writes, read back through the engine's 3DS reader:
// the rules that the sample's lighting and shadows rely on hold in the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/file3ds/File3ds.h"

namespace {

// A variable that is set but empty still wins over the build directory, so paths then start at the
// root.
std::string DataDir() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return dir ? dir : TS_BUILD_DIR "/data";
}

// A constructor cannot return a failure, so reader errors surface through the global ftkerr3ds,
// and each test asserts on it before using db. Clearing the list first keeps an earlier test's
// error out of this one.
struct Park {
  Park() {
    ClearErrList3ds();
    file = OpenFile3ds((DataDir() + "/park.3ds").c_str(), "r");
    InitDatabase3ds(&db);
    CreateDatabase3ds(file, db);
  }
  ~Park() {
    ReleaseDatabase3ds(&db);
    CloseFile3ds(file);
  }
  file3ds* file = nullptr;
  database3ds* db = nullptr;
};

}  // namespace

TEST(ParkScene, MaterialsAreFewDistinctAndTheirTextureIsThere) {
  Park park;
  ASSERT_FALSE(ftkerr3ds) << ReturnErrorList3ds()[0].desc;
  const unsigned count = GetMaterialCount3ds(park.db);
  EXPECT_GE(count, 4u);
  EXPECT_LE(count, 6u);
  std::set<std::string> names;
  // Compared exactly: two materials with equal diffuse values collapse into one entry, and the
  // size check after the loop fails.
  std::set<std::tuple<float, float, float>> colours;
  unsigned textured = 0;
  for (unsigned i = 0; i < count; ++i) {
    material3ds* material = nullptr;
    GetMaterialByIndex3ds(park.db, i, &material);
    ASSERT_NE(material, nullptr);
    names.insert(material->name);
    colours.insert({material->diffuse.r, material->diffuse.g, material->diffuse.b});
    if (!material->textureName.empty()) {
      ++textured;
      EXPECT_LE(material->textureName.size(), 15u);
      struct stat info;
      EXPECT_EQ(stat((DataDir() + "/" + material->textureName).c_str(), &info), 0) << material->textureName;
    }
    ReleaseMaterial3ds(&material);
  }
  EXPECT_EQ(names.size(), count);
  EXPECT_EQ(colours.size(), count);
  EXPECT_EQ(textured, 1u);
}

TEST(ParkScene, MeshesAreClosedOutwardAndSizedForTheSample) {
  Park park;
  ASSERT_FALSE(ftkerr3ds);
  unsigned triangles = 0, points = 0;
  float groundSize = 0;
  for (unsigned m = 0; m < GetMeshCount3ds(park.db); ++m) {
    mesh3ds* mesh = nullptr;
    GetMeshByIndex3ds(park.db, m, &mesh);
    ASSERT_NE(mesh, nullptr);
    SCOPED_TRACE(mesh->name);
    triangles += static_cast<unsigned>(mesh->facearray.size());
    points += static_cast<unsigned>(mesh->vertexarray.size());
    // Shared vertices: each edge is walked once each way, by the two faces that meet there.
    std::map<std::pair<uint16_t, uint16_t>, int> edges;
    // For example, faces (0, 1, 3) and (0, 3, 2) walk their common edge as 3-0 and 0-3. Indices
    // are compared, not positions, so duplicated points at one corner leave edges without a
    // partner.
    for (const face3ds& f : mesh->facearray) {
      ++edges[{f.v1, f.v2}];
      ++edges[{f.v2, f.v3}];
      ++edges[{f.v3, f.v1}];
    }
    for (const auto& [edge, walks] : edges) {
      EXPECT_EQ(walks, 1);
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
    // Closed and outward: the loader's face normals, weighted by area, enclose a positive volume.
    double volume = 0;
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const face3ds& f : mesh->facearray) {
      const point3ds& a = mesh->vertexarray[f.v1];
      const point3ds& b = mesh->vertexarray[f.v2];
      const point3ds& c = mesh->vertexarray[f.v3];
      // (P2 - P1) x (P1 - P0), dotted with a corner: six times the signed volume.
      const double ux = c.x - b.x, uy = c.y - b.y, uz = c.z - b.z;
      const double vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
      // For a unit cube with one corner at the origin, the six triangles on the max sides add 1
      // each and those on the min sides add 0, giving 6 for volume 1. Reversed winding makes the
      // sum negative.
      volume += a.x * (uy * vz - uz * vy) + a.y * (uz * vx - ux * vz) + a.z * (ux * vy - uy * vx);
    }
    for (const point3ds& p : mesh->vertexarray) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
      // The ground is exempt: its corners lie about 424 from the centre and its slab reaches below
      // y = 0.
      if (mesh->name != "Ground") {
        EXPECT_LT(std::hypot(p.x, p.z), 215.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LT(p.y, 150.0f) << "below the light";
      }
    }
    EXPECT_GT(volume, 0.0);
    if (mesh->name == "Ground") {
      groundSize = maxX - minX;
      EXPECT_EQ(maxY, 0.0f);
      // 40 cells a side need 41 points a side, 1681 for the top alone.
      EXPECT_GE(mesh->vertexarray.size(), 41u * 41u) << "subdivided for per-vertex lighting";
    }
    RelMeshObj3ds(&mesh);
  }
  // Still 0, and so a failure, when no mesh is named Ground.
  EXPECT_EQ(groundSize, 600.0f);
  EXPECT_LE(triangles, 8000u);
  // Summed over the whole scene, which is stricter than 16-bit face indices need, since they
  // restart at 0 in each mesh.
  EXPECT_LE(points, 0xFFFFu);
}
