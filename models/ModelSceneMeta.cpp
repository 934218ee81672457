#include "models/ModelSceneMeta.h"

#include "core/LogScope.h"
#include "graphics/IB.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"

unsigned ModelSceneMeta::AddRef() { return ++refCount; }

unsigned ModelSceneMeta::Release() {
  if (--refCount > 0) return refCount;
  delete this;
  return 0;
}

ModelSceneMeta::~ModelSceneMeta() {
  LogScope scope(nullptr, "ModelSceneMeta::Destructor()");
  scope.Log(LogType::Info, String("ModelSceneMeta '") + file + "' Destroyed", kModelSceneMetaHeader, __LINE__);
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
  if (indexBuffer) indexBuffer->Release();
  indexBuffer = nullptr;
  for (uint32_t i = 0; i < textureCount; ++i) {
    if (textures[i]) textures[i]->Release();
    textures[i] = nullptr;
  }
}
