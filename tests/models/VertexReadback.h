// What a model's vertex buffer holds, read back through a lock of the whole
// buffer; empty when the lock fails.
#pragma once

#include <vector>

#include "graphics/VB.h"
#include "models/ModelRendering.h"

inline std::vector<ModelVertex> ReadVertices(VB* vb) {
  std::vector<ModelVertex> vertices(vb->GetCount());
  void* data = nullptr;
  if (FAILED(vb->GetD3DBuffer()->Lock(0, 0, &data, 0))) return {};
  const ModelVertex* source = static_cast<const ModelVertex*>(data);
  vertices.assign(source, source + vertices.size());
  vb->GetD3DBuffer()->Unlock();
  return vertices;
}
