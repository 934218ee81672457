// The demo's frame: the park with the sample's light, camera and texts, drawn
// by the graphics manager on the real device at 640 x 480 under SDL's offscreen
// driver, in the stencil path (stencil 1) and the standard path (0), into the
// window's own framebuffer (offscreen 0) or a framebuffer object copied to the
// window by Present (offscreen 1).
// Counters per frame: the process's CPU milliseconds (every thread, the
// rasteriser's too), the device's OpenGL calls, and heap allocations (all of
// them, and those made by operator new).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "AllocationCounter.h"
#include "core/IModel.h"
#include "core/String.h"
#include "font/IFont.h"
#include "graphics/IGraphics.h"
#include "models/ModelFactory.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "platform/window/Win32Window.h"
#include "sample/Sample.h"
#include "support/FakeCore.h"
#include "support/OffscreenGraphics.h"

namespace {

std::string DataDir() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return dir ? dir : TS_BUILD_DIR "/data";
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The engine's log entries go to the console too; they would drown the report.
class QuietConsole {
 public:
  QuietConsole() {
    std::fflush(stdout);
    console = dup(1);
    const int nothing = open("/dev/null", O_WRONLY);
    if (nothing >= 0) {
      dup2(nothing, 1);
      close(nothing);
    }
  }
  ~QuietConsole() {
    std::fflush(stdout);
    if (console >= 0) {
      dup2(console, 1);
      close(console);
    }
  }
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

 private:
  int console = -1;
};

// What the sample makes at start-up, with a fixed light so that every frame is the same.
class DemoScene {
 public:
  explicit DemoScene(bool stencil) {
    window = OpenOffscreenWindow("FrameBench", "bench", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    graphics = CreateGraphicsObject();
    if (window == nullptr || graphics == nullptr) return;
    core.AddRef();  // the manager's own reference
    if (FAILED(graphics->Init(&core, window))) return;
    ScreenMode mode = {1, 640, 480, 16, 24, 8};
    if (FAILED(graphics->SetScreenMode(&mode))) return;
    D3DXVECTOR3 eye(0, 300, -400), at(0, 50, 0), up(0, 1, 0);
    D3DXVECTOR3 direction = at - eye;
    D3DXVec3Normalize(&direction, &direction);
    at = eye + direction;
    if (FAILED(graphics->SetCamera(&eye, &at, &up)) || FAILED(graphics->SetLightning(true, 0xFF505050)) ||
        FAILED(graphics->SetStencilShadow(stencil))) {
      return;
    }
    // The park names its texture under "./data/", as the sample finds it.
    const std::string data = DataDir();
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir((data + "/..").c_str()) != 0) return;
    const std::string folder = "./" + data.substr(data.rfind('/') + 1);
    graphics->AddRef();  // the reference the factory hands to the scene
    bool loaded = SUCCEEDED(CreateModelScene("3ds", (folder + "/park.3ds").c_str(), graphics, &scene));
    graphics->AddRef();  // and to the font
    loaded =
        SUCCEEDED(CreateFont("font", (folder + "/lucida_console_512.tga").c_str(), graphics, &fontObject)) && loaded;
    if (chdir(previous) != 0 || !loaded) return;
    if (FAILED(graphics->AddGeometry(static_cast<IGeometry*>(static_cast<IModel*>(scene)))) ||
        FAILED(graphics->AddGeometry(static_cast<IGeometry*>(static_cast<IFont*>(fontObject))))) {
      return;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    static_cast<IModel*>(scene)->SetMatrix(identity);
    light = SampleLight();
    const float angle = 0.7f;
    light.Position = {150.0f * std::sin(angle), 150.0f, 150.0f * std::cos(angle)};
    ready = true;
  }

  ~DemoScene() {
    if (fontObject) fontObject->Release();
    if (scene) scene->Release();
    if (graphics) graphics->Release();
    if (window) DestroyWindow(window);
  }

  bool Ready() const { return ready; }
  IDirect3DDevice9* Device() { return graphics->GetDevice(); }

  // One iteration of the sample's main loop, without its input.
  bool Frame() {
    IFont* font = static_cast<IFont*>(fontObject);
    font->UpdateAndRender(String("Press 'F1' for the help"), 0xFFFFFFFF, 0, 16u, 5u, 25u, 1.0f, 0.0f);
    font->UpdateAndRender(banner, 0xFFFFFF00, 0, 15u, 5u, 300u, 1.0f, 0.0f);
    font->UpdateAndRender("x", 0x55FFFF00, 0x77FFDDFF, 0.1f, 0.45f, 0.45f, 1.0f, 0.0f);
    font->UpdateAndRender(String("FPS=60.0"), 0xFFFFFF00, 0x77000000, 20u, 0u, 0u, 1.0f, 0.0f);
    if (FAILED(graphics->SetLight(0, true, &light))) return false;
    const D3DXVECTOR3 position(light.Position.x, light.Position.y, light.Position.z);
    font->UpdateAndRender("O", 0xFFFFFFFF, 0, 20.0f, position, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0));
    Device()->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    return graphics->UpdateAndRender(0.016f) == S_OK;
  }

 private:
  FakeCore core;
  HWND window = nullptr;
  IGraphics* graphics = nullptr;
  IObject* scene = nullptr;
  IObject* fontObject = nullptr;
  D3DLIGHT9 light{};
  String banner{"\n\n\n\n\n\n\n\n\nTessaront: stencil shadows"};
  bool ready = false;
};

void BM_ParkFrame(benchmark::State& state) {
  QuietConsole quiet;
  d3d9test::ForceOffscreenBackBuffer(state.range(1) != 0);
  DemoScene demo(state.range(0) != 0);
  d3d9test::ForceOffscreenBackBuffer(false);
  if (!demo.Ready()) {
    state.SkipWithError("the demo's scene could not be made");
    return;
  }
  // The first frames build the driver's shaders and fill its caches.
  for (int warm = 0; warm < 5; ++warm) demo.Frame();
  d3d9test::ReadPixel(demo.Device(), 0, 0);
  const uint64_t calls = d3d9test::GetGlCallCount(demo.Device());
  const uint64_t allocations = HeapAllocationCount();
  const uint64_t news = OperatorNewCount();
  const double cpu = ProcessCpuSeconds();
  bool ok = true;
  for (auto _ : state) ok = demo.Frame() && ok;
  const double frames = static_cast<double>(state.iterations());
  state.counters["gl_calls"] = static_cast<double>(d3d9test::GetGlCallCount(demo.Device()) - calls) / frames;
  state.counters["allocs"] = static_cast<double>(HeapAllocationCount() - allocations) / frames;
  state.counters["news"] = static_cast<double>(OperatorNewCount() - news) / frames;
  // The rasteriser may still be busy with the last frames.
  d3d9test::ReadPixel(demo.Device(), 0, 0);
  state.counters["cpu_ms"] = 1000.0 * (ProcessCpuSeconds() - cpu) / frames;
  if (!ok) state.SkipWithError("a frame failed");
}

BENCHMARK(BM_ParkFrame)
    ->ArgNames({"stencil", "offscreen"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
