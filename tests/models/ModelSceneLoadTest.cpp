/*
 * Writes small 3DS files, loads them and checks the index order, material records, bounding box,
 * return codes and log entries that result. Valid models mostly go through SaveWithLib3ds, while
 * malformed ones and a few special layouts are built from chunks and written with Serialize. Tests
 * that look at the finished scene use Load, which gives null on failure; tests of the result code
 * use LoadMeta. The log outlives a single load, so loops over cases clear it before a load whose
 * entries they search, and they give scenes back with ReleaseScenes between cases.
 */
#include <sys/stat.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "graphics/Texture.h"
#include "models/Model3ds.h"
#include "platform/file3ds/File3ds.h"
#include "support/Writer3ds.h"

using namespace fixture3ds;

namespace {

const std::array<float, 3> kGrey{0.5f, 0.5f, 0.5f};

// The values run ambient, diffuse, specular, shininess, texture. Only diffuse and texture can be
// chosen, and diffuse is what tells two materials of one name apart.
MaterialSpec Plain(const std::string& name, std::array<float, 3> diffuse = kGrey, const std::string& texture = "") {
  return MaterialSpec{name, {0.1f, 0.1f, 0.1f}, diffuse, {0.9f, 0.9f, 0.9f}, 0.25f, texture};
}

// The last list holds one material name per face. An empty name leaves the face without a material
// group.
MeshSpec Triangle(const std::string& name, const std::string& material, float z = 0) {
  return MeshSpec{name, {{0, 0, z}, {1, 0, z}, {0, 1, z}}, {{0, 1, 2}}, {material}};
}

// Four corners, so 3 is the last valid index and 4 the first that a reader must refuse.
const std::vector<Point> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// A small uncompressed 24-bit TGA.
void WriteTga(const std::string& path) {
  // The list gives the first 18 bytes; the language fills the other 12 with zeros.
  const uint8_t image[18 + 12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  // A failed ASSERT returns from this helper only, so the calling test runs on and fails later,
  // when the texture is not found.
  ASSERT_TRUE(WriteFile(path, Bytes(image, image + sizeof image)));
}

// True for an empty list as well, so the caller also compares the list itself with the expected
// one.
bool Every(const std::vector<uint16_t>& indices, unsigned vertexCount) {
  for (uint16_t index : indices)
    if (index >= vertexCount) return false;
  return true;
}

struct Batch {
  uint32_t startIndex, minVertexIndex, numVertices, indexCount;
};

// One model with the batches and the index buffer it must give. The batches stand in the order of
// the materials, one for each, even where a material has no faces.
struct SortCase {
  const char* name;
  std::vector<MaterialSpec> materials;
  std::vector<MeshSpec> meshes;
  std::vector<Batch> batches;  // the span of a batch without faces is not checked
  // The whole index buffer, including faces that belong to no batch.
  std::vector<uint16_t> indices;
};

// Indices count through the vertices of the meshes in file order. In the first case A has vertices
// 0 to 2 and B has 3 to 5; M1 is the first material and is used by B, so 3, 4, 5 come first and
// A's faces start at index 3. In the third case only the middle face names M1, so 0, 2, 3 forms
// the batch and the two faces of "Nope" follow from index 3, outside the batch's count of 3.
std::vector<SortCase> SortCases() {
  return {
      {"two meshes, groups in reverse material order",
       {Plain("M1"), Plain("M2")},
       {Triangle("A", "M2"), Triangle("B", "M1")},
       {{0, 3, 3, 3}, {3, 0, 3, 3}},
       {3, 4, 5, 0, 1, 2}},
      {"a mesh without groups takes the first material",
       {Plain("Bark"), Plain("Grass")},
       {{"A", kQuad, {{0, 1, 2}, {0, 2, 3}}, {"", ""}}, Triangle("B", "Grass")},
       {{0, 0, 4, 6}, {6, 4, 3, 3}},
       {0, 1, 2, 0, 2, 3, 4, 5, 6}},
      {"faces of an unknown material follow the last batch",
       {Plain("M1")},
       {{"A", kQuad, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}}, {"Nope", "M1", "Nope"}}},
       {{0, 0, 4, 3}},
       {0, 2, 3, 0, 1, 2, 1, 2, 3}},
      {"an unused material draws nothing",
       {Plain("A1"), Plain("B2")},
       {Triangle("A", "B2")},
       {{0, 0, 0, 0}, {0, 0, 3, 3}},
       {0, 1, 2}},
      {"the first of two materials of one name takes the faces",
       {Plain("Same", {1, 0, 0}), Plain("Same", {0, 0, 1})},
       {Triangle("A", "Same")},
       {{0, 0, 3, 3}, {3, 0, 0, 0}},
       {0, 1, 2}},
  };
}

}  // namespace

TEST_F(SceneTest, FacesAreSortedByMaterialInRecordOrder) {
  for (const SortCase& c : SortCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = File("sort.3ds");
    ASSERT_TRUE(SaveWithLib3ds(path, c.materials, c.meshes));
    ModelScene* scene = Load(path);
    ASSERT_NE(scene, nullptr) << log.Text();
    const ModelSceneMeta* meta = scene->GetMeta();
    // Has to stop the test on a mismatch, as the loop below reads one record for each expected
    // batch.
    ASSERT_EQ(meta->materialCount, c.batches.size());
    for (size_t r = 0; r < c.batches.size(); ++r) {
      SCOPED_TRACE(r);
      const SceneMaterial& record = meta->materials[r];
      EXPECT_EQ(record.indexCount, c.batches[r].indexCount);
      EXPECT_EQ(record.startIndex, c.batches[r].startIndex);
      // The start index is still checked for an empty batch, since it shows where the running
      // position stood; the vertex span means nothing without faces.
      if (record.indexCount == 0) continue;
      EXPECT_EQ(record.minVertexIndex, c.batches[r].minVertexIndex);
      EXPECT_EQ(record.numVertices, c.batches[r].numVertices);
    }
    const std::vector<uint16_t> indices = Indices(scene);
    EXPECT_EQ(indices, c.indices);
    EXPECT_TRUE(Every(indices, meta->vertexBuffer->GetCount()));
    ReleaseScenes();
  }
}

// The names are equal, so only the colours can show the order: red was written first and blue
// second.
TEST_F(SceneTest, DuplicateNamesKeepTheirFileOrder) {
  const std::string path = File("dup.3ds");
  ASSERT_TRUE(SaveWithLib3ds(path, {Plain("Same", {1, 0, 0}), Plain("Same", {0, 0, 1})}, {Triangle("A", "Same")}));
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  EXPECT_FLOAT_EQ(scene->GetMeta()->materials[0].material.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(scene->GetMeta()->materials[1].material.Diffuse.b, 1.0f);
}

// With no material in the file and no group on the face, the loader must supply one record itself.
// It takes all 3 indices, and the log counts it as a material too.
TEST_F(SceneTest, FileWithoutMaterialsUsesTheDefaultMaterial) {
  const std::string path = File("plain.3ds");
  ASSERT_TRUE(SaveWithLib3ds(path, {}, {Triangle("A", "")}));
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  const ModelSceneMeta* meta = scene->GetMeta();
  ASSERT_EQ(meta->materialCount, 1u);
  const SceneMaterial& record = meta->materials[0];
  const D3DMATERIAL9& m = record.material;
  EXPECT_EQ(m.Diffuse.r, 0.8f);
  EXPECT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_EQ(m.Ambient.g, 0.3f);
  EXPECT_EQ(m.Specular.b, 0.7f);
  // Unlike diffuse, whose alpha is 1, the default emissive colour has an alpha of 0.
  EXPECT_EQ(m.Emissive.a, 0.0f);
  EXPECT_EQ(m.Power, 1.0f);
  EXPECT_EQ(record.textureName.GetLength(), 0u);
  EXPECT_EQ(record.indexCount, 3u);
  EXPECT_EQ(meta->type, "3ds");
  EXPECT_TRUE(log.Contains("[ModelSceneMeta::Load3DS()] Infos of the 3DS model : " + path + "\n"));
  EXPECT_TRUE(log.Contains("] 1 materials for 1 meshes with 1 tris & 3 verts\n"));
  EXPECT_TRUE(log.Contains("] vMin(0.000000,0.000000,0.000000) - vMax(1.000000,1.000000,0.000000)\n"));
  EXPECT_FALSE(log.Contains("Error"));
}

TEST_F(SceneTest, TheBoundingBoxEntryHoldsTheLargestCoordinatesWhole) {
  // "%f" writes every digit of a float: 39 before the point for the largest.
  // The longest entry has a bottom at the most negative float and a top of
  // 46 characters: the top starts at -1.0e38f (38 digits) and only grows.
  const float big = std::numeric_limits<float>::max();
  struct Case {
    const char* name;
    float low, high;  // of every vertex coordinate
    std::string top;  // of the box, as printed
  };
  const Case cases[] = {
      {"from the most negative to the largest float", -big, big, std::to_string(big)},
      {"every vertex at the most negative float", -big, -big, std::to_string(-1.0e38f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File("huge.3ds");
    // Only the middle vertex sits at the high value, so both ends of the box have to be found from
    // the vertices.
    ASSERT_TRUE(SaveWithLib3ds(
        path, {Plain("M")},
        {{"Far", {{c.low, c.low, c.low}, {c.high, c.high, c.high}, {c.low, c.low, c.low}}, {{0, 1, 2}}, {"M"}}}));
    log.Clear();
    ASSERT_NE(Load(path), nullptr) << log.Text();
    const std::string bottom = std::to_string(c.low);
    const std::string entry =
        "vMin(" + bottom + "," + bottom + "," + bottom + ") - vMax(" + c.top + "," + c.top + "," + c.top + ")";
    // A bottom value takes 47 characters (sign, 39 digits, point, 6 decimals) and a top value 46.
    // With the 5 of "vMin(", the 9 of ") - vMax(", four commas and the last bracket that is 5 +
    // 141 + 2 + 9 + 138 + 2 + 1 = 298. Both cases reach it, so a shorter log buffer would cut the
    // entry.
    EXPECT_EQ(entry.size(), 298u);
    EXPECT_TRUE(log.Contains("] " + entry + "\n")) << log.Text();
    ReleaseScenes();
  }
}

TEST_F(SceneTest, MaterialColoursAndShininessComeFromTheFile) {
  const std::string path = File("colours.3ds");
  ASSERT_TRUE(SaveWithLib3ds(path, {MaterialSpec{"M", {0.2f, 0.4f, 0.6f}, {1, 0.5f, 0}, {0, 1, 0}, 0.3f, ""}},
                             {Triangle("A", "M")}));
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  const D3DMATERIAL9& m = scene->GetMeta()->materials[0].material;
  // The file keeps bytes per channel.
  EXPECT_NEAR(m.Ambient.b, 0.6f, 1.0f / 255);
  // A byte cannot hold 0.5 exactly: the nearest steps are 127/255 and 128/255, hence a tolerance
  // of one step. The channels at 0 and 1 do survive exactly and are compared with EXPECT_EQ.
  EXPECT_NEAR(m.Diffuse.g, 0.5f, 1.0f / 255);
  EXPECT_EQ(m.Diffuse.a, 1.0f);
  EXPECT_EQ(m.Specular.g, 1.0f);
  EXPECT_EQ(m.Emissive.r, 0.0f);
  // The shininess of the file arrives as the power unchanged, not scaled to a larger exponent
  // range.
  EXPECT_NEAR(m.Power, 0.3f, 1e-6f);
}

// The edges from vertex 0 are (1,0,0) and (0,1,0), whose cross product is (0,0,1). The loader is
// expected to give the opposite direction, so swapping the operands there would turn the lighting
// round and fail here.
TEST_F(SceneTest, SingleTriangleHasTheNormalOfItsWinding) {
  const std::string path = File("tri.3ds");
  ASSERT_TRUE(SaveWithLib3ds(path, {Plain("M")}, {Triangle("A", "M")}));
  ModelScene* scene = Load(path);
  ASSERT_NE(scene, nullptr) << log.Text();
  const std::vector<ModelVertex> vertices = Vertices(scene);
  ASSERT_EQ(vertices.size(), 3u);
  for (const ModelVertex& v : vertices) {
    EXPECT_EQ(v.normal.x, 0.0f);
    EXPECT_EQ(v.normal.y, 0.0f);
    EXPECT_EQ(v.normal.z, -1.0f);
  }
  EXPECT_EQ(vertices[1].position.x, 1.0f);
  const D3DXVECTOR3* positions = scene->GetMeta()->vertexBuffer->GetPositions();
  EXPECT_EQ(positions[2].y, 1.0f);
  D3DXVECTOR3 low, high;
  scene->GetBoundingBox(&low, &high);
  EXPECT_EQ(low, D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(high, D3DXVECTOR3(1, 1, 0));
}

// The first mesh has 32768 vertices. With 32767 more the total is 65535, or 0xFFFF, and loads; one
// more makes 65536 and is refused. Two meshes are used because a 3DS mesh keeps its own vertex
// count in 16 bits.
TEST_F(SceneTest, VertexLimitIsWhatSixteenBitIndicesReach) {
  struct Case {
    uint16_t second;
    bool loads;
  };
  for (const Case c : {Case{32767, true}, Case{32768, false}}) {
    SCOPED_TRACE(c.second);
    // The face uses the first three vertices only; the rest are there to fill the count.
    MeshSpec a{"A", std::vector<Point>(32768, Point{0, 0, 0}), {{0, 1, 2}}, {"M"}};
    MeshSpec b{"B", std::vector<Point>(c.second, Point{1, 1, 1}), {{0, 1, 2}}, {"M"}};
    const std::string path = File("big.3ds");
    ASSERT_TRUE(SaveWithLib3ds(path, {Plain("M")}, {a, b}));
    log.Clear();
    const HRESULT hr = LoadMeta(path);
    if (c.loads) {
      EXPECT_EQ(hr, S_OK) << log.Text();
      EXPECT_TRUE(log.Contains("with 2 tris & 65535 verts"));
    } else {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_TRUE(log.Contains("Error : \"Too much vertices for the IB (NumVertices>0xFFFF)\""));
      EXPECT_TRUE(log.Contains("Msg : 'Error while loading the Model " + path + "'"));
    }
  }
}

// The data folder is looked up relative to the working directory, so this test writes there as
// well as in its own folder and has to remove what it made.
TEST_F(SceneTest, TexturesAreFoundUnderTheirNameOrUnderData) {
  mkdir("data", 0755);
  WriteTga("data/wall.tga");
  WriteTga(File("here.tga"));
  const std::string longName = "a_texture_name_of_thirty_chars.tga";
  WriteTga(longName);
  struct Case {
    std::string texture;
    std::string loadedAs;
  };
  for (const Case& c :
       {Case{File("here.tga"), File("here.tga")}, Case{"wall.tga", "./data/wall.tga"}, Case{longName, longName}}) {
    SCOPED_TRACE(c.texture);
    const std::string path = File("textured.3ds");
    ASSERT_TRUE(WriteFile(path, Serialize(Scene({Material("Plain"), Material("Wall", {TextureMap(c.texture)}),
                                                 Mesh("A", kQuad, {{0, 1, 2}})}))));
    ModelScene* scene = Load(path);
    ASSERT_NE(scene, nullptr) << log.Text();
    const ModelSceneMeta* meta = scene->GetMeta();
    ASSERT_EQ(meta->textureCount, 2u);
    // The texture table runs parallel to the materials: a material without a texture keeps a null
    // slot instead of moving the later ones up.
    EXPECT_EQ(meta->textures[0], nullptr);
    ASSERT_NE(meta->textures[1], nullptr);
    EXPECT_EQ(meta->textures[1]->GetName(), c.loadedAs.c_str());
    // The record keeps the name as the file has it, while the texture itself carries the path
    // under which it was found. For "wall.tga" these differ.
    EXPECT_EQ(meta->materials[1].textureName, c.texture.c_str());
    ReleaseScenes();
  }
  std::remove("data/wall.tga");
  // On POSIX this removes a directory only when it is empty, so the file inside has to go first.
  std::remove("data");
  std::remove(longName.c_str());
}

// One missing texture fails the whole load, with TSE_SUBFUNCTION and not the E_FAIL of a malformed
// file. The message must give both places that were tried, and the longer name shows that it is
// not cut.
TEST_F(SceneTest, MissingTextureFailsTheModelNamingItWhole) {
  for (const std::string texture : {"missing.tga", "a_missing_texture_of_long_name.tga"}) {
    SCOPED_TRACE(texture);
    const std::string path = File("missing.3ds");
    ASSERT_TRUE(SaveWithLib3ds(path, {Plain("M", kGrey, texture)}, {Triangle("A", "M")}));
    log.Clear();
    EXPECT_EQ(LoadMeta(path), TSE_SUBFUNCTION);
    EXPECT_TRUE(log.Contains("Msg : 'Texture '" + texture + "' : file not found (looked for '" + texture +
                             "' and './data/" + texture + "')'"))
        << log.Text();
    EXPECT_TRUE(log.Contains("Msg : 'Error while loading the Model " + path + "'"));
  }
}

// Files that the reader rejects; lib3ds cannot write them.
std::vector<std::pair<const char*, Bytes>> BrokenFiles() {
  Chunk tooLong = Scene({Mesh("m", kQuad, {{0, 1, 2}})});
  // Gives a nested chunk a length of 5000, far more than the single quad and face around it take
  // up.
  tooLong.children[1].children[0].length = 5000;
  // The index errors use the first value out of range: vertex 4 of a mesh with vertices 0 to 3,
  // and face 1 of a mesh with only face 0. Listing face 0 under both M and N would ask for it in
  // two batches.
  return {
      {"empty file", {}},
      {"not a 3DS file", Bytes{'#', ' ', 'n', 'o', 't', ' ', '3', 'd', 's', '\n'}},
      {"face vertex past the mesh", Serialize(Scene({Mesh("m", kQuad, {{0, 1, 4}})}))},
      {"group face past the mesh", Serialize(Scene({Material("M"), Mesh("m", kQuad, {{0, 1, 2}}, {Group("M", {1})})}))},
      {"face in two groups", Serialize(Scene({Material("M"), Material("N"),
                                              Mesh("m", kQuad, {{0, 1, 2}}, {Group("M", {0}), Group("N", {0})})}))},
      {"chunk longer than its parent", Serialize(tooLong)},
  };
}

TEST_F(SceneTest, BrokenFilesAreRejectedWithTheToolkitsErrors) {
  const std::string path = File("broken.3ds");
  for (const auto& [name, bytes] : BrokenFiles()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteFile(path, bytes));
    log.Clear();
    EXPECT_EQ(LoadMeta(path), E_FAIL);
    // Exactly one entry, because the pending toolkit errors are printed together and then dropped.
    EXPECT_EQ(log.Count("[Print3DSErrors()] Error : \"3DSError(s) : "), 1) << log.Text();
    EXPECT_TRUE(log.Contains("Msg : 'Error while loading the Model " + path + "'"));
    // The flag is global. Left set, it would make the next load report an error that belongs to
    // this file.
    EXPECT_FALSE(ftkerr3ds);
    EXPECT_FALSE(log.Contains("Infos of the 3DS model"));
  }
}

// Cuts the file at each length from 0 to one byte short of the whole, so the end falls inside
// headers as well as inside data. The model has a colour, a mesh and a group to cover these kinds
// of chunk.
TEST_F(SceneTest, EveryTruncationOfASmallFileIsRejected) {
  const Bytes whole = Serialize(Scene(
      {Material("M", {Color24(0xA020, 10, 20, 30)}), Mesh("m", kQuad, {{0, 1, 2}, {0, 2, 3}}, {Group("M", {1, 0})})}));
  const std::string path = File("cut.3ds");
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    ASSERT_TRUE(WriteFile(path, Bytes(whole.begin(), whole.begin() + length)));
    log.Clear();
    EXPECT_EQ(LoadMeta(path), E_FAIL);
    EXPECT_TRUE(log.Contains("3DSError(s) : "));
    EXPECT_TRUE(log.Contains("Error while loading the Model "));
  }
  // The uncut bytes must load, otherwise the failures above would prove nothing about the cuts.
  ASSERT_TRUE(WriteFile(path, whole));
  EXPECT_EQ(LoadMeta(path), S_OK) << log.Text();
}

TEST_F(SceneTest, MissingFileFailsAtTheFirstToolkitCheck) {
  const std::string path = File("nowhere.3ds");
  // Starts as its own address, a value that is not null, so the null seen afterwards must have
  // been written by Create.
  IObject* out = reinterpret_cast<IObject*>(&out);
  EXPECT_EQ(Create("3ds", path.c_str(), &out), TSE_SUBFUNCTION);
  EXPECT_EQ(out, nullptr);
  const std::string& text = log.Text();
  const size_t toolkit = text.find("[Print3DSErrors()] Error : \"3DSError(s) : Unable to open file '" + path + "'\"");
  const size_t loader = text.find("Msg : 'Error while loading the Model " + path + "'");
  const size_t init = text.find(
      "[ModelScene::Init()] Error : \"Called function return E_FAIL (0x80004005), "
      "Msg : '3ds<" +
      path + "> : Loading failed'");
  const size_t scene = text.find("[ModelScene::Destructor()] ModelScene '" + path + "' Destroyed");
  const size_t meta = text.find("[ModelSceneMeta::Destructor()] ModelSceneMeta '" + path + "' Destroyed");
  // find gives npos, the largest size_t, for a missing entry. An earlier entry that is missing
  // fails its own "less than" check below, so only the last one needs this test.
  ASSERT_NE(meta, std::string::npos) << text;
  EXPECT_LT(toolkit, loader);
  EXPECT_LT(loader, init);
  EXPECT_LT(init, scene);
  EXPECT_LT(scene, meta);
}

TEST_F(SceneTest, FileWithoutVerticesFailsInsteadOfAskingForEmptyBuffers) {
  const std::string path = File("empty.3ds");
  // The two ways to have no vertices: no mesh at all, and a mesh with empty lists.
  for (const Bytes& bytes : {Serialize(Scene({Material("M")})), Serialize(Scene({Mesh("m", {}, {})}))}) {
    ASSERT_TRUE(WriteFile(path, bytes));
    log.Clear();
    EXPECT_EQ(LoadMeta(path), E_FAIL);
    EXPECT_TRUE(log.Contains("Error : \"No vertices for the VB (NumVertices==0)\"")) << log.Text();
    // The count must be checked before the device is asked for a buffer, so no entry about that
    // call may appear.
    EXPECT_FALSE(log.Contains("CreateVertexBuffer"));
  }
}

TEST_F(SceneTest, FailedBufferLockFailsTheLoad) {
  const std::string path = File("lock.3ds");
  ASSERT_TRUE(SaveWithLib3ds(path, {Plain("M")}, {Triangle("A", "M")}));
  struct Case {
    d3d9test::Call call;
    const char* entry;
  };
  for (const Case& c : {Case{d3d9test::Call::VertexBufferLock, "Msg : 'VB::Lock() failed'"},
                        Case{d3d9test::Call::IndexBufferLock, "Msg : 'IB::Lock() failed'"}}) {
    SCOPED_TRACE(c.entry);
    // Armed after the file is written and taken back at the end of the pass, so that only one kind
    // of lock fails in each case.
    d3d9test::FailCall(c.call, D3DERR_INVALIDCALL);
    log.Clear();
    EXPECT_EQ(LoadMeta(path), TSE_SUBFUNCTION);
    EXPECT_TRUE(log.Contains(c.entry)) << log.Text();
    EXPECT_TRUE(log.Contains("Msg : 'Error while loading the Model " + path + "'"));
    d3d9test::ResetTestControl();
  }
}

TEST_F(SceneTest, LoaderNeedsAGraphicsManager) {
  ModelSceneMeta* meta = new ModelSceneMeta();
  EXPECT_EQ(meta->Load3DS("x.3ds", nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("[ModelSceneMeta::Load3DS()] Error : \"Called function return E_INVALIDARG"));
  // The arguments are checked before the file name is stored, so the meta still has its initial
  // name.
  EXPECT_EQ(meta->file, "NO_FILE");
  meta->Release();
}

TEST(Print3DSErrors, LogsEveryPendingErrorInOneEntry) {
  LogCapture log;
  // The error list is global, so whatever an earlier test left there must go before the empty
  // state can be checked.
  ClearErrList3ds();
  EXPECT_EQ(Print3DSErrors(), S_OK);
  EXPECT_EQ(log.Text(), "");
  PushError3ds(kError3dsCorrupt, "first");
  PushError3ds(kError3dsBadIndex, "second");
  EXPECT_EQ(Print3DSErrors(), E_FAIL);
  // The messages come in the order they were pushed, joined by a line break within a single entry.
  EXPECT_TRUE(log.Contains("[Print3DSErrors()] Error : \"3DSError(s) : first\nsecond\"\nAt ")) << log.Text();
  EXPECT_FALSE(ftkerr3ds);
  log.Clear();
  ftkerr3ds = true;  // the flag without a list
  // The flag alone decides that the call fails. With no list behind it, the missing errors get an
  // entry of their own, the usual entry follows with empty text, and the flag is still cleared.
  EXPECT_EQ(Print3DSErrors(), E_FAIL);
  EXPECT_TRUE(log.Contains("Error : \"No registred error\""));
  EXPECT_TRUE(log.Contains("Error : \"3DSError(s) : \"")) << log.Text();
  EXPECT_FALSE(ftkerr3ds);
}
