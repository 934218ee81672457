// What the loaded data of every model class hold alike: where they came
// from, the buffers and textures drawn from them, and how many models share
// them (a clone shares its original's).
#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "platform/d3dx/D3DXMath.h"

class IB;
class Texture;
class VB;

class ModelMeta {
 public:
  ModelMeta(const ModelMeta&) = delete;
  ModelMeta& operator=(const ModelMeta&) = delete;

  virtual unsigned AddRef();
  // Destroys the meta when the last holder lets go.
  virtual unsigned Release();

  String type = "NO_TYPE";
  String file = "NO_FILE";
  D3DXMATRIX initialMatrix;
  VB* vertexBuffer = nullptr;
  IB* indexBuffer = nullptr;
  // Entry i is the texture of material i, or NULL.
  std::unique_ptr<Texture*[]> textures;
  uint32_t textureCount = 0;
  uint32_t refCount = 1;

 protected:
  ModelMeta() = default;
  virtual ~ModelMeta() = default;

  // Lets go of the buffers and the textures: each meta class's destructor
  // calls it right after its entry.
  void ReleaseResources();
};
