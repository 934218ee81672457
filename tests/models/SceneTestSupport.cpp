#include "SceneTestSupport.h"

#include <cstdlib>

#include "core/ObjectImpl.h"
#include "platform/window/Win32Window.h"

namespace {

// The graphics manager needs a core to detach from; nothing else of it is used.
class SceneStubCore final : public ObjectImpl<SceneStubCore, ICore> {
 public:
  const String& GetClassName() override {
    static const String* name = nullptr;
    return PermanentClassName(name, "TSCore");
  }
  HRESULT Init(HINSTANCE, const String&, unsigned, unsigned) override { return S_OK; }
  HRESULT Update() override { return S_OK; }
  bool IsActive() override { return true; }
  bool IsRunning() override { return true; }
  HRESULT CreateGraphics(IGraphics**) override { return E_FAIL; }
  HRESULT CreateInput(IInput**) override { return E_FAIL; }
  HRESULT CreateObject(const String&, const String&, IObject**) override { return E_FAIL; }
  HRESULT SaveWindowRect() override { return S_OK; }
  HRESULT RestoreWindowRect() override { return S_OK; }
  HRESULT DetachManager(IObject*) override { return S_OK; }
};

HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SceneTest";
    registered = RegisterClassExA(&windowClass) != 0;
  }
  return CreateWindowExA(0, "SceneTest", "SceneTest", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, 640, 480, nullptr,
                         nullptr, nullptr, nullptr);
}

}  // namespace

void SceneTest::SetUp() {
  d3d9test::ResetTestControl();
  window = MakeWindow();
  ASSERT_NE(window, nullptr);
  core = new SceneStubCore;
  core->AddRef();
  graphics = MakeGraphics(true);
  ASSERT_NE(graphics, nullptr);
  log.Clear();
}

void SceneTest::TearDown() {
  ReleaseScenes();
  if (graphics) graphics->Release();
  if (core) core->Release();
  if (window) DestroyWindow(window);
  d3d9test::ResetTestControl();
}

IGraphics* SceneTest::MakeGraphics(bool withDevice) {
  IGraphics* manager = CreateGraphicsObject();
  if (manager == nullptr) return nullptr;
  core->AddRef();  // the manager's own reference, given back by its destructor
  if (FAILED(manager->Init(core, window))) return manager;
  if (withDevice) {
    const ScreenMode mode{1, 640, 480, 32, 24, 8};
    EXPECT_EQ(manager->SetScreenMode(&mode), S_OK) << log.Text();
  }
  return manager;
}

HRESULT SceneTest::Create(const String& type, const String& command, IObject** out) {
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
  ModelSceneMeta* meta = new ModelSceneMeta();
  const HRESULT hr = meta->Load3DS(path.c_str(), graphics);
  meta->Release();
  return hr;
}

void SceneTest::ReleaseScenes() {
  for (ModelScene* scene : scenes) scene->Release();
  scenes.clear();
}

std::vector<uint16_t> Indices(ModelScene* scene) {
  IB* ib = scene->GetMeta()->indexBuffer;
  return std::vector<uint16_t>(ib->GetIndices(), ib->GetIndices() + ib->GetCount());
}

std::vector<ModelVertex> Vertices(ModelScene* scene) {
  VB* vb = scene->GetMeta()->vertexBuffer;
  std::vector<ModelVertex> vertices(vb->GetCount());
  void* data = nullptr;
  if (FAILED(vb->GetD3DBuffer()->Lock(0, 0, &data, 0))) return {};
  const ModelVertex* source = static_cast<const ModelVertex*>(data);
  vertices.assign(source, source + vertices.size());
  vb->GetD3DBuffer()->Unlock();
  return vertices;
}

std::string ParkFile() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return std::string(dir ? dir : TS_BUILD_DIR "/data") + "/park.3ds";
}
