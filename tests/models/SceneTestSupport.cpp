/*
 * Loads 3DS files for the scene tests, keeps the loaded scenes for a common release, and reads
 * back their indices and vertices.
 */
#include "SceneTestSupport.h"

#include <cstdlib>

#include "VertexReadback.h"

void SceneTest::TearDown() {
  // Scenes hold graphics references, so they go before the base class tears down.
  ReleaseScenes();
  OffscreenGraphicsTest::TearDown();
}

HRESULT SceneTest::Create(const String& type, const String& command, IObject** out) {
  // On success the scene takes over this reference. On failure it is still the caller's and is
  // given back.
  graphics->AddRef();
  const HRESULT hr = CreateModelScene(type, command, graphics, out);
  if (FAILED(hr)) graphics->Release();
  return hr;
}

ModelScene* SceneTest::Load(const std::string& path) {
  IObject* object = nullptr;
  if (FAILED(Create("3ds", path.c_str(), &object))) return nullptr;
  ModelScene* scene = static_cast<ModelScene*>(object);
  scenes.push_back(scene);
  return scene;
}

HRESULT SceneTest::LoadMeta(const std::string& path) {
  // Loads the data without a scene around it. The Release destroys the meta whether or not loading
  // worked.
  ModelSceneMeta* meta = new ModelSceneMeta();
  const HRESULT hr = meta->Load3DS(path.c_str(), graphics);
  meta->Release();
  return hr;
}

void SceneTest::ReleaseScenes() {
  for (ModelScene* scene : scenes) scene->Release();
  // Emptied so that TearDown does not release the same scenes again.
  scenes.clear();
}

std::vector<uint16_t> Indices(ModelScene* scene) {
  IB* ib = scene->GetMeta()->indexBuffer;
  return std::vector<uint16_t>(ib->GetIndices(), ib->GetIndices() + ib->GetCount());
}

std::vector<ModelVertex> Vertices(ModelScene* scene) { return ReadVertices(scene->GetMeta()->vertexBuffer); }

std::string ParkFile() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return std::string(dir ? dir : TS_BUILD_DIR "/data") + "/park.3ds";
}
