/*
 * Implements the static model as a thin instance over a shared ModelSceneMeta. Creation runs
 * through CreateModel and Init, which picks a loader by type; Render then hands the meta's buffers
 * and materials to RenderModel, which reads them back batch by batch through SceneBatch. The
 * matrix belongs to the instance, so clones move independently.
 */
#include "models/ModelScene.h"

#include <new>

#include "core/LogScope.h"
#include "graphics/IGraphics.h"
#include "graphics/VB.h"
#include "models/ModelFactory.h"
#include "models/ModelInstance.h"
#include "models/ModelRendering.h"
#include "models/ModelSceneMeta.h"

namespace {

constexpr char kLogSource[] = "modelscene";

// A type must appear both here and in Init's kLoaders: one missing here is refused before a model
// is made.
bool IsSceneType(const String& type) { return type == "3ds" || type == "d3map"; }

struct SceneDrawContext {
  const ModelSceneMeta* meta;
  UINT vertexCount;
};

// Rebuilds a batch from the material record at each call; context must point to a
// SceneDrawContext.
ModelBatch SceneBatch(const void* context, unsigned index) {
  const SceneDrawContext* scene = static_cast<const SceneDrawContext*>(context);
  const SceneMaterial& record = scene->meta->materials[index];
  // The texture array may be shorter than the material list: with 2 textures and 3 materials,
  // material 2 is drawn untextured.
  Texture* texture = index < scene->meta->textureCount ? scene->meta->textures[index] : nullptr;
  // Every batch may use any vertex of the buffer.
  return ModelBatch{&record.material, texture, 0, scene->vertexCount, record.startIndex, record.indexCount};
}

}  // namespace

HRESULT CreateModelScene(const String& type, const String& command, IGraphics* graphics, IObject** out) {
  LogScope scope(nullptr, "CreateModelScene()");
  return CreateModel(scope, kLogSource, IsSceneType(type), &ModelScene::New, type, command, graphics, out);
}

ModelScene* ModelScene::New() { return new (std::nothrow) ModelScene(); }

ModelScene::ModelScene() { D3DXMatrixIdentity(&worldMatrix); }

// Also runs after a failed Init, when meta, graphics or both may still be null.
ModelScene::~ModelScene() {
  ReleaseModelMeta("ModelScene", kModelSceneHeader, meta);
  meta = nullptr;
  LeaveGraphics(graphics, this);
}

HRESULT ModelScene::Init(const String& type, const String& command, IGraphics* graphicsManager) {
  LogScope scope(this, "Init()");
  static constexpr ModelLoader<ModelSceneMeta> kLoaders[] = {{"3ds", &ModelSceneMeta::Load3DS},
                                                             {"d3map", &ModelSceneMeta::LoadD3Map}};
  // On failure the graphics member stays null, so the destructor gives back no reference the model
  // never owned; a meta already made is released there.
  if (LoadModelMeta(scope, kLogSource, kLoaders, type, command, graphicsManager, &meta) < 0) return TSE_SUBFUNCTION;
  // The loader has filled the meta by now, so the model starts at the file's own placement until
  // SetMatrix replaces it.
  worldMatrix = meta->initialMatrix;
  graphics = graphicsManager;
  return S_OK;
}

bool& ModelScene::ValidationPending() {
  // One flag serves all scene models, and returning it by reference lets RenderModel clear it.
  static bool pending = true;
  return pending;
}

const String& ModelScene::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "ModelScene");
}

HRESULT ModelScene::Clone(IObject** out) {
  LogScope scope(this, "Clone()");
  return CloneModel(scope, kLogSource, *this, out);
}

HRESULT ModelScene::Render() {
  LogScope scope(this, "Render()");
  // Lives on the stack, which suffices because RenderModel makes its SceneBatch calls before it
  // returns. Render needs a successful Init, as meta and its vertex buffer are used directly.
  const SceneDrawContext context{meta, meta->vertexBuffer->GetCount()};
  const ModelDraw draw{graphics,    &worldMatrix, meta->vertexBuffer,  meta->indexBuffer, meta->materialCount,
                       &SceneBatch, &context,     &ValidationPending()};
  return RenderModel(scope, kLogSource, draw);
}

HRESULT ModelScene::SendCommand(DWORD /*command*/, DWORD /*argument*/) {
  LogScope scope(this, "SendCommand()");
  // S_FALSE is a success code, so a caller testing FAILED sees no error for an ignored command.
  return S_FALSE;
}

HRESULT ModelScene::GetCreationParams(String* type, String* command) {
  LogScope scope(this, "GetCreationParams()");
  return GetModelCreationParams(scope, kLogSource, *meta, type, command);
}

// Copies the meta's box without applying worldMatrix, so SetMatrix never changes the result. Both
// pointers must be valid.
HRESULT ModelScene::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  *minimum = meta->boundingBoxMin;
  *maximum = meta->boundingBoxMax;
  return S_OK;
}

HRESULT ModelScene::AddAnimation(unsigned /*animationId*/, float /*weight*/) { return E_FAIL; }

bool ModelScene::IsAnimationActive(unsigned /*animationId*/) { return false; }

HRESULT ModelScene::SetMatrix(D3DXMATRIX world) {
  worldMatrix = world;
  return S_OK;
}

HRESULT ModelScene::GetMatrix(D3DXMATRIX* out) { return GetModelMatrix(this, kLogSource, worldMatrix, out); }

HRESULT ModelScene::GetBuffers(GeometryBuffers* out) { return GetModelBuffers(*meta, out); }
