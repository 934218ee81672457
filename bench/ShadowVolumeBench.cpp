// Shadow-volume costs: the connectivity search done once per index buffer,
// and the per-frame facing, silhouette and quad writes for one light.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "graphics/ShadowVolume.h"

namespace {

// A closed torus of rings x sides vertices, two triangles per cell.
struct Torus {
  std::vector<D3DXVECTOR3> positions;
  std::vector<uint16_t> indices;

  explicit Torus(unsigned triangles) {
    unsigned sides = 50, rings = triangles / (2 * sides);
    for (unsigned r = 0; r < rings; ++r) {
      for (unsigned s = 0; s < sides; ++s) {
        float u = 6.2831853f * r / rings, v = 6.2831853f * s / sides;
        float radius = 100.0f + 30.0f * std::cos(v);
        positions.push_back({radius * std::cos(u), 30.0f * std::sin(v), radius * std::sin(u)});
      }
    }
    auto at = [&](unsigned r, unsigned s) { return uint16_t((r % rings) * sides + (s % sides)); };
    for (unsigned r = 0; r < rings; ++r) {
      for (unsigned s = 0; s < sides; ++s) {
        uint16_t a = at(r, s), b = at(r + 1, s), c = at(r, s + 1), d = at(r + 1, s + 1);
        indices.insert(indices.end(), {a, b, c, c, b, d});
      }
    }
  }
  unsigned TriangleCount() const { return unsigned(indices.size() / 3); }
};

// The literal search the linear one replaces, as the yardstick.
void QuadraticNeighbours(const uint16_t* indices, unsigned count, TriangleInfo* triangles) {
  for (unsigned t = 0; t < count; ++t)
    for (TriangleEdge& e : triangles[t].edges) e.neighbourTriangle = -1;
  for (unsigned t = 0; t < count; ++t) {
    for (unsigned k = 0; k < 3; ++k) {
      if (triangles[t].edges[k].neighbourTriangle != -1) continue;
      uint16_t a = indices[t * 3 + k], b = indices[t * 3 + (k + 1) % 3];
      for (unsigned j = 0, found = 0; j < count && !found; ++j) {
        if (j == t) continue;
        for (unsigned m = 0; m < 3 && !found; ++m) {
          uint16_t p = indices[j * 3 + m], q = indices[j * 3 + (m + 1) % 3];
          if (!((p == a && q == b) || (p == b && q == a))) continue;
          triangles[j].edges[m] = {0, int32_t(t), int32_t(k)};
          triangles[t].edges[k] = {0, int32_t(j), int32_t(m)};
          found = 1;
        }
      }
    }
  }
}

// The linear search for 1k to 100k triangles (goal: 20k under 10 ms); up to
// 5k also the quadratic one, once, reported as how many times slower it is.
void BM_Connectivity(benchmark::State& state) {
  Torus mesh(unsigned(state.range(0)));
  std::vector<TriangleInfo> triangles(mesh.TriangleCount());
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    FindTriangleNeighbours(mesh.indices.data(), unsigned(mesh.indices.size()), triangles.data());
    benchmark::DoNotOptimize(triangles.data());
  }
  const double linear =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
  state.counters["triangles"] = mesh.TriangleCount();
  if (mesh.TriangleCount() <= 5000) {
    start = std::chrono::steady_clock::now();
    QuadraticNeighbours(mesh.indices.data(), mesh.TriangleCount(), triangles.data());
    benchmark::DoNotOptimize(triangles.data());
    const double quadratic = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["quadratic_over_linear"] = quadratic / linear;
  }
}
BENCHMARK(BM_Connectivity)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VolumeBuild(benchmark::State& state) {
  Torus mesh(20000);
  std::vector<TriangleInfo> triangles(mesh.TriangleCount());
  FindTriangleNeighbours(mesh.indices.data(), unsigned(mesh.indices.size()), triangles.data());
  std::vector<D3DVECTOR> volume(mesh.positions.size() * 6);
  D3DVECTOR light = {150.0f, 150.0f, 0.0f};
  ShadowVolumeBuild result;
  double fastest = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    BuildShadowVolume(mesh.positions.data(), unsigned(mesh.positions.size()), mesh.indices.data(),
                      unsigned(mesh.indices.size()), triangles.data(), light, volume.data(), unsigned(volume.size()),
                      &result);
    benchmark::DoNotOptimize(volume.data());
    fastest =
        std::min(fastest, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  // Time per triangle for this one light (the goal is under 10 ns): on
  // average, and in the fastest build, the one least disturbed by other work
  // on a shared machine.
  state.counters["ns_per_triangle"] = benchmark::Counter(double(state.iterations()) * mesh.TriangleCount() / 1e9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["fastest_ns_per_triangle"] = fastest / mesh.TriangleCount();
  state.counters["quads"] = result.vertexCount / 6;
}
BENCHMARK(BM_VolumeBuild);

}  // namespace
