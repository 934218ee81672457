// The in-memory records of a Cal3D model: what the skeleton, animation, mesh
// and material readers deliver and what the skeletal model keeps. Every array
// is owned by the record that points to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3dx/D3DXMath.h"

// One bone; its id is its index in the skeleton. The name is not kept.
struct SkelBone {
  int32_t parent = -1;
  std::unique_ptr<int32_t[]> children;
  uint32_t childCount = 0;
  D3DXVECTOR3 translation{0, 0, 0};
  D3DXQUATERNION rotation{0, 0, 0, 1};
  D3DXVECTOR3 translationBoneSpace{0, 0, 0};
  D3DXQUATERNION rotationBoneSpace{0, 0, 0, 1};
};

// The layout of the file's 32-byte key record, so a track's keys are one read.
struct SkelKeyFrame {
  float time;
  D3DXVECTOR3 translation;
  D3DXQUATERNION rotation;
};
static_assert(sizeof(SkelKeyFrame) == 32, "a key frame is read as the file's 32-byte record");

struct SkelTrack {
  int32_t boneId;
  int32_t firstKey;  // into the animation's keys array
  int32_t keyCount;
};

struct SkelAnimation {
  float duration = 0;
  std::unique_ptr<SkelTrack[]> tracks;
  uint32_t trackCount = 0;
  std::unique_ptr<SkelKeyFrame[]> keys;  // all tracks' keys, track after track
  uint32_t keyCount = 0;
};

// One bone's pull on a vertex; the layout of the file's 8-byte record.
struct SkelInfluence {
  int32_t boneId;
  float weight;
};
static_assert(sizeof(SkelInfluence) == 8, "an influence is read as the file's 8-byte record");

struct SkelVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
  float u, v;
  uint32_t firstInfluence;  // into the submesh's, after packing the model's, influences
  uint32_t influenceCount;
};

// One material of the model and, after packing, its draw batch.
struct SkelMaterial {
  D3DMATERIAL9 material{};
  std::unique_ptr<char[]> textureFile;  // path prefix + map name; null without a map
  uint32_t firstIndex = 0;
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
};

struct VertexBlock {
  std::unique_ptr<SkelVertex[]> vertices;
  uint32_t count = 0;
};

// Triangle vertex indices, three per triangle, local to their submesh.
struct IndexBlock {
  std::unique_ptr<int32_t[]> indices;
  uint32_t count = 0;
};

struct InfluenceBlock {
  std::unique_ptr<SkelInfluence[]> influences;
  uint32_t count = 0;
};

// What the mesh reader delivers for one submesh, kept together so that the
// loader's per-submesh data can never fall out of step.
struct Cal3DSubmesh {
  int32_t materialId = 0;
  IndexBlock indices;
  VertexBlock vertices;
  InfluenceBlock influences;
};

// Zero-initialised array allocation that reports failure instead of throwing;
// a count whose byte size does not fit size_t fails the same way.
template <typename T>
bool AllocateArray(std::unique_ptr<T[]>* out, size_t count) {
  out->reset();
  if (count == 0) return true;
  if (count > SIZE_MAX / sizeof(T)) return false;
  out->reset(new (std::nothrow) T[count]());
  return *out != nullptr;
}

// The key frames of one track while an animation file is read.
struct KeyBlock {
  std::unique_ptr<SkelKeyFrame[]> keys;
  int32_t count = 0;
};
