#include "models/ModelSkelMeta.h"

#include "graphics/IB.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"
#include "models/ModelSkel.h"

ModelSkelMeta::ModelSkelMeta() = default;

ModelSkelMeta::~ModelSkelMeta() {
  LogScope scope(nullptr, "ModelSkelMeta::Destructor()");
  scope.Log(LogType::Info, String("ModelSkelMeta '").Append(file).Append("' Destroyed"), kModelSkelHeader, __LINE__);
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
  if (indexBuffer) indexBuffer->Release();
  indexBuffer = nullptr;
  for (uint32_t i = 0; i < textureCount; ++i) {
    if (textures[i]) textures[i]->Release();
    textures[i] = nullptr;
  }
  // The arrays, the bones' children, the animations' tracks and keys and any
  // texture name left by a failed load go with their owners.
}

unsigned ModelSkelMeta::AddRef() { return ++refCount; }

unsigned ModelSkelMeta::Release() {
  if (--refCount > 0) return refCount;
  delete this;
  return 0;
}
