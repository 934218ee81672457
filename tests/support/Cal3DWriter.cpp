/*
 * Builds Cal3D models in memory and turns them into the binary files and the text description that
 * a loader reads. The Write functions append the fields of a structure to a byte vector through
 * Out, in file order. Counts and lengths normally follow from the containers, but an optional
 * value in the structure replaces the stored number alone, which yields files that contradict
 * their own contents. MakeSampleModel gives a small fixed model and MakeRandomModel one drawn from
 * a seed; the matching Save functions write every part into a directory and return the path of the
 * description.
 */
#include "support/Cal3DWriter.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace cal3d {
namespace {

// Appends to a byte vector it does not own, which must outlive it. Numbers go out one by one in
// the machine's byte order, so no structure padding reaches the file.
class Out {
 public:
  explicit Out(Bytes* bytes) : bytes(bytes) {}
  void Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + size);
  }
  void I32(int32_t value) { Raw(&value, 4); }
  void U32(uint32_t value) { Raw(&value, 4); }
  void F32(float value) { Raw(&value, 4); }
  template <size_t N>
  void Floats(const std::array<float, N>& values) {
    for (float v : values) F32(v);
  }
  void Head(const Header& header) {
    Raw(header.magic.data(), 4);
    I32(header.version);
  }

 private:
  Bytes* bytes;
};

}  // namespace

Bytes Write(const Skeleton& skeleton) {
  Bytes bytes;
  Out out(&bytes);
  out.Head(skeleton.header);
  // An override of 9 with five bones stores 9 and still writes five bones. The other value_or
  // calls in the Write functions work the same way.
  out.U32(skeleton.boneCount.value_or(static_cast<uint32_t>(skeleton.bones.size())));
  for (const Bone& bone : skeleton.bones) {
    // The length counts the bytes of the string as it stands, including a terminator the caller
    // has appended: "root" with its zero stores 5.
    out.I32(bone.nameLength.value_or(static_cast<int32_t>(bone.name.size())));
    out.Raw(bone.name.data(), bone.name.size());
    out.Floats(bone.translation);
    out.Floats(bone.rotation);
    out.Floats(bone.translationBoneSpace);
    out.Floats(bone.rotationBoneSpace);
    out.I32(bone.parent);
    out.U32(bone.childCount.value_or(static_cast<uint32_t>(bone.children.size())));
    for (int32_t child : bone.children) out.I32(child);
  }
  return bytes;
}

Bytes Write(const Animation& animation) {
  Bytes bytes;
  Out out(&bytes);
  out.Head(animation.header);
  out.F32(animation.duration);
  out.U32(animation.trackCount.value_or(static_cast<uint32_t>(animation.tracks.size())));
  for (const Track& track : animation.tracks) {
    out.I32(track.boneId);
    out.I32(track.keyCount.value_or(static_cast<int32_t>(track.keys.size())));
    for (const Key& key : track.keys) {
      out.F32(key.time);
      out.Floats(key.translation);
      out.Floats(key.rotation);
    }
  }
  return bytes;
}

Bytes Write(const Mesh& mesh) {
  Bytes bytes;
  Out out(&bytes);
  out.Head(mesh.header);
  out.U32(mesh.subMeshCount.value_or(static_cast<uint32_t>(mesh.subMeshes.size())));
  for (const SubMesh& subMesh : mesh.subMeshes) {
    out.I32(subMesh.materialId);
    out.U32(subMesh.vertexCount.value_or(static_cast<uint32_t>(subMesh.vertices.size())));
    out.U32(subMesh.faceCount.value_or(static_cast<uint32_t>(subMesh.faces.size())));
    out.I32(subMesh.lodCount);
    // Springs and maps have no separate override: these two numbers also steer how much is written
    // for each vertex below.
    out.U32(subMesh.springCount);
    out.U32(subMesh.mapCount);
    for (const Vertex& vertex : subMesh.vertices) {
      out.Floats(vertex.position);
      out.Floats(vertex.normal);
      out.I32(vertex.collapseId);
      out.I32(vertex.faceCollapseCount);
      // Follows mapCount and not the vertex's own list, so every vertex record has the number of
      // pairs the header announces. With mapCount 2 and one coordinate the second pair is 0, 0;
      // surplus coordinates are dropped.
      for (uint32_t m = 0; m < subMesh.mapCount; ++m) {
        out.Floats(m < vertex.texCoords.size() ? vertex.texCoords[m] : std::array<float, 2>{0, 0});
      }
      out.U32(vertex.influenceCount.value_or(static_cast<uint32_t>(vertex.influences.size())));
      for (const Influence& influence : vertex.influences) {
        out.I32(influence.boneId);
        out.F32(influence.weight);
      }
      // The weight is part of the vertex record only when the sub-mesh has springs, so a reader
      // must know springCount before it reads vertices.
      if (subMesh.springCount > 0) out.F32(vertex.springWeight);
    }
    // The structure holds just a number of springs, so each one gets the same fixed record of two
    // integers and two floats.
    for (uint32_t s = 0; s < subMesh.springCount; ++s) {
      out.I32(0);
      out.I32(1);
      out.F32(0.5f);
      out.F32(1.0f);
    }
    for (const auto& face : subMesh.faces) {
      for (int32_t index : face) out.I32(index);
    }
  }
  return bytes;
}

Bytes Write(const Material& material) {
  Bytes bytes;
  Out out(&bytes);
  out.Head(material.header);
  out.Raw(material.ambient.data(), 4);
  out.Raw(material.diffuse.data(), 4);
  out.Raw(material.specular.data(), 4);
  out.F32(material.shininess);
  out.U32(material.mapCount.value_or(static_cast<uint32_t>(material.maps.size())));
  for (size_t m = 0; m < material.maps.size(); ++m) {
    const std::string& name = material.maps[m];
    // The stored length includes the terminator when one is written: "skin.tga" gives 9 with it
    // and 8 without.
    const int32_t stored = static_cast<int32_t>(name.size()) + (material.terminateNames ? 1 : 0);
    // The override reaches the first name only; later names keep their true length.
    out.I32(m == 0 ? material.firstNameLength.value_or(stored) : stored);
    out.Raw(name.data(), name.size());
    if (material.terminateNames) out.Raw("", 1);
  }
  return bytes;
}

void SaveFile(const std::string& path, const Bytes& bytes) {
  // Binary mode keeps the bytes and the line ends as given on every platform. The directory must
  // exist, since opening a file does not create it.
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open is caught here too, because the write then leaves it in a failed
  // state.
  if (!file) throw std::runtime_error("cannot write " + path);
}

void SaveText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

Bytes TinyTga() {
  // 18-byte header (uncompressed true-colour, 2 x 2, 24 bits), then four BGR texels.
  return Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
}

// Small model with values chosen by hand. Bone 0 carries 1 and 3, bone 1 carries 2, and bone 4
// hangs on none of them. Parent and children are stored separately, so a change to one needs the
// same change to the other.
SampleModel MakeSampleModel() {
  SampleModel model;
  // Sine and cosine of 45 degrees. Quaternions are in x, y, z, w order, so {0, 0, half, half}
  // turns by 90 degrees about z.
  const float half = 0.70710678f;
  Skeleton& skeleton = model.skeleton;
  skeleton.bones.resize(5);
  skeleton.bones[0].name = "root";
  skeleton.bones[0].translation = {0, 0, 1};
  skeleton.bones[0].children = {1, 3};
  skeleton.bones[1].name = "spine";
  skeleton.bones[1].parent = 0;
  skeleton.bones[1].translation = {0, 1, 0};
  skeleton.bones[1].rotation = {0, 0, half, half};
  skeleton.bones[1].translationBoneSpace = {0, -1, -1};
  skeleton.bones[1].children = {2};
  skeleton.bones[2].name = "head";
  skeleton.bones[2].parent = 1;
  skeleton.bones[2].translation = {1, 0, 0};
  skeleton.bones[2].rotationBoneSpace = {0, 0, -half, half};
  skeleton.bones[3].name = "arm";
  skeleton.bones[3].parent = 0;
  skeleton.bones[3].translation = {0.5f, 0, 0};
  skeleton.bones[4].name = "prop";
  skeleton.bones[4].translation = {2, 0, 0};
  // The Cal3D library reads a name as a zero-terminated text.
  for (Bone& bone : skeleton.bones) bone.name.push_back('\0');

  model.walk.duration = 2;
  // The empty second field leaves the key count to be derived from the keys. Bone 2 has a key in
  // the middle that bone 1 lacks, so the tracks differ in their key times.
  model.walk.tracks = {
      Track{1, {}, {Key{0, {0, 1, 0}, {0, 0, 0, 1}}, Key{2, {0, 2, 0}, {0, 0, half, half}}}},
      Track{2,
            {},
            {Key{0, {1, 0, 0}, {0, 0, 0, 1}}, Key{1, {1, 0, 1}, {half, 0, 0, half}}, Key{2, {1, 0, 0}, {0, 0, 0, 1}}}},
  };
  model.wave.duration = 1;
  // Bone 1 is driven by this animation and by the walk, so the two can be mixed on it. Its single
  // key lies at 0.5, away from both ends, and the tracks are not sorted by bone.
  model.wave.tracks = {
      Track{3, {}, {Key{0, {0.5f, 0, 0}, {0, 0, 0, 1}}, Key{1, {0.5f, 1, 0}, {0, half, 0, half}}}},
      Track{1, {}, {Key{0.5f, {0, 0, 3}, {0, 0, 0, 1}}}},
  };

  // Builds a vertex facing +z whose texture coordinate repeats its x and y, so a coordinate can be
  // traced back to its vertex.
  auto vertex = [](std::array<float, 3> position, std::vector<Influence> influences) {
    Vertex v;
    v.position = position;
    v.normal = {0, 0, 1};
    v.texCoords = {{position[0], position[1]}};
    v.influences = std::move(influences);
    return v;
  };
  SubMesh body;
  // The body takes material 1 and the hat material 0, the reverse of the sub-mesh order, so a
  // mix-up of the two indices shows.
  body.materialId = 1;
  body.mapCount = 1;
  // Each influence is a bone and its weight, and the weights of a vertex add up to 1, as in 0.25 +
  // 0.75 for the last. Both sub-meshes mix vertices on one bone with vertices on two.
  body.vertices = {vertex({0, 0, 0}, {{0, 1}}), vertex({1, 0, 0}, {{1, 0.5f}, {2, 0.5f}}), vertex({0, 1, 0}, {{1, 1}}),
                   vertex({1, 1, 0}, {{2, 0.25f}, {3, 0.75f}})};
  body.faces = {{0, 1, 2}, {1, 3, 2}};
  SubMesh hat;
  hat.materialId = 0;
  hat.mapCount = 1;
  hat.vertices = {vertex({0, 0, 2}, {{2, 1}}), vertex({1, 0, 2}, {{4, 1}}), vertex({0, 1, 2}, {{3, 0.5f}, {2, 0.5f}})};
  hat.faces = {{0, 1, 2}};
  model.mesh.subMeshes = {body, hat};

  model.skin.ambient = {10, 20, 30, 255};
  model.skin.diffuse = {200, 150, 100, 255};
  model.skin.specular = {255, 255, 255, 255};
  model.skin.shininess = 20;
  model.skin.maps = {"skin.tga"};
  // No map is set here, so the model has one material with a texture and one without.
  model.cloth.ambient = {0, 0, 255, 0};
  model.cloth.diffuse = {255, 0, 0, 255};
  model.cloth.shininess = 5;
  return model;
}

std::string SaveSampleModel(const std::string& directory) {
  const SampleModel model = MakeSampleModel();
  SaveFile(directory + "/model.csf", Write(model.skeleton));
  SaveFile(directory + "/walk.caf", Write(model.walk));
  SaveFile(directory + "/wave.caf", Write(model.wave));
  SaveFile(directory + "/model.cmf", Write(model.mesh));
  SaveFile(directory + "/skin.crf", Write(model.skin));
  SaveFile(directory + "/cloth.crf", Write(model.cloth));
  SaveFile(directory + "/skin.tga", TinyTga());
  const std::string description = directory + "/model.cfg";
  // The path ends in a slash because the file names follow it directly. The skin comes before the
  // cloth, in line with material numbers 0 and 1. Lines end in CR LF here and in LF alone in
  // SaveRandomModel.
  SaveText(description, "# generated test model\r\npath = " + directory +
                            "/\r\nscale = 2\r\nskeleton = model.csf\r\nanimation = walk.caf\r\nanimation = "
                            "wave.caf\r\nmesh = model.cmf\r\nmaterial = skin.crf\r\nmaterial = cloth.crf\r\n");
  return description;
}

namespace {

// Four normally distributed numbers scaled to length 1 favour no direction, so all rotations are
// equally likely.
std::array<float, 4> UnitQuaternion(std::mt19937& random) {
  std::normal_distribution<float> normal;
  std::array<float, 4> q{normal(random), normal(random), normal(random), normal(random)};
  const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (float& c : q) c /= length;
  return q;
}

std::array<float, 3> Vector(std::mt19937& random, float range) {
  std::uniform_real_distribution<float> value(-range, range);
  // Braces evaluate their elements from left to right, so the draws land in x, y, z in a fixed
  // order.
  return {value(random), value(random), value(random)};
}

}  // namespace

// Equal arguments give an equal model with the same standard library, because every draw comes
// from one generator in a fixed order; inserting a draw changes everything after it. boneCount and
// vertexCount must be at least 1, or the index ranges below would be empty.
RandomModel MakeRandomModel(uint32_t seed, uint32_t boneCount, uint32_t vertexCount, uint32_t influencesPerVertex,
                            uint32_t keysPerTrack) {
  std::mt19937 random(seed);
  RandomModel model;
  // Sized before the loop, so the reference to a bone stays valid while children are added to
  // others.
  model.skeleton.bones.resize(boneCount);
  for (uint32_t b = 0; b < boneCount; ++b) {
    Bone& bone = model.skeleton.bones[b];
    bone.name = "bone" + std::to_string(b);
    bone.name.push_back('\0');
    // The parent is drawn from the bones before this one, for example 0 to 2 for bone 3. That
    // rules out cycles and puts each parent ahead of its children. Bone 0 is the root and must
    // skip the draw, as b - 1 would wrap around.
    bone.parent = b == 0 ? -1 : static_cast<int32_t>(std::uniform_int_distribution<uint32_t>(0, b - 1)(random));
    if (bone.parent >= 0)
      model.skeleton.bones[static_cast<size_t>(bone.parent)].children.push_back(static_cast<int32_t>(b));
    bone.translation = Vector(random, 1);
    bone.rotation = UnitQuaternion(random);
    bone.translationBoneSpace = Vector(random, 1);
    bone.rotationBoneSpace = UnitQuaternion(random);
  }

  model.animation.duration = 2;
  for (uint32_t b = 0; b < boneCount; ++b) {
    Track track;
    track.boneId = static_cast<int32_t>(b);
    for (uint32_t k = 0; k < keysPerTrack; ++k) {
      // Spreads the keys evenly from 0 to the duration: five keys fall at 0, 0.5, 1, 1.5 and 2. A
      // single key sits at 0, which avoids dividing by zero.
      const float time = keysPerTrack > 1 ? 2.0f * static_cast<float>(k) / static_cast<float>(keysPerTrack - 1) : 0;
      track.keys.push_back(Key{time, Vector(random, 1), UnitQuaternion(random)});
    }
    model.animation.tracks.push_back(track);
  }

  SubMesh subMesh;
  subMesh.mapCount = 1;
  std::uniform_int_distribution<int32_t> anyBone(0, static_cast<int32_t>(boneCount) - 1);
  // The lower bound keeps the sum of the shares above zero for the division below.
  std::uniform_real_distribution<float> share(0.1f, 1.0f);
  for (uint32_t v = 0; v < vertexCount; ++v) {
    Vertex vertex;
    vertex.position = Vector(random, 2);
    // The first three components, scaled to length 1 again, serve as a random direction for the
    // normal.
    const std::array<float, 4> direction = UnitQuaternion(random);
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    vertex.normal = {direction[0] / length, direction[1] / length, direction[2] / length};
    vertex.texCoords = {{0.5f, 0.5f}};
    float total = 0;
    for (uint32_t i = 0; i < influencesPerVertex; ++i) {
      // The same bone may be drawn more than once for a vertex.
      vertex.influences.push_back(Influence{anyBone(random), share(random)});
      total += vertex.influences.back().weight;
    }
    // Makes the weights add up to 1: shares of 0.2 and 0.6 become 0.25 and 0.75. Without
    // influences nothing is divided.
    for (Influence& influence : vertex.influences) influence.weight /= total;
    subMesh.vertices.push_back(vertex);
  }
  std::uniform_int_distribution<int32_t> anyVertex(0, static_cast<int32_t>(vertexCount) - 1);
  // Writes as many faces as vertices. Corners are drawn independently, so a face may name a vertex
  // twice and have no area.
  for (uint32_t f = 0; f < vertexCount; ++f)
    subMesh.faces.push_back({anyVertex(random), anyVertex(random), anyVertex(random)});
  model.mesh.subMeshes = {subMesh};
  model.material.diffuse = {128, 128, 128, 255};
  return model;
}

std::string SaveRandomModel(const std::string& directory, const RandomModel& model) {
  SaveFile(directory + "/random.csf", Write(model.skeleton));
  SaveFile(directory + "/random.caf", Write(model.animation));
  SaveFile(directory + "/random.cmf", Write(model.mesh));
  SaveFile(directory + "/random.crf", Write(model.material));
  const std::string description = directory + "/random.cfg";
  SaveText(description,
           "path = " + directory +
               "/\nskeleton = random.csf\nanimation = random.caf\nmesh = random.cmf\nmaterial = random.crf\n");
  return description;
}

}  // namespace cal3d
