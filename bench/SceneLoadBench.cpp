// Scene loading: the park and a generated scene near the 65535-vertex limit,
// loaded by the engine (reader, sorting, smooth normals, buffers and
// connectivity) and by the Open Asset Import Library with smooth normals.
// The counter "assimp_over_engine" is how many times longer the library
// takes for the same file.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/IGraphics.h"
#include "models/ModelFactory.h"
#include "platform/window/Win32Window.h"
#include "support/FakeCore.h"
#include "support/OffscreenGraphics.h"
#include "support/Writer3ds.h"

namespace {

// One graphics manager with a device on an offscreen window, for the whole program.
IGraphics* Graphics() {
  static IGraphics* graphics = [] {
    static FakeCore core;  // kept for the whole program
    HWND window = OpenOffscreenWindow("SceneLoadBench", "bench", WS_POPUP);
    IGraphics* manager = CreateGraphicsObject();
    core.AddRef();
    if (manager == nullptr || FAILED(manager->Init(&core, window)) ||
        FAILED(manager->SetScreenMode(&kSampleScreenMode))) {
      return static_cast<IGraphics*>(nullptr);
    }
    return manager;
  }();
  return graphics;
}

std::string DataDir() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return dir ? dir : TS_BUILD_DIR "/data";
}
std::string DataParent() { return DataDir() + "/.."; }
std::string ParkFile() { return DataDir() + "/park.3ds"; }

// Four meshes of 128 x 127 vertices, 65024 in all, two triangles per cell.
std::string LargeSceneFile() {
  static const std::string path = [] {
    using namespace fixture3ds;
    std::vector<Chunk> content{Material("Grid", {Color24(0xA020, 200, 180, 40)})};
    for (int m = 0; m < 4; ++m) {
      std::vector<Point> points;
      std::vector<Face> faces;
      const int columns = 128, rows = 127;
      for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x)
          points.push_back({float(x), 0.1f * float((x * 7 + z * 3) % 11), float(z + m * rows)});
      std::vector<uint16_t> all;
      for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < columns; ++x) {
          const auto at = [&](int i, int k) { return uint16_t(k * columns + i); };
          faces.push_back({at(x, z), at(x, z + 1), at(x + 1, z)});
          faces.push_back({at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
        }
      }
      for (size_t f = 0; f < faces.size(); ++f) all.push_back(uint16_t(f));
      content.push_back(Mesh("Grid" + std::to_string(m), points, faces, {Group("Grid", all)}));
    }
    const std::string file =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/tessaront_bench_large.3ds";
    WriteFile(file, Serialize(Scene(content)));
    return file;
  }();
  return path;
}

// The library's C entry points, found at run time so that the engine's build
// does not depend on it.
struct Assimp {
  using Import = const void* (*)(const char*, unsigned);
  using Release = void (*)(const void*);
  Import import = nullptr;
  Release release = nullptr;
};

const Assimp& Library() {
  static const Assimp library = [] {
    Assimp found;
    void* handle = dlopen("libassimp.so.5", RTLD_NOW);
    if (handle == nullptr) return found;
    found.import = reinterpret_cast<Assimp::Import>(dlsym(handle, "aiImportFile"));
    found.release = reinterpret_cast<Assimp::Release>(dlsym(handle, "aiReleaseImport"));
    return found;
  }();
  return library;
}

// aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices
constexpr unsigned kAssimpSmoothNormals = 0x8 | 0x40 | 0x2;

double SecondsOf(bool (*load)(const std::string&), const std::string& file, bool* loaded) {
  const auto start = std::chrono::steady_clock::now();
  *loaded = load(file) && *loaded;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool LoadWithEngine(const std::string& file) {
  IGraphics* graphics = Graphics();
  IObject* scene = nullptr;
  graphics->AddRef();
  if (FAILED(CreateModelScene("3ds", file.c_str(), graphics, &scene))) {
    graphics->Release();
    return false;
  }
  scene->Release();
  return true;
}

bool LoadWithAssimp(const std::string& file) {
  const void* scene = Library().import(file.c_str(), kAssimpSmoothNormals);
  if (scene) Library().release(scene);
  return scene != nullptr;
}

void SceneLoad(benchmark::State& state, const std::string& file) {
  if (Graphics() == nullptr) {
    state.SkipWithError("no graphics device");
    return;
  }
  // The loader's log entries would drown the report.
  std::fflush(stdout);
  const int console = dup(1);
  const int nothing = open("/dev/null", O_WRONLY);
  if (nothing >= 0) dup2(nothing, 1);
  // Textures are found under "./data/", as in the sample.
  char previous[4096];
  const bool moved = getcwd(previous, sizeof previous) && chdir(DataParent().c_str()) == 0;
  bool engineLoaded = true, assimpLoaded = true;
  double engine = 0;
  for (auto _ : state) engine += SecondsOf(LoadWithEngine, file, &engineLoaded);
  engine /= static_cast<double>(state.iterations());
  if (Library().import && Library().release) {
    double assimp = 1e30;
    for (int run = 0; run < 5; ++run) assimp = std::min(assimp, SecondsOf(LoadWithAssimp, file, &assimpLoaded));
    state.counters["assimp_over_engine"] = assimp / engine;
  }
  if (moved && chdir(previous) != 0) engineLoaded = false;
  std::fflush(stdout);
  if (console >= 0) dup2(console, 1);
  if (console >= 0) close(console);
  if (nothing >= 0) close(nothing);
  if (!engineLoaded || !assimpLoaded) state.SkipWithError(engineLoaded ? "assimp failed" : "the engine failed");
}

void BM_LoadPark(benchmark::State& state) { SceneLoad(state, ParkFile()); }
void BM_LoadLargeScene(benchmark::State& state) { SceneLoad(state, LargeSceneFile()); }

BENCHMARK(BM_LoadPark)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeScene)->Unit(benchmark::kMillisecond);

}  // namespace
