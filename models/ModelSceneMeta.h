// The loaded data of a scene model, shared by every ModelScene made from it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "models/ModelMeta.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/d3dx/D3DXMath.h"

class IGraphics;

// The entries of the meta's destructor cite this header.
constexpr char kModelSceneMetaHeader[] = __FILE__;

// One draw batch of a scene model.
struct SceneMaterial {
  D3DMATERIAL9 material;
  // File name of the batch's texture, whole however long; empty without one.
  String textureName;
  uint32_t startIndex;
  uint32_t minVertexIndex;  // smallest vertex index the batch's faces can use
  uint32_t numVertices;     // largest end of the batch's meshes minus minVertexIndex
  uint32_t indexCount;      // three per triangle; 0 = nothing to draw
};

class ModelSceneMeta final : public ModelMeta {
 public:
  ModelSceneMeta() = default;

  HRESULT Load3DS(const String& file, IGraphics* graphics);
  // No such format is read: always a failure.
  HRESULT LoadD3Map(const String& file, IGraphics* graphics);

  D3DXVECTOR3 boundingBoxMin;
  D3DXVECTOR3 boundingBoxMax;
  std::unique_ptr<SceneMaterial[]> materials;
  uint32_t materialCount = 0;

 private:
  ~ModelSceneMeta() override;
};
