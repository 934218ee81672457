/*
 * Keeps the reference counts and the graphics manager's list right as models are cloned and
 * destroyed, and answers simple getters. What ShareWithClone takes for a copy, ReleaseModelMeta
 * and LeaveGraphics give back in that copy's destructor.
 */
#include "models/ModelInstance.h"

#include "graphics/IGraphics.h"
#include "models/ModelMeta.h"

void ShareWithClone(IGraphics* graphics, ModelMeta* meta, IGeometry* copy) {
  graphics->RegisterGeometry(copy);
  graphics->AddRef();
  meta->AddRef();
}

void ReleaseModelMeta(const char* className, const char* header, ModelMeta* meta) {
  LogScope scope(nullptr, String(className).Append("::Destructor()"));
  String message(className);
  message.Append(" '").Append(meta ? meta->file : String("NO_FILE")).Append("' Destroyed");
  scope.Log(LogType::Info, message, header, __LINE__);
  // Comes after the message is built, since this may destroy the meta that holds the file name.
  if (meta) meta->Release();
}

void LeaveGraphics(IGraphics* graphics, IGeometry* model) {
  // Null after a failed Init: the model then took over no graphics reference.
  if (graphics) {
    // Removal comes first, as the reference given back next may be the last one.
    graphics->RemoveGeometry(model);
    graphics->Release();
  }
}

HRESULT GetModelCreationParams(LogScope& scope, const char* sourceFile, const ModelMeta& meta, String* type,
                               String* command) {
  if (type == nullptr) return scope.Fail("Invalid Call/Param", sourceFile, __LINE__, E_INVALIDARG);
  if (command == nullptr) return scope.Fail("Invalid Call/Param", sourceFile, __LINE__, E_INVALIDARG);
  *type = meta.type;
  *command = meta.file;
  return S_OK;
}

HRESULT GetModelMatrix(IObject* owner, const char* sourceFile, const D3DXMATRIX& world, D3DXMATRIX* out) {
  if (out == nullptr) {
    LogScope scope(owner, "GetMatrix()");
    return scope.Fail("Invalid Call/Param", sourceFile, __LINE__, E_INVALIDARG);
  }
  *out = world;
  return S_OK;
}

HRESULT GetModelBuffers(const ModelMeta& meta, GeometryBuffers* out) {
  if (out == nullptr) return E_FAIL;
  out->vertexBuffer = meta.vertexBuffer;
  out->indexBuffer = meta.indexBuffer;
  return S_OK;
}
