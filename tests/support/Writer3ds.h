// Test fixtures for 3DS files: a raw chunk writer that can also write what no
// valid file holds (lying lengths, bad indices), and a lib3ds writer for the
// valid files that another implementation should read the same way.
#pragma once

#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fixture3ds {

using Bytes = std::vector<uint8_t>;
using Point = std::array<float, 3>;
using Face = std::array<uint16_t, 3>;

// Low byte first, as 3DS files store numbers: 0x4110 becomes 10 41.
inline void Put16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void Put32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
inline void PutFloat(Bytes& out, float value) {
  uint32_t bits;
  // Copies the float's bits unchanged, so 1.0 is written as 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  Put32(out, bits);
}
inline void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  // The terminating zero is the only end mark, as no length is written: "ab" takes three bytes.
  out.push_back(0);
}

// One chunk: its own data, then its sub-chunks. length, when set, is written
// in place of the true length.
struct Chunk {
  uint16_t id;
  Bytes data;
  std::vector<Chunk> children;
  // A negative value means the true length. The 64-bit type leaves every 32-bit length, 0
  // included, free to be written as an override.
  int64_t length = -1;
};

// Works from the leaves up, since a chunk's length must cover its sub-chunks and is written ahead
// of them.
inline Bytes Serialize(const Chunk& chunk) {
  Bytes body = chunk.data;
  for (const Chunk& child : chunk.children) {
    Bytes part = Serialize(child);
    body.insert(body.end(), part.begin(), part.end());
  }
  Bytes out;
  Put16(out, chunk.id);
  // The 6 bytes are the id and the length field itself, so an empty chunk has length 6 and a
  // parent holding just that chunk has 12. An override changes this field alone: the whole body
  // still follows, and the parent counts the bytes really written.
  Put32(out, chunk.length >= 0 ? static_cast<uint32_t>(chunk.length) : static_cast<uint32_t>(body.size() + 6));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Chunk Points(const std::vector<Point>& points) {
  Chunk chunk{0x4110, {}, {}};
  // The count field has 16 bits, so a list can state at most 65535 points. One point makes 2 + 12
  // bytes of data and a chunk length of 20.
  Put16(chunk.data, static_cast<uint16_t>(points.size()));
  for (const Point& p : points)
    for (float v : p) PutFloat(chunk.data, v);
  return chunk;
}

// Assigns faces to a material by their index in the face list. The indices are not checked against
// that list, so a test can name faces that do not exist.
inline Chunk Group(const std::string& material, const std::vector<uint16_t>& faces) {
  Chunk chunk{0x4130, {}, {}};
  PutText(chunk.data, material);
  Put16(chunk.data, static_cast<uint16_t>(faces.size()));
  for (uint16_t face : faces) Put16(chunk.data, face);
  return chunk;
}

// The groups become sub-chunks and so come after the face records, in the order given.
inline Chunk Faces(const std::vector<Face>& faces, std::vector<Chunk> groups = {}) {
  Chunk chunk{0x4120, {}, std::move(groups)};
  Put16(chunk.data, static_cast<uint16_t>(faces.size()));
  for (const Face& f : faces) {
    for (uint16_t v : f) Put16(chunk.data, v);
    // Each face record is four 16-bit values, the last being the face's flags, so two faces make 2
    // + 16 bytes of data.
    Put16(chunk.data, 0);
  }
  return chunk;
}

// The name is the object chunk's own data and so precedes the mesh chunk inside it. The parts are
// taken as they come, which lets a test leave one out, repeat it or change the order.
inline Chunk Mesh(const std::string& name, std::vector<Chunk> parts) {
  Chunk object{0x4000, {}, {Chunk{0x4100, {}, std::move(parts)}}};
  PutText(object.data, name);
  return object;
}

inline Chunk Mesh(const std::string& name, const std::vector<Point>& points, const std::vector<Face>& faces,
                  std::vector<Chunk> groups = {}) {
  return Mesh(name, {Points(points), Faces(faces, std::move(groups))});
}

// The id chooses which colour property this is; the colour itself sits in a sub-chunk of three
// bytes, red first.
inline Chunk Color24(uint16_t id, uint8_t r, uint8_t g, uint8_t b) {
  return Chunk{id, {}, {Chunk{0x0011, {r, g, b}, {}}}};
}

inline Chunk Material(const std::string& name, std::vector<Chunk> properties = {}) {
  Chunk nameChunk{0xA000, {}, {}};
  PutText(nameChunk.data, name);
  // The name goes in front of the other properties, so a reader knows the material before its
  // colours and maps.
  properties.insert(properties.begin(), nameChunk);
  return Chunk{0xAFFF, {}, std::move(properties)};
}

inline Chunk TextureMap(const std::string& file) {
  Chunk mapName{0xA300, {}, {}};
  PutText(mapName.data, file);
  return Chunk{0xA200, {}, {mapName}};
}

// Wraps the content in a complete file: the main chunk holds the version chunk, then the editor
// chunk with the materials and meshes in the given order.
inline Chunk Scene(std::vector<Chunk> content) {
  Chunk version{0x0002, {}, {}};
  Put32(version.data, 3);
  return Chunk{0x4D4D, {}, {version, Chunk{0x3D3D, {}, std::move(content)}}};
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, since buffered bytes may fail only when they are flushed.
  return std::fclose(file) == 0 && written;
}

// Valid files through lib3ds. lib3ds keeps materials and meshes sorted by
// name, so fixtures name them in the order they should have in the file.
struct MaterialSpec {
  std::string name;
  std::array<float, 3> ambient, diffuse, specular;
  float shininess;
  std::string texture;
};

struct MeshSpec {
  std::string name;
  std::vector<Point> points;
  std::vector<Face> faces;
  std::vector<std::string> faceMaterials;  // one per face; "" puts the face in no group
};

// Builds the whole scene in memory, saves it and frees it. Names too long for the fixed fields
// filled here by snprintf are cut to fit, with no error.
inline bool SaveWithLib3ds(const std::string& path, const std::vector<MaterialSpec>& materials,
                           const std::vector<MeshSpec>& meshes) {
  Lib3dsFile* file = lib3ds_file_new();
  for (const MaterialSpec& spec : materials) {
    Lib3dsMaterial* material = lib3ds_material_new();
    std::snprintf(material->name, sizeof material->name, "%s", spec.name.c_str());
    for (int i = 0; i < 3; ++i) {
      material->ambient[i] = spec.ambient[i];
      material->diffuse[i] = spec.diffuse[i];
      material->specular[i] = spec.specular[i];
    }
    material->shininess = spec.shininess;
    std::snprintf(material->texture1_map.name, sizeof material->texture1_map.name, "%s", spec.texture.c_str());
    // The file owns the material from here on, as it does each inserted mesh, so the single
    // lib3ds_file_free at the end releases them all.
    lib3ds_file_insert_material(file, material);
  }
  for (const MeshSpec& spec : meshes) {
    Lib3dsMesh* mesh = lib3ds_mesh_new(spec.name.c_str());
    lib3ds_mesh_new_point_list(mesh, static_cast<Lib3dsDword>(spec.points.size()));
    for (size_t k = 0; k < spec.points.size(); ++k)
      for (int i = 0; i < 3; ++i) mesh->pointL[k].pos[i] = spec.points[k][i];
    lib3ds_mesh_new_face_list(mesh, static_cast<Lib3dsDword>(spec.faces.size()));
    for (size_t j = 0; j < spec.faces.size(); ++j) {
      for (int i = 0; i < 3; ++i) mesh->faceL[j].points[i] = spec.faces[j][i];
      // faceMaterials may be shorter than faces; the faces beyond its end keep the material field
      // as the library set it up.
      if (j < spec.faceMaterials.size()) {
        std::snprintf(mesh->faceL[j].material, sizeof mesh->faceL[j].material, "%s", spec.faceMaterials[j].c_str());
      }
    }
    lib3ds_file_insert_mesh(file, mesh);
  }
  const bool saved = lib3ds_file_save(file, path.c_str()) == LIB3DS_TRUE;
  lib3ds_file_free(file);
  return saved;
}

}  // namespace fixture3ds
