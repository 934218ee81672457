#include "models/ModelScene.h"

#include <new>

#include "core/LogScope.h"
#include "graphics/IGraphics.h"
#include "graphics/VB.h"
#include "models/ModelFactory.h"
#include "models/ModelRendering.h"
#include "models/ModelSceneMeta.h"

namespace {

constexpr char kLogSource[] = "modelscene";

bool IsSceneType(const String& type) { return type == "3ds" || type == "d3map"; }

struct SceneDrawContext {
  const ModelSceneMeta* meta;
  UINT vertexCount;
};

ModelBatch SceneBatch(const void* context, unsigned index) {
  const SceneDrawContext* scene = static_cast<const SceneDrawContext*>(context);
  const SceneMaterial& record = scene->meta->materials[index];
  Texture* texture = index < scene->meta->textureCount ? scene->meta->textures[index] : nullptr;
  // Every batch may use any vertex of the buffer.
  return ModelBatch{&record.material, texture, 0, scene->vertexCount, record.startIndex, record.indexCount};
}

}  // namespace

HRESULT CreateModelScene(const String& type, const String& command, IGraphics* graphics, IObject** out) {
  LogScope scope(nullptr, "CreateModelScene()");
  if (out == nullptr) {
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  if (!IsSceneType(type)) {
    scope.CheckResult("Unsupported Type", TS_AT, E_FAIL);
    return TSE_SUBFUNCTION;
  }
  ModelScene* scene = new (std::nothrow) ModelScene();
  *out = scene;
  if (scene == nullptr) {
    scope.CheckResult("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
    return TSE_SUBFUNCTION;
  }
  scene->AddRef();
  const HRESULT hr = scene->Init(type, command, graphics);
  if (FAILED(hr)) {
    delete scene;
    *out = nullptr;
  }
  return hr;
}

ModelScene::ModelScene() { D3DXMatrixIdentity(&worldMatrix); }

ModelScene::~ModelScene() {
  LogScope scope(nullptr, "ModelScene::Destructor()");
  // A scene whose Init failed before the meta existed has no file to name.
  String message("ModelScene '");
  message.Append(meta ? meta->file : String("NO_FILE")).Append("' Destroyed");
  scope.Log(LogType::Info, message, kModelSceneHeader, __LINE__);
  if (meta) meta->Release();
  meta = nullptr;
  if (graphics) {
    graphics->RemoveGeometry(this);
    graphics->Release();
  }
}

HRESULT ModelScene::Init(const String& type, const String& command, IGraphics* graphicsManager) {
  LogScope scope(this, "Init()");
  if (graphicsManager == nullptr) {
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  meta = new (std::nothrow) ModelSceneMeta();
  if (meta == nullptr) {
    scope.CheckResult("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
    return TSE_SUBFUNCTION;
  }
  String failure(type);
  failure.Append("<").Append(command).Append("> : Loading failed");
  HRESULT hr;
  if (type == "3ds") {
    hr = meta->Load3DS(command, graphicsManager);
  } else if (type == "d3map") {
    hr = meta->LoadD3Map(command, graphicsManager);
  } else {
    scope.CheckResult("Unsupported Type", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  if (scope.CheckResult(failure, TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  worldMatrix = meta->initialMatrix;
  graphics = graphicsManager;
  return S_OK;
}

bool& ModelScene::ValidationPending() {
  static bool pending = true;
  return pending;
}

const String& ModelScene::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "ModelScene");
}

HRESULT ModelScene::Clone(IObject** out) {
  LogScope scope(this, "Clone()");
  if (out == nullptr) {
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  ModelScene* copy = new (std::nothrow) ModelScene();
  if (copy == nullptr) {
    scope.CheckResult("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
    return TSE_SUBFUNCTION;
  }
  copy->AddRef();
  copy->graphics = graphics;
  copy->meta = meta;
  copy->worldMatrix = worldMatrix;
  graphics->RegisterGeometry(copy);
  graphics->AddRef();
  meta->AddRef();
  *out = copy;
  return S_OK;
}

HRESULT ModelScene::Render() {
  LogScope scope(this, "Render()");
  const SceneDrawContext context{meta, meta->vertexBuffer->GetCount()};
  const ModelDraw draw{graphics,    &worldMatrix, meta->vertexBuffer,  meta->indexBuffer, meta->materialCount,
                       &SceneBatch, &context,     &ValidationPending()};
  return RenderModel(scope, kLogSource, draw);
}

HRESULT ModelScene::SendCommand(DWORD /*command*/, DWORD /*argument*/) {
  LogScope scope(this, "SendCommand()");
  return S_FALSE;
}

HRESULT ModelScene::GetCreationParams(String* type, String* command) {
  LogScope scope(this, "GetCreationParams()");
  if (type == nullptr) {
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  if (command == nullptr) {
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  *type = meta->type;
  *command = meta->file;
  return S_OK;
}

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

// Called every frame for the shadows: the scope is opened only to report.
HRESULT ModelScene::GetMatrix(D3DXMATRIX* out) {
  if (out == nullptr) {
    LogScope scope(this, "GetMatrix()");
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  *out = worldMatrix;
  return S_OK;
}

HRESULT ModelScene::GetBuffers(GeometryBuffers* out) {
  if (out == nullptr) return E_FAIL;
  out->vertexBuffer = meta->vertexBuffer;
  out->indexBuffer = meta->indexBuffer;
  return S_OK;
}
