// Mesh records of 10^3 to 10^6 faces: building one from a node, and writing it in each form.
// Reports ns per face and the output rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "format/settings.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "records/mesh.h"

namespace {

// A square grid of about `faces` triangles in smoothing group 1 with texture channel 1 matching
// the positions: the shape of an ordinary terrain or body mesh.
struct GridScene {
  explicit GridScene(int faces) {
    const int side = std::max(1, int(std::sqrt(faces / 2.0)));
    Mesh& m = object.mesh;
    m.setNumVerts((side + 1) * (side + 1));
    m.setMapSupport(1);
    MeshMap& uv = m.Map(1);
    uv.tv.resize(m.verts.size());
    for (int y = 0; y <= side; ++y)
      for (int x = 0; x <= side; ++x) {
        const int i = y * (side + 1) + x;
        m.verts[i] = Point3(x * 1.5f, y * 1.5f, float((x * 7 + y * 3) % 11) * 0.25f);
        uv.tv[i] = Point3(float(x) / side, float(y) / side, 0.0f);
      }
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const DWORD a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
        const DWORD corners[2][3] = {{a, b, d}, {a, d, c}};
        for (const auto& t : corners) {
          Face f;
          f.setVerts(t[0], t[1], t[2]);
          f.setSmGroup(1);
          f.setMatID(MtlID((x + y) % 4));
          m.faces.push_back(f);
          uv.tf.emplace_back(t[0], t[1], t[2]);
        }
      }
    root.isRoot = true;
    root.name = "Scene Root";
    node.name = "Grid01";
    node.object = &object;
    node.transform.matrix = host::ComposeTransform(Point3(10, 20, 30), Quat(), Point3(1, 1, 1));
    root.AddChild(&node);
  }
  host::Node root;
  host::Node node;
  host::MeshObject object;
};


// faces, time per face ("per_face", in ns with the time unit's prefix) and the output's size and
// rate (bytes_per_second).
void SetCounters(benchmark::State& state, int faces, int64_t bytesPerIteration) {
  state.counters["faces"] = faces;
  state.counters["per_face"] =
      benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (bytesPerIteration > 0) {
    state.SetBytesProcessed(bytesPerIteration * int64_t(state.iterations()));
    state.counters["output_MB"] = double(bytesPerIteration) / 1e6;
  }
}

void BM_MeshBuild(benchmark::State& state) {
  GridScene scene(int(state.range(0)));
  int faces = 0;
  for (auto _ : state) {
    ZR_Mesh mesh(&scene.node, nullptr, 0);
    faces = mesh.faceCount;
    benchmark::DoNotOptimize(mesh.normals.data());
  }
  SetCounters(state, faces, 0);
}

// Every iteration writes the mesh to the null device, so that neither creating files nor the
// disk is measured: the formatting and the buffered writes are.
void BM_MeshWrite(benchmark::State& state, int mode) {
  GridScene scene(int(state.range(0)));
  ZR_Mesh mesh(&scene.node, nullptr, 0);
  ZR_Stream stream;
  if (!stream.Open("/dev/null", mode)) {
    state.SkipWithError("cannot open the null device");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    const int64_t before = stream.Offset();
    if (!mesh.Write(&stream)) {
      state.SkipWithError("cannot write the mesh");
      break;
    }
    bytes = stream.Offset() - before;
  }
  stream.Close();
  SetCounters(state, mesh.faceCount, bytes);
}

void BM_MeshWriteBinary(benchmark::State& state) { BM_MeshWrite(state, Binary); }
void BM_MeshWriteText(benchmark::State& state) { BM_MeshWrite(state, Text); }

}  // namespace

BENCHMARK(BM_MeshBuild)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
// Writing is timed on the wall clock: the file system's share belongs to it.
BENCHMARK(BM_MeshWriteBinary)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshWriteText)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
