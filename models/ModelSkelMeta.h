// The loaded data of a skeletal model, shared by every ModelSkel made from it
// (Clone shares it): skeleton, animations, skin, draw batches, the dynamic
// vertex buffer, the static index buffer and the textures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/LogScope.h"
#include "core/String.h"
#include "models/Cal3DRecords.h"
#include "models/ModelMeta.h"
#include "platform/d3dx/D3DXMath.h"

class Cal3DScratch;
class IGraphics;

// The most vertices a model may have, the limit the scene models keep too
// for their 16-bit index buffers.
constexpr uint32_t kMaxSkelVertices = 0xFFFF;

class ModelSkelMeta final : public ModelMeta {
 public:
  ModelSkelMeta();

  HRESULT LoadCal3D(const String& file, IGraphics* graphics);
  HRESULT LoadMD5(const String& file, IGraphics* graphics);

  // The binary readers; each opens, reads and closes its file.
  static HRESULT LoadCal3DSkeleton(const String& file, std::unique_ptr<SkelBone[]>* bones, uint32_t* boneCount);
  static HRESULT LoadCal3DAnimation(const String& file, SkelAnimation* animation);
  static HRESULT LoadCal3DMesh(const String& file, uint32_t* subMeshCount, std::unique_ptr<Cal3DSubmesh[]>* subMeshes);
  static HRESULT LoadCal3DMaterial(const String& file, const String& path, SkelMaterial* material);

  // The steps of LoadCal3D, each logging through its scope: the description
  // file into the scratch lists (and the skeleton into this meta); the
  // scratch into the merged arrays, leaving the re-based 16-bit indices in
  // the scratch; then the buffers and textures.
  HRESULT ReadDescription(LogScope& scope, FILE* stream, Cal3DScratch* scratch);
  HRESULT PackArrays(LogScope& scope, Cal3DScratch* scratch);
  HRESULT CreateResources(LogScope& scope, Cal3DScratch* scratch, IGraphics* graphics);

  std::unique_ptr<SkelBone[]> bones;
  uint32_t boneCount = 0;
  std::unique_ptr<uint32_t[]> rootBones;
  uint32_t rootBoneCount = 0;
  // Every bone once, each parent before its children: the hierarchy walk.
  std::unique_ptr<uint32_t[]> boneWalkOrder;
  std::unique_ptr<SkelAnimation[]> animations;
  uint32_t animationCount = 0;
  std::unique_ptr<SkelVertex[]> vertices;
  uint32_t vertexCount = 0;
  std::unique_ptr<SkelInfluence[]> influences;
  uint32_t influenceCount = 0;
  std::unique_ptr<SkelMaterial[]> materials;
  uint32_t materialCount = 0;

 private:
  ~ModelSkelMeta() override;
};
