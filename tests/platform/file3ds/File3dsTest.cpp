/*
 * Checks the 3DS reading toolkit by writing files into a temporary folder, loading them and
 * comparing the result. Inputs come from lib3ds or from a tree of Chunk values that Serialize
 * turns into bytes, which lets a test damage one length, count or index. Most tests go through
 * Opened, whose constructor opens and loads and whose destructor releases. The error list and the
 * flag ftkerr3ds lie outside the handles, so they are cleared around each use and must be read
 * while the Opened is still alive.
 */
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file3ds/File3ds.h"
#include "support/Deadline.h"
#include "support/TempDir.h"
#include "support/Writer3ds.h"

using namespace fixture3ds;

namespace {

// The toolkit's steps as the scene loader takes them, for one file.
struct Opened {
  // Does not stop on failure: a file that will not open or load leaves its errors pending for the
  // test to inspect. The list is cleared first so that errors of an earlier test cannot be taken
  // for this file's.
  explicit Opened(const std::string& path) {
    ClearErrList3ds();
    file = OpenFile3ds(path.c_str(), "r");
    InitDatabase3ds(&db);
    CreateDatabase3ds(file, db);
  }
  // The holders in `meshes` and `materials` are members, so they are destroyed after this body has
  // run. Meshes and materials are therefore released after the database they were fetched from.
  ~Opened() {
    ReleaseDatabase3ds(&db);
    CloseFile3ds(file);
    ClearErrList3ds();
  }
  std::string Errors() const {
    std::string text;
    // The list has no count; a record with errorId 0 ends it.
    for (const ErrRec3ds* e = ReturnErrorList3ds(); e->errorId != 0; ++e) text += std::string(e->desc) + "\n";
    return text;
  }
  // Each call fetches the mesh anew and hands it to a holder, so the returned pointer is valid as
  // long as this Opened and the caller must not release it. A bad index returns null and leaves an
  // error pending; the null is stored as well, which the release accepts.
  mesh3ds* Mesh(unsigned index) {
    mesh3ds* mesh = nullptr;
    GetMeshByIndex3ds(db, index, &mesh);
    meshes.emplace_back(mesh);
    return mesh;
  }
  material3ds* Material(unsigned index) {
    material3ds* material = nullptr;
    GetMaterialByIndex3ds(db, index, &material);
    materials.emplace_back(material);
    return material;
  }
  struct MeshHolder {
    explicit MeshHolder(mesh3ds* m) : mesh(m) {}
    // Growing the vector moves its holders. Emptying the source keeps the old holder's destructor
    // from releasing a mesh that the new one now owns. Declaring this move also removes the
    // implicit copy, which would release twice.
    MeshHolder(MeshHolder&& o) noexcept : mesh(o.mesh) { o.mesh = nullptr; }
    ~MeshHolder() { RelMeshObj3ds(&mesh); }
    mesh3ds* mesh;
  };
  struct MaterialHolder {
    explicit MaterialHolder(material3ds* m) : material(m) {}
    MaterialHolder(MaterialHolder&& o) noexcept : material(o.material) { o.material = nullptr; }
    ~MaterialHolder() { ReleaseMaterial3ds(&material); }
    material3ds* material;
  };

  file3ds* file = nullptr;
  // Must start as null, because InitDatabase3ds reports an error for a handle that already holds a
  // database.
  database3ds* db = nullptr;
  std::vector<MeshHolder> meshes;
  std::vector<MaterialHolder> materials;
};

// Four vertices and two triangles. The bad-index cases build on these counts: vertex 4 and face 2
// are the first numbers out of range.
const std::vector<Point> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Face> kQuadFaces = {{0, 1, 2}, {0, 2, 3}};

}  // namespace

TEST(File3ds, ReadsWhatLib3dsWritesAndAgreesWithLib3ds) {
  TempDir dir;
  const std::string path = dir.File("scene.3ds");
  ASSERT_TRUE(SaveWithLib3ds(path,
                             {{"Bark", {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}, 0.3f, ""},
                              {"Grass", {0.2f, 0.2f, 0.2f}, {0.2f, 0.8f, 0.2f}, {1, 1, 1}, 0.5f, "grass.tga"}},
                             {{"Ground", kQuad, kQuadFaces, {"Grass", "Bark"}},
                              {"Trunk", {{0, 0, 5}, {2, 0, 5}, {0, 3, 5}}, {{0, 1, 2}}, {""}}}));
  Opened ours(path);
  // Stops here if anything is pending, since the comparisons below would only repeat a failed
  // load.
  ASSERT_FALSE(ftkerr3ds) << ours.Errors();

  Lib3dsFile* theirs = lib3ds_file_load(path.c_str());
  ASSERT_NE(theirs, nullptr);
  unsigned index = 0;
  // Walks lib3ds's linked list and counts along, so materials must come out of the toolkit in the
  // same order as from lib3ds.
  for (Lib3dsMaterial* expected = theirs->materials; expected; expected = expected->next, ++index) {
    material3ds* material = ours.Material(index);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->name, expected->name);
    const color3ds* colors[3] = {&material->ambient, &material->diffuse, &material->specular};
    const float* wanted[3] = {expected->ambient, expected->diffuse, expected->specular};
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(colors[c]->r, wanted[c][0], 1e-6f);
      EXPECT_NEAR(colors[c]->g, wanted[c][1], 1e-6f);
      EXPECT_NEAR(colors[c]->b, wanted[c][2], 1e-6f);
    }
    EXPECT_NEAR(material->shininess, expected->shininess, 1e-6f);
    EXPECT_EQ(material->textureName, expected->texture1_map.name);
  }
  // Shows that the loop really compared two materials; an empty list from lib3ds would otherwise
  // pass unnoticed. The count after it rules out extra ones on our side.
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(GetMaterialCount3ds(ours.db), 2u);

  index = 0;
  for (Lib3dsMesh* expected = theirs->meshes; expected; expected = expected->next, ++index) {
    mesh3ds* mesh = ours.Mesh(index);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, expected->name);
    ASSERT_EQ(mesh->vertexarray.size(), expected->points);
    // Coordinates must match exactly, unlike the colours above, which get a tolerance.
    for (size_t k = 0; k < mesh->vertexarray.size(); ++k) {
      EXPECT_EQ(mesh->vertexarray[k].x, expected->pointL[k].pos[0]);
      EXPECT_EQ(mesh->vertexarray[k].y, expected->pointL[k].pos[1]);
      EXPECT_EQ(mesh->vertexarray[k].z, expected->pointL[k].pos[2]);
    }
    ASSERT_EQ(mesh->facearray.size(), expected->faces);
    // The toolkit lists faces per group while lib3ds stores a material name per face, so the
    // groups are turned round. For "Ground", group "Grass" with face 0 and "Bark" with face 1 give
    // {"Grass", "Bark"}. A face in no group keeps an empty name, and at() throws on a face number
    // out of range instead of writing past the end.
    std::vector<std::string> groupOfFace(mesh->facearray.size());
    for (const objmat3ds& group : mesh->matarray)
      for (uint16_t face : group.faceindex) groupOfFace.at(face) = group.name;
    for (size_t j = 0; j < mesh->facearray.size(); ++j) {
      EXPECT_EQ(mesh->facearray[j].v1, expected->faceL[j].points[0]);
      EXPECT_EQ(mesh->facearray[j].v2, expected->faceL[j].points[1]);
      EXPECT_EQ(mesh->facearray[j].v3, expected->faceL[j].points[2]);
      EXPECT_EQ(groupOfFace[j], expected->faceL[j].material);
    }
  }
  EXPECT_EQ(index, 2u);
  lib3ds_file_free(theirs);
  EXPECT_TRUE(ours.Mesh(1)->matarray.empty()) << "a mesh whose faces name no material has no groups";
}

// Both orders are deliberately unsorted: "Zeta" stands before "Alpha" and face 2 before face 0, so
// sorting either groups or faces would fail.
TEST(File3ds, KeepsGroupsAndTheirFacesInFileOrder) {
  TempDir dir;
  const std::string path = dir.File("order.3ds");
  ASSERT_TRUE(WriteFile(path, Serialize(Scene({Mesh("quad", kQuad, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}},
                                                    {Group("Zeta", {2, 0}), Group("Alpha", {1})})}))));
  Opened opened(path);
  ASSERT_FALSE(ftkerr3ds) << opened.Errors();
  mesh3ds* mesh = opened.Mesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->matarray.size(), 2u);
  EXPECT_EQ(mesh->matarray[0].name, "Zeta");
  EXPECT_EQ(mesh->matarray[0].faceindex, (std::vector<uint16_t>{2, 0}));
  EXPECT_EQ(mesh->matarray[1].name, "Alpha");
}

TEST(File3ds, TextureNamesAreKeptWhole) {
  TempDir dir;
  const std::string path = dir.File("long.3ds");
  const std::string longName = "a_texture_name_of_many_characters.tga";
  ASSERT_TRUE(WriteFile(path, Serialize(Scene({Material("Stone", {TextureMap(longName), TextureMap("second.tga")})}))));
  Opened opened(path);
  ASSERT_FALSE(ftkerr3ds) << opened.Errors();
  material3ds* material = opened.Material(0);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->textureName, longName) << "only the first texture map counts";
}

TEST(File3ds, LinearColourWinsOverTheGammaOneAndFloatColoursRead) {
  TempDir dir;
  const std::string path = dir.File("colours.3ds");
  // The ambient colour is given three times: red, then green in the linear chunk 0x0012, then
  // blue. With the linear one in the middle, neither taking the first colour nor taking the last
  // gives the expected green.
  Chunk both = Color24(0xA010, 255, 0, 0);
  both.children.push_back(Chunk{0x0012, {0, 255, 0}, {}});
  both.children.push_back(Chunk{0x0011, {0, 0, 255}, {}});
  Chunk floats{0xA020, {}, {Chunk{0x0010, {}, {}}}};
  for (float v : {0.25f, 0.5f, 0.75f}) PutFloat(floats.children[0].data, v);
  // Shininess is stored as a whole percentage, so 30 must read as 0.3. That has no exact binary
  // form, hence the tolerance below, while the 0.5 of the diffuse colour can be compared exactly.
  Chunk shininess{0xA040, {}, {Chunk{0x0030, {}, {}}}};
  Put16(shininess.children[0].data, 30);
  ASSERT_TRUE(WriteFile(path, Serialize(Scene({Material("M", {both, floats, shininess})}))));
  Opened opened(path);
  material3ds* material = opened.Material(0);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->ambient.g, 1.0f);
  EXPECT_EQ(material->ambient.b, 0.0f);
  EXPECT_EQ(material->diffuse.g, 0.5f);
  EXPECT_NEAR(material->shininess, 0.3f, 1e-6f);
  EXPECT_EQ(material->textureName, "");
}

TEST(File3ds, SkipsChunksItDoesNotReadAndIgnoresBytesAfterTheMainChunk) {
  TempDir dir;
  const std::string path = dir.File("extra.3ds");
  Chunk camera{0x4700, Bytes(32, 7), {}};
  Chunk object = Mesh("cam", {camera});
  Chunk keyframer{0xB000, Bytes(40, 1), {}};
  Chunk scene = Scene({object, Mesh("tri", kQuad, {{0, 1, 2}})});
  scene.children.push_back(keyframer);
  Bytes bytes = Serialize(scene);
  // These bytes lie beyond the main chunk's length and are ignored. The same kind of bytes counted
  // inside that length are an error, as the last case of HostileCases shows.
  bytes.insert(bytes.end(), {1, 2, 3});
  ASSERT_TRUE(WriteFile(path, bytes));
  Opened opened(path);
  ASSERT_FALSE(ftkerr3ds) << opened.Errors();
  EXPECT_EQ(GetMeshCount3ds(opened.db), 2u) << "a tri object inside the camera object still counts";
}

// Hostile and broken files: each is a pending error, and the database stays empty.
struct HostileCase {
  const char* name;
  Bytes bytes;
  const char* expected;  // part of the description
};

// Most cases start from a well-formed tree and spoil one thing, so that the expected text can be
// tied to that fault. A `length` set by hand is written in place of the true one.
std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  cases.push_back({"empty file", {}, "Not a 3DS file"});
  cases.push_back({"text file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "Not a 3DS file"});
  // Three bytes cannot hold a chunk header, which takes six: two for the id and four for the
  // length.
  cases.push_back({"only the magic", Bytes{0x4D, 0x4D, 0x10}, "stray bytes"});

  Chunk tooLong = Scene({Mesh("m", kQuad, kQuadFaces)});
  tooLong.children[1].length = 100000;
  cases.push_back({"chunk longer than its parent", Serialize(tooLong), "bytes are left in its parent"});

  Chunk tooShort = Scene({Mesh("m", kQuad, kQuadFaces)});
  // A chunk's length includes its own six-byte header, so 3 is impossible. A reader that trusted
  // it would step back into the header.
  tooShort.children[1].length = 3;
  cases.push_back({"chunk length below its header", Serialize(tooShort), "has length 3"});

  Chunk mainTooLong = Scene({});
  // The largest 32-bit length: adding it to an offset in 32 bits would wrap round and seem to fit.
  mainTooLong.length = 0xFFFFFFFF;
  cases.push_back({"main chunk longer than the file", Serialize(mainTooLong), "bytes are left"});

  Chunk points = Points(kQuad);
  // The first two bytes are the little-endian point count, now 65535 with data for four points.
  points.data[0] = 0xFF;
  points.data[1] = 0xFF;
  cases.push_back({"point count beyond its data", Serialize(Scene({Mesh("m", {points})})), "too short"});

  Chunk faces = Faces(kQuadFaces);
  // Makes the count 0x8000, or 32768. At eight bytes per face that is 262144 bytes, which is 0 in
  // 16-bit arithmetic, so a size check done too narrowly would let it pass.
  faces.data[0] = 0x00;
  faces.data[1] = 0x80;
  cases.push_back({"face count beyond its data", Serialize(Scene({Mesh("m", {Points(kQuad), faces})})), "too short"});

  Chunk group = Group("M", {0});
  // The name "M" and its terminator fill bytes 0 and 1, so the face count starts at byte 2.
  group.data[2] = 0xFF;
  group.data[3] = 0xFF;
  cases.push_back(
      {"group count beyond its data", Serialize(Scene({Mesh("m", kQuad, kQuadFaces, {group})})), "too short"});

  cases.push_back({"face vertex number not below the vertex count", Serialize(Scene({Mesh("m", kQuad, {{0, 1, 4}})})),
                   "uses vertex 4 of 4"});
  cases.push_back({"face vertex 65535", Serialize(Scene({Mesh("m", kQuad, {{65535, 1, 2}})})), "uses vertex 65535"});
  cases.push_back({"faces without points", Serialize(Scene({Mesh("m", {Faces(kQuadFaces)})})), "of 0"});
  cases.push_back({"group face number not below the face count",
                   Serialize(Scene({Mesh("m", kQuad, kQuadFaces, {Group("M", {2})})})), "names face 2 of 2"});
  cases.push_back({"group face 65535", Serialize(Scene({Mesh("m", kQuad, kQuadFaces, {Group("M", {65535})})})),
                   "names face 65535"});
  // A face may belong to one group at most. Face 1 is claimed by both here, and the next case
  // repeats a face within a single group.
  cases.push_back({"face in two groups",
                   Serialize(Scene({Mesh("m", kQuad, kQuadFaces, {Group("A", {0, 1}), Group("B", {1})})})),
                   "listed twice"});
  cases.push_back({"face twice in one group", Serialize(Scene({Mesh("m", kQuad, kQuadFaces, {Group("A", {0, 0})})})),
                   "listed twice"});

  Chunk name = Material("Unterminated");
  // Drops the terminating zero, the last byte of the name chunk.
  name.children[0].data.pop_back();
  cases.push_back({"material name without terminator", Serialize(Scene({name})), "too short"});

  Chunk object = Mesh("obj", kQuad, kQuadFaces);
  // The object's name is followed by its child chunks, so without the terminator it runs on into
  // their bytes. The case therefore expects just the general wording.
  object.data.pop_back();
  cases.push_back({"object name without terminator", Serialize(Scene({object})), "corrupt file"});

  Bytes stray = Serialize(Scene({}));
  stray.insert(stray.end() - 0, {0, 0, 0});
  // Byte 2 is the lowest byte of the main chunk's length. Changing it alone is enough because this
  // nearly empty file is shorter than 256 bytes. Three bytes are too few for another chunk header.
  stray[2] = static_cast<uint8_t>(stray.size());  // the main chunk now holds the three stray bytes
  cases.push_back({"stray bytes inside the main chunk", stray, "stray bytes"});
  return cases;
}

TEST(File3ds, HostileFilesArePendingErrors) {
  TempDir dir;
  for (const HostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("hostile.3ds");
    ASSERT_TRUE(WriteFile(path, c.bytes));
    // Lives for one round, so the file is closed and the error list emptied before the next case
    // overwrites the same path.
    Opened opened(path);
    EXPECT_TRUE(ftkerr3ds);
    const ErrRec3ds* list = ReturnErrorList3ds();
    ASSERT_NE(list[0].errorId, 0);
    // One bad file must give exactly one error, without others following from it.
    EXPECT_EQ(list[1].errorId, 0);
    EXPECT_NE(std::string(list[0].desc).find(c.expected), std::string::npos) << list[0].desc;
    EXPECT_NE(std::string(list[0].desc).find(path), std::string::npos) << "names the file";
    EXPECT_EQ(GetMaterialCount3ds(opened.db), 0u);
    EXPECT_EQ(GetMeshCount3ds(opened.db), 0u);
  }
}

TEST(File3ds, EveryTruncationOfAValidFileIsAPendingError) {
  TempDir dir;
  const Bytes whole = Serialize(Scene({Material("M", {Color24(0xA020, 1, 2, 3), TextureMap("t.tga")}),
                                       Mesh("m", kQuad, kQuadFaces, {Group("M", {1, 0})})}));
  const std::string path = dir.File("cut.3ds");
  // Cuts at every length from 0 to one byte short of the whole. The main chunk's stored length no
  // longer fits the file then, so even a cut after the last full face must not leave a mesh
  // behind.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    ASSERT_TRUE(WriteFile(path, Bytes(whole.begin(), whole.begin() + length)));
    Opened opened(path);
    EXPECT_TRUE(ftkerr3ds);
    EXPECT_EQ(GetMeshCount3ds(opened.db), 0u);
  }
  // The uncut file must load, which shows that the errors above came from the cutting.
  ASSERT_TRUE(WriteFile(path, whole));
  Opened opened(path);
  EXPECT_FALSE(ftkerr3ds) << opened.Errors();
  EXPECT_EQ(GetMeshCount3ds(opened.db), 1u);
}

// A scene's path may name anything: only a regular file opens, and the open of
// a FIFO without writer must not wait for one.
TEST(File3ds, OnlyRegularFilesOpen) {
  TempDir dir;
  const std::string folder = dir.File("folder.3ds");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string fifo = dir.File("fifo.3ds");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, folder, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    // No Opened is used here, so the list is cleared by hand before and after each path.
    ClearErrList3ds();
    file3ds* file = nullptr;
    // The writer comes only when the open has waited too long, so that the test can go on.
    EXPECT_TRUE(FinishesWithin(
        std::chrono::seconds(5), [&] { file = OpenFile3ds(path.c_str(), "r"); }, [&] { OpenFifoForWriting(fifo); }));
    EXPECT_EQ(file, nullptr);
    CloseFile3ds(file);
    const ErrRec3ds* list = ReturnErrorList3ds();
    ASSERT_EQ(list[0].errorId, kError3dsOpen);
    EXPECT_EQ(list[1].errorId, 0);
    // The reason after the colon sets this apart from a missing file, whose description ends after
    // the name.
    EXPECT_EQ(std::string(list[0].desc), "Unable to open file '" + path + "': not a regular file");
    ClearErrList3ds();
  }
}

TEST(File3ds, ErrorListKeepsOrderUntilCleared) {
  ClearErrList3ds();
  EXPECT_FALSE(ftkerr3ds);
  EXPECT_EQ(ReturnErrorList3ds()[0].errorId, 0);
  file3ds* missing = OpenFile3ds("no/such/file.3ds", "r");
  EXPECT_EQ(missing, nullptr);
  // Pushed directly, to show that a later error is appended and does not replace the first.
  PushError3ds(kError3dsCorrupt, "second");
  EXPECT_TRUE(ftkerr3ds);
  const ErrRec3ds* list = ReturnErrorList3ds();
  EXPECT_EQ(list[0].errorId, kError3dsOpen);
  EXPECT_STREQ(list[0].desc, "Unable to open file 'no/such/file.3ds'");
  EXPECT_EQ(list[1].errorId, kError3dsCorrupt);
  EXPECT_STREQ(list[1].desc, "second");
  EXPECT_EQ(list[2].errorId, 0);
  ClearErrList3ds();
  EXPECT_FALSE(ftkerr3ds);
  EXPECT_EQ(ReturnErrorList3ds()[0].errorId, 0);
}

TEST(File3ds, MisuseIsAPendingErrorAndReleasesAcceptEmptyHandles) {
  TempDir dir;
  const std::string path = dir.File("one.3ds");
  // One material and one mesh, so index 1 is the first past the count for both.
  ASSERT_TRUE(WriteFile(path, Serialize(Scene({Material("M"), Mesh("m", kQuad, kQuadFaces)}))));
  struct Step {
    const char* name;
    // A plain function pointer suffices because the lambdas below capture nothing.
    void (*run)(Opened&);
  };
  const Step steps[] = {
      {"material index past the count", [](Opened& o) { EXPECT_EQ(o.Material(1), nullptr); }},
      {"mesh index past the count", [](Opened& o) { EXPECT_EQ(o.Mesh(1), nullptr); }},
      {"a database handle that holds one", [](Opened& o) { InitDatabase3ds(&o.db); }},
      {"reading without a file", [](Opened& o) { CreateDatabase3ds(nullptr, o.db); }},
      {"a mode other than reading", [](Opened&) { EXPECT_EQ(OpenFile3ds("x", "w"), nullptr); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Opened opened(path);
    // Nothing may be pending before the step, or the check after it would prove nothing.
    ASSERT_FALSE(ftkerr3ds) << opened.Errors();
    step.run(opened);
    EXPECT_TRUE(ftkerr3ds);
  }
  // The releases have no expectation of their own; they pass by returning normally from a null
  // handle.
  database3ds* none = nullptr;
  ReleaseDatabase3ds(&none);
  CloseFile3ds(nullptr);
  mesh3ds* noMesh = nullptr;
  RelMeshObj3ds(&noMesh);
  EXPECT_EQ(GetMeshCount3ds(nullptr), 0u);
}
