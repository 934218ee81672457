// Writes Cal3D binary files (skeleton, animation, mesh, material) and model
// description files for tests and tools. Every count and length is computed
// from the content unless a raw override is set, so bad-input cases can state
// exactly the field they break.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cal3d {

using Bytes = std::vector<uint8_t>;

struct Header {
  std::array<char, 4> magic;
  int32_t version = 700;
};

struct Bone {
  std::string name = "bone";
  std::optional<int32_t> nameLength;  // default: the name's size
  std::array<float, 3> translation{0, 0, 0};
  std::array<float, 4> rotation{0, 0, 0, 1};
  std::array<float, 3> translationBoneSpace{0, 0, 0};
  std::array<float, 4> rotationBoneSpace{0, 0, 0, 1};
  int32_t parent = -1;
  std::vector<int32_t> children;
  std::optional<uint32_t> childCount;  // default: children.size()
};

struct Skeleton {
  Header header{{'C', 'S', 'F', 0}};
  std::optional<uint32_t> boneCount;
  std::vector<Bone> bones;
};

struct Key {
  float time = 0;
  std::array<float, 3> translation{0, 0, 0};
  std::array<float, 4> rotation{0, 0, 0, 1};
};

struct Track {
  int32_t boneId = 0;
  std::optional<int32_t> keyCount;
  std::vector<Key> keys;
};

struct Animation {
  Header header{{'C', 'A', 'F', 0}};
  float duration = 1;
  std::optional<uint32_t> trackCount;
  std::vector<Track> tracks;
};

struct Influence {
  int32_t boneId = 0;
  float weight = 1;
};

struct Vertex {
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 3> normal{0, 0, 1};
  int32_t collapseId = -1;
  int32_t faceCollapseCount = 0;
  std::vector<std::array<float, 2>> texCoords;  // one pair per map of the submesh
  std::vector<Influence> influences;
  std::optional<uint32_t> influenceCount;
  float springWeight = 0;  // written when the submesh has springs
};

struct SubMesh {
  int32_t materialId = 0;
  std::optional<uint32_t> vertexCount;
  std::optional<uint32_t> faceCount;
  int32_t lodCount = 0;
  uint32_t springCount = 0;  // that many 16-byte spring records are written
  uint32_t mapCount = 0;
  std::vector<Vertex> vertices;
  std::vector<std::array<int32_t, 3>> faces;
};

struct Mesh {
  Header header{{'C', 'M', 'F', 0}};
  std::optional<uint32_t> subMeshCount;
  std::vector<SubMesh> subMeshes;
};

struct Material {
  Header header{{'C', 'R', 'F', 0}};
  std::array<uint8_t, 4> ambient{0, 0, 0, 0};
  std::array<uint8_t, 4> diffuse{0, 0, 0, 0};
  std::array<uint8_t, 4> specular{0, 0, 0, 0};
  float shininess = 0;
  std::vector<std::string> maps;  // each written with its terminating zero
  std::optional<uint32_t> mapCount;
  std::optional<int32_t> firstNameLength;  // default: the name's size + 1
  bool terminateNames = true;
};

Bytes Write(const Skeleton& skeleton);
Bytes Write(const Animation& animation);
Bytes Write(const Mesh& mesh);
Bytes Write(const Material& material);

void SaveFile(const std::string& path, const Bytes& bytes);
void SaveText(const std::string& path, const std::string& text);

// A 2 x 2 uncompressed 24-bit TGA image.
Bytes TinyTga();

// The generated test model: bones 0 (root) -> 1 -> 2 and 0 -> 3, bone 4 a
// second root; animation 0 ("walk") moves bones 1 and 2, animation 1 ("wave")
// bones 1 and 3; one mesh of two submeshes that name materials 1 and 0;
// material 0 textured with "skin.tga", material 1 plain.
struct SampleModel {
  Skeleton skeleton;
  Animation walk;
  Animation wave;
  Mesh mesh;
  Material skin;
  Material cloth;
};
SampleModel MakeSampleModel();

// Writes the sample model's files into directory, with a description file
// "model.cfg" that names them through "path = <directory>/"; returns the
// description file's path.
std::string SaveSampleModel(const std::string& directory);

// A random model for cross-checks and benchmarks: a random bone tree (each
// bone's parent an earlier bone) with unit rotations, one animation of
// keysPerTrack keys on every bone, one submesh of vertexCount vertices with
// influencesPerVertex influences whose weights add up to 1, one material.
struct RandomModel {
  Skeleton skeleton;
  Animation animation;
  Mesh mesh;
  Material material;
};
RandomModel MakeRandomModel(uint32_t seed, uint32_t boneCount, uint32_t vertexCount, uint32_t influencesPerVertex,
                            uint32_t keysPerTrack);

// Writes the model's four files as <directory>/random.* and a description
// file naming them; returns the description file's path.
std::string SaveRandomModel(const std::string& directory, const RandomModel& model);

}  // namespace cal3d
