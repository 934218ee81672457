/*
 * Walks the nested chunks of a 3DS file and appends the materials and meshes it finds to a
 * database3ds. Parse3ds wraps db and the error string in a Parser; File checks the leading id,
 * then Magic and Mdata lead down to the handlers for materials and named objects. Handlers take
 * their ChunkReader by value, so reading in one never moves its caller's reader. A false result
 * means the reason is already in the error string, and it passes straight up to File, which
 * returns an error number. Materials and meshes are added only once complete.
 */
#include "platform/file3ds/Parse3ds.h"

#include <cstdio>

#include "platform/file3ds/ChunkReader.h"

namespace {

// Chunk ids of the parts of a 3DS file that the scene loader reads.
enum ChunkId : uint16_t {
  kColorF = 0x0010,
  kColor24 = 0x0011,
  kLinColor24 = 0x0012,
  kLinColorF = 0x0013,
  kIntPercentage = 0x0030,
  kFloatPercentage = 0x0031,
  kMdata = 0x3D3D,
  kNamedObject = 0x4000,
  kTriObject = 0x4100,
  kPointArray = 0x4110,
  kFaceArray = 0x4120,
  kMeshMatGroup = 0x4130,
  kM3dMagic = 0x4D4D,
  kMatName = 0xA000,
  kMatAmbient = 0xA010,
  kMatDiffuse = 0xA020,
  kMatSpecular = 0xA030,
  kMatShininess = 0xA040,
  kMatTexmap = 0xA200,
  kMatMapname = 0xA300,
  kMatEntry = 0xAFFF,
};

// Pads to four digits, so 0x30 prints as 0x0030. A 32-bit value needs at most ten characters and
// the terminator, which fits the buffer.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Holds only borrowed pointers: db and error must outlive the parser, which Parse3ds ensures by
// using it within one call.
class Parser {
 public:
  Parser(database3ds* db, std::string* error) : db(db), error(error) {}

  int File(const uint8_t* bytes, size_t size);

 private:
  // Returns false in every case, so a caller can record the reason and leave in a single return
  // statement.
  bool Fail(const std::string& reason) {
    *error = reason;
    return false;
  }
  // Offset plus remaining bytes gives the chunk's end however much was already read: at offset 100
  // with 3 bytes left, the message names 103.
  bool Short(uint16_t id, const ChunkReader& chunk) {
    return Fail("Chunk " + Hex(id) + " ending at offset " + std::to_string(chunk.Offset() + chunk.Remaining()) +
                " is too short for its content (truncated or corrupt file)");
  }
  // Hands the error string to the reader, so callers return false after a failed Next without
  // calling Fail. It takes the parent by reference because the loops depend on it moving past the
  // child, also when nobody reads that child.
  bool Next(ChunkReader& parent, uint16_t* id, ChunkReader* child) { return parent.NextChunk(id, child, error); }

  bool Magic(ChunkReader chunk);
  bool Mdata(ChunkReader chunk);
  bool Material(ChunkReader chunk);
  bool Color(ChunkReader chunk, color3ds* color);
  bool Percentage(ChunkReader chunk, float* value);
  bool TextureMap(ChunkReader chunk, std::string* name);
  bool NamedObject(ChunkReader chunk);
  bool TriObject(ChunkReader chunk, const std::string& name);
  bool Points(uint16_t id, ChunkReader chunk, mesh3ds* mesh);
  bool Faces(uint16_t id, ChunkReader chunk, mesh3ds* mesh);
  bool Group(uint16_t id, ChunkReader chunk, mesh3ds* mesh);
  bool CheckMesh(const mesh3ds& mesh);

  database3ds* db;
  std::string* error;
};

int Parser::File(const uint8_t* bytes, size_t size) {
  ChunkReader file(bytes, 0, size);
  uint16_t id = 0;
  // The id is read from a copy, so file still stands at the start and Next below can read the
  // whole chunk header again.
  ChunkReader first = file;
  if (!first.ReadU16(&id) || id != kM3dMagic) {
    *error = size < 2 ? "Not a 3DS file (only " + std::to_string(size) + " bytes)"
                      : "Not a 3DS file (it starts with " + Hex(id) + ")";
    return kError3dsNotA3ds;
  }
  ChunkReader magic;
  if (!Next(file, &id, &magic) || !Magic(magic)) return kError3dsCorrupt;
  // Bytes after the main chunk belong to no chunk; they are ignored.
  return 0;
}

// Only the kMdata children are entered; other chunks at this level are passed over. An empty chunk
// succeeds and adds nothing.
bool Parser::Magic(ChunkReader chunk) {
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    if (id == kMdata && !Mdata(child)) return false;
  }
  return true;
}

bool Parser::Mdata(ChunkReader chunk) {
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    if (id == kMatEntry && !Material(child)) return false;
    if (id == kNamedObject && !NamedObject(child)) return false;
  }
  return true;
}

bool Parser::Material(ChunkReader chunk) {
  // The usual defaults of a 3DS material, for chunks the file leaves out.
  material3ds material{"", {0.588f, 0.588f, 0.588f}, {0.588f, 0.588f, 0.588f}, {0.898f, 0.898f, 0.898f}, 0.1f, ""};
  // Set before the map is parsed, so a first map without a name still takes the place and later
  // maps are not entered.
  bool textured = false;
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    switch (id) {
      case kMatName:
        if (!child.ReadString(&material.name)) return Short(id, child);
        break;
      case kMatAmbient:
        if (!Color(child, &material.ambient)) return false;
        break;
      case kMatDiffuse:
        if (!Color(child, &material.diffuse)) return false;
        break;
      case kMatSpecular:
        if (!Color(child, &material.specular)) return false;
        break;
      case kMatShininess:
        if (!Percentage(child, &material.shininess)) return false;
        break;
      case kMatTexmap:
        if (textured) break;  // only the first texture map counts
        textured = true;
        if (!TextureMap(child, &material.textureName)) return false;
        break;
      default:
        break;
    }
  }
  // Reached only when each child was read without a fault. Materials with equal names are all
  // kept, in file order.
  db->materials.push_back(material);
  return true;
}

// Leaves the caller's default in place when the chunk holds no colour. Among chunks of the same
// kind the last one wins, but once a linear colour was seen a plain one no longer replaces it,
// whichever order the file uses.
bool Parser::Color(ChunkReader chunk, color3ds* color) {
  // A linear colour stands for the gamma-corrected one written beside it.
  bool linear = false;
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    const bool isLinear = id == kLinColor24 || id == kLinColorF;
    if (id == kColor24 || id == kLinColor24) {
      uint8_t rgb[3];
      // The bytes are read even when the colour will be ignored, so a truncated chunk is still
      // reported. A byte of 255 becomes 1.0 and 128 about 0.502.
      if (!child.ReadU8(&rgb[0]) || !child.ReadU8(&rgb[1]) || !child.ReadU8(&rgb[2])) return Short(id, child);
      if (isLinear || !linear) *color = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f};
    } else if (id == kColorF || id == kLinColorF) {
      color3ds value;
      if (!child.ReadFloat(&value.r) || !child.ReadFloat(&value.g) || !child.ReadFloat(&value.b)) {
        return Short(id, child);
      }
      if (isLinear || !linear) *color = value;
    }
    linear = linear || isLinear;
  }
  return true;
}

// The integer form counts in hundredths and is read as signed: 50 gives 0.5 and 0xFFFF gives
// -0.01. The float form is stored unscaled. Without either chunk the caller's default stays.
bool Parser::Percentage(ChunkReader chunk, float* value) {
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    if (id == kIntPercentage) {
      uint16_t percent;
      if (!child.ReadU16(&percent)) return Short(id, child);
      *value = static_cast<int16_t>(percent) / 100.0f;
    } else if (id == kFloatPercentage) {
      if (!child.ReadFloat(value)) return Short(id, child);
    }
  }
  return true;
}

bool Parser::TextureMap(ChunkReader chunk, std::string* name) {
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    if (id == kMatMapname && !child.ReadString(name)) return Short(id, child);
  }
  return true;
}

bool Parser::NamedObject(ChunkReader chunk) {
  std::string name;
  // The name stands directly in the chunk, ahead of its children, so it must be read before the
  // loop can find the first child header.
  if (!chunk.ReadString(&name)) return Short(kNamedObject, chunk);
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    if (id == kTriObject && !TriObject(child, name)) return false;
  }
  return true;
}

bool Parser::TriObject(ChunkReader chunk, const std::string& name) {
  mesh3ds mesh;
  mesh.name = name;
  uint16_t id;
  ChunkReader child;
  while (!chunk.AtEnd()) {
    if (!Next(chunk, &id, &child)) return false;
    if (id == kPointArray && !Points(id, child, &mesh)) return false;
    if (id == kFaceArray && !Faces(id, child, &mesh)) return false;
  }
  // Checked only after the loop because the face array may come before the point array in the
  // file; checking inside Faces could compare against vertices not yet read.
  if (!CheckMesh(mesh)) return false;
  db->meshes.push_back(std::move(mesh));
  return true;
}

bool Parser::Points(uint16_t id, ChunkReader chunk, mesh3ds* mesh) {
  uint16_t count;
  // A point takes 12 bytes, three floats. For a count of 100 with 1199 bytes left, 1199 / 12 is 99
  // and the chunk is refused. This comes before the resize, so the reads below cannot run short
  // and their results need no test.
  if (!chunk.ReadU16(&count) || chunk.Remaining() / 12 < count) return Short(id, chunk);
  mesh->vertexarray.resize(count);
  for (point3ds& point : mesh->vertexarray) {
    chunk.ReadFloat(&point.x);
    chunk.ReadFloat(&point.y);
    chunk.ReadFloat(&point.z);
  }
  return true;
}

bool Parser::Faces(uint16_t id, ChunkReader chunk, mesh3ds* mesh) {
  uint16_t count;
  // A face takes 8 bytes, four 16-bit numbers; the same test as in Points covers the reads below.
  if (!chunk.ReadU16(&count) || chunk.Remaining() / 8 < count) return Short(id, chunk);
  mesh->facearray.resize(count);
  for (face3ds& face : mesh->facearray) {
    chunk.ReadU16(&face.v1);
    chunk.ReadU16(&face.v2);
    chunk.ReadU16(&face.v3);
    chunk.ReadU16(&face.flag);
  }
  // A second face array replaces the first, and groups read earlier would number faces that are
  // gone.
  mesh->matarray.clear();
  ChunkReader child;
  while (!chunk.AtEnd()) {
    // The material groups follow the face records inside the same chunk, so the reader now stands
    // at the first of them. From here id names the child, not the face array.
    if (!Next(chunk, &id, &child)) return false;
    if (id == kMeshMatGroup && !Group(id, child, mesh)) return false;
  }
  return true;
}

// Stores the face numbers unchecked; CheckMesh tests them once the mesh is complete. Groups with
// equal names stay separate entries.
bool Parser::Group(uint16_t id, ChunkReader chunk, mesh3ds* mesh) {
  objmat3ds group;
  uint16_t count;
  if (!chunk.ReadString(&group.name) || !chunk.ReadU16(&count) || chunk.Remaining() / 2 < count) {
    return Short(id, chunk);
  }
  group.faceindex.resize(count);
  for (uint16_t& face : group.faceindex) chunk.ReadU16(&face);
  mesh->matarray.push_back(std::move(group));
  return true;
}

// What the loader relies on: every vertex number and face number points into
// its mesh, and no face is drawn twice.
bool Parser::CheckMesh(const mesh3ds& mesh) {
  const size_t vertexCount = mesh.vertexarray.size();
  for (size_t j = 0; j < mesh.facearray.size(); ++j) {
    const face3ds& face = mesh.facearray[j];
    const uint16_t corners[3] = {face.v1, face.v2, face.v3};
    for (uint16_t corner : corners) {
      // With 8 vertices, corners 0 to 7 pass and 8 fails. A mesh with faces but no vertices
      // therefore fails at face 0.
      if (corner >= vertexCount) {
        return Fail("Face " + std::to_string(j) + " of mesh '" + mesh.name + "' uses vertex " + std::to_string(corner) +
                    " of " + std::to_string(vertexCount));
      }
    }
  }
  // One mark per face, shared by all groups, so a repeat is found within one group as well as
  // across two. Faces that no group names are accepted.
  std::vector<bool> grouped(mesh.facearray.size(), false);
  for (const objmat3ds& group : mesh.matarray) {
    for (uint16_t face : group.faceindex) {
      // Must come before grouped is indexed with a number taken from the file.
      if (face >= grouped.size()) {
        return Fail("Material group '" + group.name + "' of mesh '" + mesh.name + "' names face " +
                    std::to_string(face) + " of " + std::to_string(grouped.size()));
      }
      if (grouped[face]) {
        return Fail("Face " + std::to_string(face) + " of mesh '" + mesh.name +
                    "' is listed twice in its material groups (again in '" + group.name + "')");
      }
      grouped[face] = true;
    }
  }
  return true;
}

}  // namespace

// Appends to db without clearing it, so entries from an earlier call stay.
int Parse3ds(const uint8_t* bytes, size_t size, database3ds* db, std::string* error) {
  return Parser(db, error).File(bytes, size);
}
