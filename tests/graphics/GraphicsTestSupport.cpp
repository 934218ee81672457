#include "GraphicsTestSupport.h"

#include <algorithm>
#include <cstring>

#include "graphics/ResourceCache.h"
#include "platform/window/Win32Window.h"

HWND TestWindow() {
  // A function-local static, so the class is registered and the window made once, on the first
  // call, and every later call gets the same handle.
  static HWND window = [] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "GraphicsTestWindow";
    RegisterClassExA(&windowClass);
    HWND made = CreateWindowExA(0, "GraphicsTestWindow", "graphics test", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(made, SW_SHOW);
    return made;
  }();
  return window;
}

DeviceSnapshot TakeSnapshot(IDirect3DDevice9* device) {
  using d3d9test::GetRenderState;
  DeviceSnapshot s{};
  s.cull = GetRenderState(device, D3DRS_CULLMODE);
  s.lighting = GetRenderState(device, D3DRS_LIGHTING);
  s.specular = GetRenderState(device, D3DRS_SPECULARENABLE);
  s.ambient = GetRenderState(device, D3DRS_AMBIENT);
  s.alphaBlend = GetRenderState(device, D3DRS_ALPHABLENDENABLE);
  s.srcBlend = GetRenderState(device, D3DRS_SRCBLEND);
  s.destBlend = GetRenderState(device, D3DRS_DESTBLEND);
  s.zWrite = GetRenderState(device, D3DRS_ZWRITEENABLE);
  s.zFunc = GetRenderState(device, D3DRS_ZFUNC);
  s.stencil = GetRenderState(device, D3DRS_STENCILENABLE);
  s.stencilFunc = GetRenderState(device, D3DRS_STENCILFUNC);
  s.stencilPass = GetRenderState(device, D3DRS_STENCILPASS);
  s.fill = GetRenderState(device, D3DRS_FILLMODE);
  s.light0Enabled = d3d9test::IsLightEnabled(device, 0);
  d3d9test::GetLight(device, 0, &s.light0);
  for (DWORD index = 0; index < 16; ++index) {
    D3DLIGHT9 light{};
    if (!d3d9test::IsLightEnabled(device, index) || !d3d9test::GetLight(device, index, &light)) continue;
    // Keeps the largest ambient component of the enabled lights among the first 16: (0.1, 0.2, 0)
    // and (0.3, 0, 0) give 0.3.
    s.enabledLightsAmbient = std::max({s.enabledLightsAmbient, light.Ambient.r, light.Ambient.g, light.Ambient.b});
  }
  return s;
}

namespace {
// Copied byte for byte into the vertex buffer, so its layout must match D3DFVF_XYZ |
// D3DFVF_NORMAL, 24 bytes a vertex.
struct QuadVertex {
  float x, y, z;
  float nx, ny, nz;
};
}  // namespace

FakeModel::FakeModel(TSGraphics* graphicsManager, std::string modelName, std::vector<ModelEvent>* eventLog,
                     bool shadowCaster, float halfSize, unsigned cells)
    : graphics(graphicsManager), name(std::move(modelName)), events(eventLog), caster(shadowCaster) {
  D3DXMatrixIdentity(&world);
  AddRef();
  // Without buffers the model still records its events, but Render draws nothing.
  if (!caster || graphics->GetDevice() == nullptr) return;
  const unsigned side = cells + 1;
  std::vector<QuadVertex> vertices;
  for (unsigned j = 0; j < side; ++j) {
    for (unsigned i = 0; i < side; ++i) {
      // Spreads the vertices evenly from -halfSize to halfSize: two cells and a half size of 1
      // give -1, 0 and 1. With cells at 0 this would divide by zero.
      const float x = -halfSize + 2.0f * halfSize * float(i) / float(cells);
      const float y = -halfSize + 2.0f * halfSize * float(j) / float(cells);
      vertices.push_back({x, y, 0, 0, 0, -1});
    }
  }
  // Counter-clockwise on screen seen from -z, the outward side.
  std::vector<uint16_t> indices;
  for (unsigned j = 0; j < cells; ++j) {
    for (unsigned i = 0; i < cells; ++i) {
      // With two cells a side has 3 vertices, so the cell at i = 0, j = 1 has the corners 3, 4, 6
      // and 7 and the triangles (3, 7, 6) and (3, 4, 7). The indices are 16 bits wide, which
      // limits cells to 255.
      const uint16_t v00 = uint16_t(j * side + i), v10 = uint16_t(v00 + 1), v01 = uint16_t(v00 + side),
                     v11 = uint16_t(v01 + 1);
      indices.insert(indices.end(), {v00, v11, v01, v00, v10, v11});
    }
  }
  vertexCount = unsigned(vertices.size());
  triangleCount = unsigned(indices.size() / 3);
  if (FAILED(graphics->CreateVB(D3DFVF_XYZ | D3DFVF_NORMAL, vertexCount, false, &vb))) return;
  void* data = nullptr;
  D3DXVECTOR3* positions = nullptr;
  if (SUCCEEDED(vb->Lock(&data, &positions))) {
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(QuadVertex));
    for (unsigned k = 0; k < vertexCount; ++k) positions[k] = D3DXVECTOR3(vertices[k].x, vertices[k].y, 0);
    vb->Unlock();
  }
  if (FAILED(graphics->CreateIB(unsigned(indices.size()), false, &ib))) return;
  unsigned short* copy = nullptr;
  if (SUCCEEDED(ib->Lock(&data, &copy))) {
    std::memcpy(data, indices.data(), indices.size() * 2);
    // The buffer keeps its own copy of the indices besides the device's, and both have to be
    // filled.
    std::memcpy(copy, indices.data(), indices.size() * 2);
    ib->Unlock();
  }
}

FakeModel::~FakeModel() {
  if (!destroyed) {
    // Forces the removal, so that the manager is not left with a pointer to a model that is gone.
    removesItself = true;
    Destroy();
  }
  if (ib) ib->Release();
  if (vb) vb->Release();
}

const String& FakeModel::GetClassName() {
  static const String* className = nullptr;
  return PermanentClassName(className, "FakeModel");
}

void FakeModel::Record(const char* what) {
  if (events == nullptr) return;
  IDirect3DDevice9* device = graphics->GetDevice();
  // The log's length places the event among the device calls: calls logged from that index on came
  // after it. Without a device the snapshot is all zeros.
  events->push_back(
      {name + "." + what, d3d9test::GetCallLog().size(), device ? TakeSnapshot(device) : DeviceSnapshot{}});
}

HRESULT FakeModel::Update(float elapsedSeconds) {
  lastElapsed = elapsedSeconds;
  Record("Update");
  if (onUpdate) onUpdate();
  return updateResult;
}

HRESULT FakeModel::Render() {
  Record("Render");
  if (onRender) onRender();
  // A failure set by the test is returned before any drawing.
  if (FAILED(renderResult) || vb == nullptr || ib == nullptr) return renderResult;
  IDirect3DDevice9* device = graphics->GetDevice();
  device->SetTransform(D3DTS_WORLD, &world);
  D3DMATERIAL9 white{};
  white.Diffuse = white.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  device->SetMaterial(&white);
  // Active answers S_FALSE for a resource already bound, which counts as success, so test with
  // FAILED and not against S_OK.
  if (FAILED(vb->Active(0)) || FAILED(ib->Active())) return E_FAIL;
  graphics->DisableTexture(0);
  return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, triangleCount);
}

HRESULT FakeModel::GetCreationParams(String* type, String* command) {
  *type = "fake";
  *command = name.c_str();
  return S_OK;
}

HRESULT FakeModel::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  *minimum = D3DXVECTOR3(-1, -1, 0);
  *maximum = D3DXVECTOR3(1, 1, 0);
  return S_OK;
}

HRESULT FakeModel::SetMatrix(D3DXMATRIX matrix) {
  world = matrix;
  return S_OK;
}

HRESULT FakeModel::GetMatrix(D3DXMATRIX* out) {
  *out = world;
  return S_OK;
}

HRESULT FakeModel::GetBuffers(GeometryBuffers* out) {
  if (out == nullptr) return E_FAIL;
  Record("GetBuffers");
  // The pointers are lent without an added reference; the model still owns both buffers.
  out->vertexBuffer = vb;
  out->indexBuffer = ib;
  return S_OK;
}

HRESULT FakeModel::Register() {
  HRESULT hr = graphics->AddGeometry(this);
  // Only successful registrations count, since Destroy calls RemoveGeometry once for each of them.
  if (SUCCEEDED(hr)) ++registrations;
  return hr;
}

void FakeModel::Destroy() {
  destroyed = true;
  for (; removesItself && registrations > 0; --registrations) graphics->RemoveGeometry(this);
}

D3DLIGHT9 PointLight(float x, float y, float z, float red, float green, float blue) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = D3DCOLORVALUE{red, green, blue, 1.0f};
  light.Specular = D3DCOLORVALUE{red, green, blue, 1.0f};
  light.Ambient = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
  light.Position = D3DVECTOR{x, y, z};
  light.Range = 1000.0f;
  // With the other two attenuation factors at zero, the light keeps its full strength anywhere
  // within its range.
  light.Attenuation0 = 1.0f;
  return light;
}

std::vector<d3d9test::CallRecord> CallsOf(d3d9test::Call call) {
  std::vector<d3d9test::CallRecord> found;
  for (const d3d9test::CallRecord& record : d3d9test::GetCallLog()) {
    if (record.call == call) found.push_back(record);
  }
  return found;
}

void GraphicsTest::SetUp() {
  d3d9test::ResetTestControl();
  CurrentResources().Clear();
  core.AddRef();  // the reference the core's CreateGraphics takes for the manager
  ASSERT_EQ(MakeManager(), S_OK);
  if (CreatesDevice()) {
    ASSERT_EQ(SetMode(1, 640, 480), S_OK);
  }
  log.Clear();
}

HRESULT GraphicsTest::MakeManager() {
  graphics = static_cast<TSGraphics*>(CreateGraphicsObject());
  // If Init fails below, graphics stays set, so that TearDown still releases the manager.
  if (graphics == nullptr) return E_FAIL;
  return graphics->Init(&core, TestWindow());
}

HRESULT GraphicsTest::SetMode(uint32_t windowed, uint32_t width, uint32_t height, uint8_t depthBits) {
  ScreenMode mode{windowed, width, height, 16, depthBits, 8};
  return graphics->SetScreenMode(&mode);
}

void GraphicsTest::ReleaseManager() {
  // Releases until the count reaches zero, so a reference that a test left behind cannot carry the
  // manager into the next test.
  while (graphics && graphics->Release() > 0) {
  }
  graphics = nullptr;
}

void GraphicsTest::TearDown() {
  ReleaseManager();
  d3d9test::ResetTestControl();
  CurrentResources().Clear();
}
