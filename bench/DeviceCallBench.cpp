// The device's own cost per call, without the rasteriser: a small lit mesh
// drawn again and again to a 16 x 16 back buffer, each draw after a
// SetRenderState that either repeats the value in force (argument 0) or
// flips the cull mode (1). Items are draws; the counter is OpenGL calls per draw.
// No test seam is armed, so this is the path a shipping program takes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d9/D3D9TestControl.h"
#include "platform/d3d9/Direct3D9.h"

namespace {

struct LitVertex {
  float x, y, z, nx, ny, nz;
};

constexpr int kDrawsPerFrame = 100;

// A device on a hidden window of its own, with a 4 x 4 grid of quads bound.
class SmallMeshDevice {
 public:
  SmallMeshDevice() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (d3d == nullptr) return;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 16;
    parameters.BackBufferHeight = 16;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &parameters, &device))) {
      return;
    }
    std::vector<LitVertex> vertices;
    std::vector<uint16_t> indices;
    for (int y = 0; y <= 4; ++y) {
      for (int x = 0; x <= 4; ++x) vertices.push_back({x * 0.4f - 0.8f, y * 0.4f - 0.8f, 0.5f, 0.0f, 0.0f, -1.0f});
    }
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const uint16_t a = static_cast<uint16_t>(y * 5 + x), b = static_cast<uint16_t>(a + 1);
        const uint16_t c = static_cast<uint16_t>(a + 5), d = static_cast<uint16_t>(a + 6);
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
    }
    vertexCount = static_cast<UINT>(vertices.size());
    triangleCount = static_cast<UINT>(indices.size() / 3);
    const UINT vertexBytes = static_cast<UINT>(vertices.size() * sizeof(LitVertex));
    const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(uint16_t));
    void* memory = nullptr;
    if (FAILED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_NORMAL, D3DPOOL_MANAGED,
                                          &vb, nullptr)) ||
        FAILED(vb->Lock(0, 0, &memory, 0))) {
      return;
    }
    std::memcpy(memory, vertices.data(), vertexBytes);
    vb->Unlock();
    if (FAILED(
            device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr)) ||
        FAILED(ib->Lock(0, 0, &memory, 0))) {
      return;
    }
    std::memcpy(memory, indices.data(), indexBytes);
    ib->Unlock();
    device->SetStreamSource(0, vb, 0, sizeof(LitVertex));
    device->SetIndices(ib);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    D3DMATERIAL9 material{};
    material.Diffuse = material.Ambient = {0.8f, 0.6f, 0.4f, 1.0f};
    device->SetMaterial(&material);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF202020);
    ready = true;
  }

  ~SmallMeshDevice() {
    if (device) {
      device->SetStreamSource(0, nullptr, 0, 0);
      device->SetIndices(nullptr);
    }
    if (ib) ib->Release();
    if (vb) vb->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
  }

  bool ready = false;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  UINT vertexCount = 0;
  UINT triangleCount = 0;
};

// Skips the benchmark unless the device is there and no test seam is armed,
// so that what is measured is the path the demo takes.
bool OnShippingPath(benchmark::State& state, const SmallMeshDevice& mesh) {
  if (!mesh.ready) {
    state.SkipWithError("no device");
    return false;
  }
  if (d3d9test::SeamsArmed()) {
    state.SkipWithError("a test seam is armed: the device is off its shipping path");
    return false;
  }
  return true;
}

void BM_DeviceDraw(benchmark::State& state) {
  SmallMeshDevice mesh;
  if (!OnShippingPath(state, mesh)) return;
  IDirect3DDevice9* device = mesh.device;
  const bool flip = state.range(0) != 0;
  const uint64_t calls = d3d9test::GetGlCallCount(device);
  bool ok = true;
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (int draw = 0; draw < kDrawsPerFrame; ++draw) {
      device->SetRenderState(D3DRS_CULLMODE, flip && (draw & 1) ? D3DCULL_CW : D3DCULL_CCW);
      ok = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, mesh.vertexCount, 0, mesh.triangleCount) == D3D_OK &&
           ok;
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  const double draws = static_cast<double>(state.iterations()) * kDrawsPerFrame;
  state.SetItemsProcessed(static_cast<int64_t>(draws));
  state.counters["gl_calls_per_draw"] = static_cast<double>(d3d9test::GetGlCallCount(device) - calls) / draws;
  if (!ok) state.SkipWithError("a draw failed");
}

BENCHMARK(BM_DeviceDraw)->ArgName("flip_cull")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The device's own cost without the driver: SetRenderState of the value in
// force makes no OpenGL call, so what is left is the call's checks and hooks.
void BM_DeviceSetRenderState(benchmark::State& state) {
  SmallMeshDevice mesh;
  if (!OnShippingPath(state, mesh)) return;
  IDirect3DDevice9* device = mesh.device;
  constexpr int kCallsPerRound = 1000;
  bool ok = true;
  for (auto _ : state) {
    for (int call = 0; call < kCallsPerRound; ++call) {
      ok = device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW) == D3D_OK && ok;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kCallsPerRound);
  if (!ok) state.SkipWithError("a call failed");
}

BENCHMARK(BM_DeviceSetRenderState)->Unit(benchmark::kMicrosecond);

}  // namespace
