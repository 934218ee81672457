// What scene models and skeletal models share besides their drawing: the
// steps of their factories, clones and destructors and the IModel calls that
// only read their meta or their matrix. Entries go through the caller's
// scope and cite the caller's sourceFile.
#pragma once

#include <cstddef>
#include <new>

#include "core/GeometryBuffers.h"
#include "core/LogScope.h"
#include "platform/d3dx/D3DXMath.h"

class IGeometry;
class IGraphics;
class IObject;
class ModelMeta;

// A model factory's steps: checks out and the type, makes the model (make
// gives NULL when memory runs out) with one reference and runs its Init,
// which takes over the caller's graphics reference only on success; a model
// whose Init fails is destroyed and *out is NULL again.
template <class Model>
HRESULT CreateModel(LogScope& scope, const char* sourceFile, bool typeSupported, Model* (*make)(), const String& type,
                    const String& command, IGraphics* graphics, IObject** out) {
  if (out == nullptr) return scope.Fail("Invalid Call/Param", sourceFile, __LINE__, E_INVALIDARG);
  if (!typeSupported) return scope.Fail("Unsupported Type", sourceFile, __LINE__, E_FAIL);
  Model* model = make();
  *out = model;
  if (model == nullptr) return scope.Fail("Not Enough Memory", sourceFile, __LINE__, E_OUTOFMEMORY);
  model->AddRef();
  const HRESULT hr = model->Init(type, command, graphics);
  if (FAILED(hr)) {
    model->Release();
    *out = nullptr;
  }
  return hr;
}

// One file type a meta class reads, and its loader.
template <class Meta>
struct ModelLoader {
  const char* type;
  HRESULT (Meta::*load)(const String& file, IGraphics* graphics);
};

// Init's loading steps: checks graphics, makes the meta into *meta (held from
// then on, so that the destructor names whatever file the loader stored) and
// runs the loader of the type. S_OK, or TSE_SUBFUNCTION after a logged failure.
template <class Meta, size_t kCount>
HRESULT LoadModelMeta(LogScope& scope, const char* sourceFile, const ModelLoader<Meta> (&loaders)[kCount],
                      const String& type, const String& command, IGraphics* graphics, Meta** meta) {
  if (graphics == nullptr) return scope.Fail("Invalid Call/Param", sourceFile, __LINE__, E_INVALIDARG);
  *meta = new (std::nothrow) Meta();
  if (*meta == nullptr) return scope.Fail("Not Enough Memory", sourceFile, __LINE__, E_OUTOFMEMORY);
  String failure(type);
  failure.Append("<").Append(command).Append("> : Loading failed");
  for (const ModelLoader<Meta>& loader : loaders) {
    if (type == loader.type) {
      const HRESULT hr = ((*meta)->*loader.load)(command, graphics);
      return scope.CheckResult(failure, sourceFile, __LINE__, hr) < 0 ? TSE_SUBFUNCTION : S_OK;
    }
  }
  return scope.Fail("Unsupported Type", sourceFile, __LINE__, E_INVALIDARG);
}

// What a clone shares with its original besides the matrix: it is registered
// with the graphics manager and holds one more reference to it and to the meta.
void ShareWithClone(IGraphics* graphics, ModelMeta* meta, IGeometry* copy);

// Clone: a copy with one reference that draws the original's meta with the
// original's matrix, shared as ShareWithClone says.
template <class Model>
HRESULT CloneModel(LogScope& scope, const char* sourceFile, const Model& original, IObject** out) {
  if (out == nullptr) return scope.Fail("Invalid Call/Param", sourceFile, __LINE__, E_INVALIDARG);
  Model* copy = Model::New();
  if (copy == nullptr) return scope.Fail("Not Enough Memory", sourceFile, __LINE__, E_OUTOFMEMORY);
  copy->AddRef();
  copy->graphics = original.graphics;
  copy->meta = original.meta;
  copy->worldMatrix = original.worldMatrix;
  ShareWithClone(original.graphics, original.meta, copy);
  *out = copy;
  return S_OK;
}

// A model destructor's first step: the entry naming its file ("NO_FILE" when
// Init failed before the meta existed, so meta is NULL), citing header; then
// the model's reference to the meta goes.
void ReleaseModelMeta(const char* className, const char* header, ModelMeta* meta);
// A model destructor's last step: out of the graphics manager's list, and
// the reference to it given back.
void LeaveGraphics(IGraphics* graphics, IGeometry* model);

HRESULT GetModelCreationParams(LogScope& scope, const char* sourceFile, const ModelMeta& meta, String* type,
                               String* command);
// Called every frame for the shadows: the scope is opened only to report.
HRESULT GetModelMatrix(IObject* owner, const char* sourceFile, const D3DXMATRIX& world, D3DXMATRIX* out);
HRESULT GetModelBuffers(const ModelMeta& meta, GeometryBuffers* out);
