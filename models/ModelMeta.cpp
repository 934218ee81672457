/*
 * Counts the holders of shared model data and destroys it with the last one. The count starts at
 * one, so the creating model calls no AddRef.
 */
#include "models/ModelMeta.h"

#include "graphics/IB.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"

unsigned ModelMeta::AddRef() { return ++refCount; }

unsigned ModelMeta::Release() {
  if (--refCount > 0) return refCount;
  delete this;
  return 0;
}

void ModelMeta::ReleaseResources() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
  if (indexBuffer) indexBuffer->Release();
  indexBuffer = nullptr;
  for (uint32_t i = 0; i < textureCount; ++i) {
    if (textures[i]) textures[i]->Release();
    textures[i] = nullptr;
  }
}
