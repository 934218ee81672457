// Per-frame cost of a skeletal model: sampling one animation on every bone,
// the hierarchy and skinning positions and normals, side by side with the
// Cal3D library doing the same (CalModel::update and the renderer's vertices
// and normals) on the same files. The engine's runs report their time as a
// ratio to the library's: the plain per-frame functions, and ModelSkel::Update
// itself on an offscreen device (with the vertex buffer's lock and upload).
#include <benchmark/benchmark.h>
#include <cal3d/cal3d.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/IGraphics.h"
#include "models/Cal3DScratch.h"
#include "models/ModelFactory.h"
#include "models/ModelSkel.h"
#include "models/ModelSkelMeta.h"
#include "models/SkelAnimation.h"
#include "platform/window/Win32Window.h"
#include "support/Cal3DWriter.h"
#include "support/FakeCore.h"
#include "support/OffscreenGraphics.h"
#include "support/TempDir.h"

namespace {

// Time step of one frame at 60 frames per second, in seconds.
constexpr float kFrame = 1.0f / 60.0f;

struct Size {
  uint32_t bones;
  uint32_t vertices;
};
// The benchmarks' argument is an index into this table: 0 picks 64 bones and 10000 vertices, 1
// picks 128 bones and 50000 vertices.
constexpr Size kSizes[] = {{64, 10000}, {128, 50000}};

// One random model on disk, loaded by the engine and by the library.
class Fixture {
 public:
  // Writes the model to disk first and then has both loaders read those same files, so the two
  // sides work on equal data. The per-frame buffers are sized here, which keeps their allocation
  // out of the timed frames.
  explicit Fixture(const Size& size) {
    const cal3d::RandomModel model = cal3d::MakeRandomModel(3, size.bones, size.vertices, 4, 30);
    const std::string description = cal3d::SaveRandomModel(files.Path(), model);
    LogScope scope(nullptr, "SkinningBench");
    Cal3DScratch scratch;
    FILE* stream = std::fopen(description.c_str(), "rb");
    meta->ReadDescription(scope, stream, &scratch);
    std::fclose(stream);
    // The scratch filled by ReadDescription is the input here, so it must live until this call is
    // done; the counts that size the arrays below are read afterwards.
    meta->PackArrays(scope, &scratch);
    states.resize(meta->boneCount);
    vertices.resize(meta->vertexCount);
    positions.resize(meta->vertexCount);

    const std::string base = files.Path() + "/random";
    core.loadCoreSkeleton(base + ".csf");
    animation = core.loadCoreAnimation(base + ".caf");
    mesh = core.loadCoreMesh(base + ".cmf");
    // The library's model needs its mesh attached and its animation blended in at full weight with
    // no fade-in before the first update, or it would have nothing to skin or no motion to sample.
    library = std::make_unique<CalModel>(&core);
    library->attachMesh(mesh);
    library->getMixer()->blendCycle(animation, 1.0f, 0.0f);
    // Six floats per vertex, three for the position and three for the normal: 10000 vertices need
    // 60000 floats.
    libraryVertices.resize(static_cast<size_t>(size.vertices) * 6);
  }
  // The metadata is reference counted, so it is released rather than deleted.
  ~Fixture() { meta->Release(); }

  // What ModelSkel::Update does per frame besides its list work and the lock.
  void EngineFrame(float time) {
    // Clears the previous frame's bone states, so that each frame starts from zero. The bones'
    // animation is then sampled into them, the hierarchy is applied, and only then can the
    // vertices be skinned from the result.
    std::memset(states.data(), 0, sizeof(BoneState) * states.size());
    BlendAnimation(meta->animations[0], time, 1.0f, states.data(), meta->boneCount);
    CalculateBoneStates(meta->bones.get(), meta->boneWalkOrder.get(), meta->boneCount, states.data());
    // The box starts inside out, with the minimum far above the maximum, so that ordinary vertex
    // positions replace both bounds.
    D3DXVECTOR3 boxMin{1e38f, 1e38f, 1e38f};
    D3DXVECTOR3 boxMax{-1e38f, -1e38f, -1e38f};
    SkinVertices(meta->vertices.get(), meta->vertexCount, meta->influences.get(), states.data(), vertices.data(),
                 positions.data(), &boxMin, &boxMax);
    benchmark::DoNotOptimize(vertices.data());
  }

  void LibraryFrame() {
    // Advances the library's own clock by one step, whereas EngineFrame is given an absolute time.
    library->update(kFrame);
    CalRenderer* renderer = library->getRenderer();
    // Cal3D hands out vertices only between beginRendering and endRendering, and for the submesh
    // selected in between.
    renderer->beginRendering();
    renderer->selectMeshSubmesh(0, 0);
    renderer->getVerticesAndNormals(libraryVertices.data());
    renderer->endRendering();
    benchmark::DoNotOptimize(libraryVertices.data());
  }

  // Average wall time of one call, over the given number of calls. The callable receives the
  // frame's index, and frames must be above zero because it divides the total.
  template <typename Frame>
  static double SecondsPerFrame(Frame frame, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  }

 private:
  TempDir files;
  ModelSkelMeta* meta = new ModelSkelMeta();
  std::vector<BoneState> states;
  std::vector<ModelVertex> vertices;
  std::vector<D3DXVECTOR3> positions;
  // Declared before library on purpose of lifetime: members are destroyed in reverse order, so the
  // CalModel goes before the core model it was built on.
  CalCoreModel core{"bench"};
  int animation = -1;
  int mesh = -1;
  std::unique_ptr<CalModel> library;
  std::vector<float> libraryVertices;
};

// Wraps every 120 frames, keeping the sampled time below two seconds: frame 125 becomes 5, which
// gives about 0.083 s.
float TimeOf(int64_t frame) { return static_cast<float>(frame % 120) * kFrame; }

// Times the engine's plain functions by hand as well as through the benchmark loop, because the
// ratio needs the engine's seconds as a number.
void BM_SkinningEngine(benchmark::State& state) {
  Fixture fixture(kSizes[state.range(0)]);
  int64_t frame = 0;
  double engineSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fixture.EngineFrame(TimeOf(frame++));
    engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Runs after the loop, so the library's 60 frames do not count towards the reported time.
  const double librarySeconds = Fixture::SecondsPerFrame([&](int) { fixture.LibraryFrame(); }, 60);
  // Engine time per frame over library time per frame: 2 ms against 4 ms gives 0.5, so a value
  // below 1 means the engine is faster.
  state.counters["vs_cal3d"] = engineSeconds / static_cast<double>(frame) / librarySeconds;
  state.SetLabel(std::to_string(kSizes[state.range(0)].bones) + " bones, " +
                 std::to_string(kSizes[state.range(0)].vertices) + " vertices x 4 influences");
}
BENCHMARK(BM_SkinningEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reports the library's absolute time for the same sizes, without a ratio.
void BM_SkinningCal3DLibrary(benchmark::State& state) {
  Fixture fixture(kSizes[state.range(0)]);
  for (auto _ : state) fixture.LibraryFrame();
  state.SetLabel(std::to_string(kSizes[state.range(0)].bones) + " bones, " +
                 std::to_string(kSizes[state.range(0)].vertices) + " vertices x 4 influences");
}
BENCHMARK(BM_SkinningCal3DLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A skeletal model made by CreateModelSkel on an offscreen device.
class DeviceFixture {
 public:
  // Each failure returns early and leaves skeletal null, which is what the benchmark tests before
  // it calls Frame.
  explicit DeviceFixture(const Size& size) {
    window = OpenOffscreenWindow("SkinningBench", "SkinningBench", WS_OVERLAPPED);
    graphics = CreateGraphicsObject();
    core.AddRef();
    if (graphics == nullptr || FAILED(graphics->Init(&core, window)) ||
        FAILED(graphics->SetScreenMode(&kSampleScreenMode)))
      return;
    const cal3d::RandomModel model = cal3d::MakeRandomModel(3, size.bones, size.vertices, 4, 30);
    const std::string description = cal3d::SaveRandomModel(files.Path(), model);
    IObject* object = nullptr;
    // This reference is meant for the model being created. If the factory fails, it is given back
    // here, so the destructor's single Release still balances.
    graphics->AddRef();
    if (FAILED(CreateModelSkel("cal3d", description.c_str(), graphics, &object))) {
      graphics->Release();
      return;
    }
    skeletal = static_cast<ModelSkel*>(object);
    graphics->AddGeometry(skeletal);  // as the core's factory does
  }
  // The model goes before the graphics manager it was created with, and the window goes last
  // because the device was set up on it.
  ~DeviceFixture() {
    if (skeletal) skeletal->Release();
    if (graphics) graphics->Release();
    if (window) DestroyWindow(window);
  }

  // One frame of the model: its animation kept looping by a request.
  bool Frame() {
    // Needs a non-null skeletal. An inactive animation is requested twice in this call, first to
    // start it and then by the request made on every frame.
    if (!skeletal->IsAnimationActive(0)) skeletal->AddAnimation(0, 1);
    skeletal->AddAnimation(0, 1);
    return SUCCEEDED(skeletal->Update(kFrame));
  }

  ModelSkel* skeletal = nullptr;

 private:
  TempDir files;
  HWND window = nullptr;
  FakeCore core;
  IGraphics* graphics = nullptr;
};

void BM_ModelSkelUpdate(benchmark::State& state) {
  DeviceFixture device(kSizes[state.range(0)]);
  // Checked before the loop, since Frame uses the pointer without a test.
  if (device.skeletal == nullptr) {
    state.SkipWithError("no device or no model");
    return;
  }
  int64_t frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // SkipWithError only marks the run as failed, so the break is needed to leave the loop. The
    // failed frame adds neither time nor count.
    if (!device.Frame()) {
      state.SkipWithError("Update failed");
      break;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  // Built after the timed loop with the same generator arguments as the device's model, so the
  // library's side is measured on a like model without loading in the timing.
  Fixture peer(kSizes[state.range(0)]);
  const double librarySeconds = Fixture::SecondsPerFrame([&](int) { peer.LibraryFrame(); }, 60);
  // If the very first Update fails, frames is still zero and the ratio is left out instead of
  // dividing by it.
  if (frames > 0) state.counters["vs_cal3d"] = seconds / static_cast<double>(frames) / librarySeconds;
  state.SetLabel(std::to_string(kSizes[state.range(0)].bones) + " bones, " +
                 std::to_string(kSizes[state.range(0)].vertices) + " vertices x 4 influences");
}
BENCHMARK(BM_ModelSkelUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
