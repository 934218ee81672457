/*
 * Checks ModelSkelMeta::LoadCal3DMesh, which turns a mesh file into an array of submeshes with
 * their own vertices, influences and indices. The tests build a mesh of two submeshes in memory,
 * damage or shorten it where needed, save it as mesh.cmf and load it back. What the loader leaves
 * unchecked, such as the material id, is judged later by the packing.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Cal3DTestFiles.h"
#include "support/LogCapture.h"

namespace {

// The position is x times (1, 2, 3), so vertex 3 must come back with z = 9. The first texture pair
// follows x; the pairs of 7s and 8s are there to show up if the loader takes a wrong one.
cal3d::Vertex VertexAt(float x, std::vector<cal3d::Influence> influences) {
  cal3d::Vertex vertex;
  vertex.position = {x, 2 * x, 3 * x};
  vertex.normal = {0, 1, 0};
  vertex.texCoords = {{x, -x}, {7, 7}, {8, 8}};
  vertex.influences = std::move(influences);
  return vertex;
}

// Submesh 0: four vertices (one without influence), two faces, no maps, two
// springs; submesh 1: three vertices with three maps each, one face.
cal3d::Mesh TwoSubMeshes() {
  cal3d::SubMesh first;
  first.materialId = 3;
  // The loader has to step over the spring data. If it did not, the second submesh would be read
  // from the wrong place and its checks would fail.
  first.springCount = 2;
  first.vertices = {VertexAt(0, {{0, 1}}), VertexAt(1, {}), VertexAt(2, {{1, 0.5f}, {2, 0.5f}}), VertexAt(3, {{2, 1}})};
  first.faces = {{0, 1, 2}, {2, 1, 3}};
  cal3d::SubMesh second;
  // The loader passes -1 through unchanged; the packing is what refuses it.
  second.materialId = -1;
  second.mapCount = 3;
  second.vertices = {VertexAt(4, {{5, 1}}), VertexAt(5, {{6, 1}}), VertexAt(6, {{7, 0.25f}, {8, 0.75f}})};
  second.faces = {{2, 1, 0}};
  cal3d::Mesh mesh;
  mesh.subMeshes = {first, second};
  return mesh;
}

struct Loaded {
  HRESULT result;
  uint32_t count = 0;
  std::unique_ptr<Cal3DSubmesh[]> subMeshes;
};

Loaded Load(const cal3d::Bytes& bytes) {
  Loaded loaded;
  loaded.result = ModelSkelMeta::LoadCal3DMesh(Save("mesh.cmf", bytes), &loaded.count, &loaded.subMeshes);
  return loaded;
}

TEST(Cal3DMeshFileTest, ReadsSubMeshesVerticesInfluencesAndFaces) {
  LogCapture log;
  Loaded loaded = Load(cal3d::Write(TwoSubMeshes()));
  ASSERT_EQ(loaded.result, S_OK);
  // One warning for the submesh with three maps, not one for each of its vertices.
  EXPECT_EQ(log.Count("Warning"), 1);
  EXPECT_TRUE(log.Contains(WarningText("mesh.cmf : 3 TexCoords by vertex, only take the first")));
  ASSERT_EQ(loaded.count, 2u);

  const Cal3DSubmesh& first = loaded.subMeshes[0];
  EXPECT_EQ(first.materialId, 3);
  ASSERT_EQ(first.vertices.count, 4u);
  EXPECT_EQ(first.vertices.vertices[3].position.z, 9.0f);
  EXPECT_EQ(first.vertices.vertices[3].normal.y, 1.0f);
  // Columns are first influence and influence count. The start is a running sum: 0, 0 + 1 = 1, 1 +
  // 0 = 1, 1 + 2 = 3. A vertex without influences still gets a start, the same as the next
  // vertex's.
  const uint32_t firstInfluences[4][2] = {{0, 1}, {1, 0}, {1, 2}, {3, 1}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(first.vertices.vertices[v].firstInfluence, firstInfluences[v][0]) << v;
    EXPECT_EQ(first.vertices.vertices[v].influenceCount, firstInfluences[v][1]) << v;
  }
  ASSERT_EQ(first.influences.count, 4u);
  EXPECT_EQ(first.influences.influences[2].boneId, 2);
  EXPECT_EQ(first.influences.influences[2].weight, 0.5f);
  ASSERT_EQ(first.indices.count, 6u);
  const int32_t indices[] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(first.indices.indices[i], indices[i]);

  const Cal3DSubmesh& second = loaded.subMeshes[1];
  EXPECT_EQ(second.materialId, -1);
  EXPECT_EQ(second.vertices.vertices[2].u, 6.0f);
  EXPECT_EQ(second.vertices.vertices[2].v, -6.0f);
  // Influence starts begin again at 0 in each submesh: the two vertices before this one have one
  // influence each, so it starts at 2. The packing later shifts these starts into one common
  // array.
  EXPECT_EQ(second.vertices.vertices[2].firstInfluence, 2u);
  EXPECT_EQ(second.influences.influences[3].weight, 0.75f);
  EXPECT_EQ(second.indices.count, 3u);
}

TEST(Cal3DMeshFileTest, EmptySubMeshIsValid) {
  cal3d::Mesh mesh;
  // A submesh with nothing in it is accepted; a mesh with no submesh at all is not.
  mesh.subMeshes.resize(1);
  Loaded loaded = Load(cal3d::Write(mesh));
  ASSERT_EQ(loaded.result, S_OK);
  EXPECT_EQ(loaded.subMeshes[0].vertices.count, 0u);
  EXPECT_EQ(loaded.subMeshes[0].indices.count, 0u);
  EXPECT_EQ(loaded.subMeshes[0].influences.count, 0u);
}

TEST(Cal3DMeshFileTest, RejectsBadFiles) {
  struct Case {
    const char* name;
    std::function<void(cal3d::Mesh&)> change;
    HRESULT result;
    std::string entry;
  };
  // With four vertices the valid indices are 0 to 3, so 4 is the first bad one. The last case
  // guards a multiplication: 0x55555556 faces times 3 is 0x100000002, which is 2 in 32 bits. A
  // loader that trusted the product would make room for two indices, so it must refuse the count
  // instead.
  const Case cases[] = {
      {"magic of a material",
       [](cal3d::Mesh& m) {
         m.header.magic = {'C', 'R', 'F', 0};
       },
       E_FAIL, ErrorText("mesh.cmf : Invalid File Format ('Invalid Magic Token')")},
      {"no submesh", [](cal3d::Mesh& m) { m.subMeshes.clear(); }, E_FAIL, ErrorText("mesh.cmf : No SubMeshes")},
      {"face index equal to the vertex count", [](cal3d::Mesh& m) { m.subMeshes[0].faces[0][1] = 4; }, E_FAIL,
       ErrorText("mesh.cmf : bad index of vertex : 4")},
      {"negative face index", [](cal3d::Mesh& m) { m.subMeshes[1].faces[0][0] = -1; }, E_FAIL,
       ErrorText("mesh.cmf : bad index of vertex : -1")},
      {"two bad indices name the later one",
       [](cal3d::Mesh& m) {
         // Both indices are out of range for four vertices. The log must name 8, the later one,
         // and not the 9 that comes first in the file.
         m.subMeshes[0].faces[0][0] = 9;
         m.subMeshes[0].faces[1][2] = 8;
       },
       E_FAIL, ErrorText("mesh.cmf : bad index of vertex : 8")},
      {"submesh count past the end", [](cal3d::Mesh& m) { m.subMeshCount = 0xFFFFFFFFu; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"vertex count past the end", [](cal3d::Mesh& m) { m.subMeshes[0].vertexCount = 0x10000000u; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"influence count past the end", [](cal3d::Mesh& m) { m.subMeshes[1].vertices[0].influenceCount = 0x20000000u; },
       TSE_SUBFUNCTION, "Unexpected End Of File"},
      {"face count past the end", [](cal3d::Mesh& m) { m.subMeshes[1].faceCount = 0x10000000u; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"face count whose index count wraps", [](cal3d::Mesh& m) { m.subMeshes[1].faceCount = 0x55555556u; },
       TSE_SUBFUNCTION, "E_OUTOFMEMORY (0x8007000E), Msg : 'Not Enough Memory'"},
  };
  for (const Case& c : cases) {
    cal3d::Mesh mesh = TwoSubMeshes();
    // Setting a count changes only the stored number; the data after it stays as it was, so the
    // file promises more than it holds.
    c.change(mesh);
    LogCapture log;
    EXPECT_EQ(Load(cal3d::Write(mesh)).result, c.result) << c.name;
    EXPECT_TRUE(log.Contains(c.entry)) << c.name << "\n" << log.Text();
  }
}

TEST(Cal3DMeshFileTest, EveryTruncationIsAnEndOfFile) {
  const cal3d::Bytes bytes = cal3d::Write(TwoSubMeshes());
  // The cuts go from the empty file to one byte short, so they fall in the header, vertices,
  // influences, springs and faces alike.
  for (size_t length = 0; length < bytes.size(); ++length) {
    LogCapture log;
    EXPECT_EQ(Load(Truncated(bytes, length)).result, TSE_SUBFUNCTION) << length;
    EXPECT_TRUE(log.Contains("Unexpected End Of File")) << length;
  }
}

TEST(Cal3DMeshFileTest, NullArgumentsAreInvalidCalls) {
  uint32_t count = 0;
  std::unique_ptr<Cal3DSubmesh[]> subMeshes;
  LogCapture log;
  EXPECT_EQ(ModelSkelMeta::LoadCal3DMesh("mesh.cmf", nullptr, &subMeshes), TSE_SUBFUNCTION);
  // Each output pointer is checked by itself, hence two entries below.
  EXPECT_EQ(ModelSkelMeta::LoadCal3DMesh("mesh.cmf", &count, nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(log.Count("Invalid Call/Param"), 2);
}

}  // namespace
