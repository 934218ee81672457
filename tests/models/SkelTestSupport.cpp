/*
 * Builds skeletal models for the tests and owns them until teardown. The load helpers write or
 * name a description, Load passes it to Create, and Create makes the model and registers it with
 * the graphics manager. Successful loads are kept in models, whose references TearDown gives back.
 */
#include "SkelTestSupport.h"

#include "VertexReadback.h"
#include "graphics/VB.h"
#include "models/ModelFactory.h"

void SkelTest::TearDown() {
  // The models go before the base class tears down the graphics they were created with.
  for (ModelSkel* model : models) model->Release();
  models.clear();
  OffscreenGraphicsTest::TearDown();
}

HRESULT SkelTest::Create(const String& type, const String& command, IObject** out) {
  graphics->AddRef();
  const HRESULT hr = CreateModelSkel(type, command, graphics, out);
  if (FAILED(hr)) {
    graphics->Release();
    return hr;
  }
  return graphics->AddGeometry(static_cast<IGeometry*>(static_cast<ModelSkel*>(*out)));
}

ModelSkel* SkelTest::Load(const std::string& description) {
  IObject* object = nullptr;
  if (FAILED(Create("cal3d", description.c_str(), &object))) return nullptr;
  ModelSkel* model = static_cast<ModelSkel*>(object);
  models.push_back(model);
  return model;
}

ModelSkel* SkelTest::LoadSample() { return Load(cal3d::SaveSampleModel(files.Path())); }

ModelSkel* SkelTest::LoadChain(uint32_t boneCount) {
  cal3d::Skeleton skeleton;
  skeleton.bones.resize(boneCount);
  for (uint32_t b = 0; b < boneCount; ++b) {
    // Bone 0 gets parent -1 and so becomes the root; each later bone hangs on the one before.
    skeleton.bones[b].parent = static_cast<int32_t>(b) - 1;
    if (b + 1 < boneCount) skeleton.bones[b].children = {static_cast<int32_t>(b + 1)};
  }
  // The bone count is part of the name, so chains of different lengths can share the directory.
  const std::string name = "chain" + std::to_string(boneCount);
  cal3d::SaveFile(File(name + ".csf"), cal3d::Write(skeleton));
  cal3d::Mesh mesh;
  mesh.subMeshes.resize(1);
  mesh.subMeshes[0].vertices.resize(3);
  // Full weight on the last bone makes the triangle depend on every link of the chain.
  for (cal3d::Vertex& vertex : mesh.subMeshes[0].vertices)
    vertex.influences = {{static_cast<int32_t>(boneCount - 1), 1}};
  mesh.subMeshes[0].faces = {{0, 1, 2}};
  cal3d::SaveFile(File(name + ".cmf"), cal3d::Write(mesh));
  cal3d::SaveFile(File(name + ".crf"), cal3d::Write(cal3d::Material{}));
  cal3d::SaveText(File(name + ".cfg"), "path = " + files.Path() + "/\nskeleton = " + name + ".csf\nmesh = " + name +
                                           ".cmf\nmaterial = " + name + ".crf\n");
  return Load(File(name + ".cfg"));
}

HRESULT SkelTest::RenderInScene(ModelSkel* model) {
  IDirect3DDevice9* device = graphics->GetDevice();
  device->BeginScene();
  const HRESULT hr = model->Render();
  device->EndScene();
  return hr;
}

std::vector<ModelVertex> Vertices(ModelSkel* model) { return ReadVertices(model->GetMeta()->vertexBuffer); }
