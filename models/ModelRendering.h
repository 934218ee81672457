// What scene models and skeletal models share: their vertex record and the
// drawing of their material batches from one vertex and one index buffer.
#pragma once

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3dx/D3DXMath.h"

class IGraphics;
class IB;
class LogScope;
class Texture;
class VB;

// The vertex of every model vertex buffer.
struct ModelVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
};
constexpr DWORD kModelVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
static_assert(sizeof(ModelVertex) == 24, "ModelVertex is the 24-byte position and normal vertex");

// One material record as the draw needs it.
struct ModelBatch {
  const D3DMATERIAL9* material;
  Texture* texture;  // NULL: drawn without a texture
  UINT minVertexIndex;
  UINT numVertices;
  UINT startIndex;
  UINT indexCount;  // 0: nothing to draw
};

// One model to draw: where it is, its buffers, and its batches, read through
// batchAt(context, i) for i below batchCount so that each model class keeps
// its own record type.
struct ModelDraw {
  IGraphics* graphics;
  const D3DXMATRIX* world;
  VB* vertexBuffer;
  IB* indexBuffer;
  unsigned batchCount;
  ModelBatch (*batchAt)(const void* context, unsigned index);
  const void* context;
  // The model class's once-per-process device validation, pending while true.
  bool* validationPending;
};

// Sets the world matrix, binds the buffers and draws every batch with faces
// with its material and texture, validating the device once per class. Its
// entries go through scope and cite sourceFile. S_OK, or TSE_SUBFUNCTION
// after a logged failure.
HRESULT RenderModel(LogScope& scope, const char* sourceFile, const ModelDraw& draw);
