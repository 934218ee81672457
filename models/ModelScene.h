// The engine's static model: a mesh loaded once, drawn with one world matrix
// and its materials, always a shadow caster. The loaded data live in a shared
// ModelSceneMeta, so a clone costs one small allocation.
#pragma once

#include "core/IModel.h"
#include "core/ObjectImpl.h"
#include "platform/d3dx/D3DXMath.h"

class IGraphics;
class LogScope;
class ModelSceneMeta;

// The entries of the destructor cite this header.
constexpr char kModelSceneHeader[] = __FILE__;

class ModelScene final : public ObjectImpl<ModelScene, IModel> {
 public:
  ModelScene(const ModelScene&) = delete;
  ModelScene& operator=(const ModelScene&) = delete;

  const String& GetClassName() override;
  HRESULT Clone(IObject** out) override;
  HRESULT Render() override;
  HRESULT SendCommand(DWORD command, DWORD argument) override;
  HRESULT GetCreationParams(String* type, String* command) override;
  HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) override;
  HRESULT AddAnimation(unsigned animationId, float weight) override;
  bool IsAnimationActive(unsigned animationId) override;
  HRESULT SetMatrix(D3DXMATRIX world) override;
  HRESULT GetMatrix(D3DXMATRIX* out) override;
  HRESULT GetBuffers(GeometryBuffers* out) override;

  // Creates the meta and runs the loader the type names; takes over the
  // caller's graphics reference only on success.
  HRESULT Init(const String& type, const String& command, IGraphics* graphics);

  ModelSceneMeta* GetMeta() const { return meta; }
  // The device validation that the first scene model to draw runs, once per
  // process: pending while true.
  static bool& ValidationPending();

 private:
  friend class ObjectImpl<ModelScene, IModel>;
  template <class Model>
  friend HRESULT CloneModel(LogScope& scope, const char* sourceFile, const Model& original, IObject** out);
  friend HRESULT CreateModelScene(const String& type, const String& command, IGraphics* graphics, IObject** out);
  ModelScene();
  ~ModelScene();
  // A new instance with no reference yet; NULL when memory runs out.
  static ModelScene* New();

  ModelSceneMeta* meta = nullptr;
  IGraphics* graphics = nullptr;
  D3DXMATRIX worldMatrix;
};
