// Reading a model file back, in each form: one geometry object whose mesh has 10^3 to 10^6 faces
// (vertices, faces, texture channel 1, normals), read whole by ZR_ModelFile.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/model_file.h"
#include "records/geoobject.h"
#include "win32/host_hooks.h"

namespace {

// Writes a model file of one mesh with the given number of faces in the given form; returns its
// path. The numbers differ from line to line, as a real mesh's do.
std::string WriteModel(int64_t faces, int mode) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("bench_reader_" + std::to_string(faces) + (mode == Text ? "_txt" : "") + ".zrf"))
                               .string();
  auto* geo = new ZR_GeoObject;
  geo->SetName("Grid");
  geo->nodeTM.SetName("Grid");
  ZR_Mesh& m = geo->mesh;
  m.vertexCount = int32_t(faces + 2);
  m.faceCount = int32_t(faces);
  m.vertices.resize(size_t(m.vertexCount) * 3);
  for (size_t i = 0; i < m.vertices.size(); ++i) m.vertices[i] = float(int64_t(i % 20011) - 10000) * 0.0173f;
  m.faces.resize(size_t(faces) * 4);
  for (int64_t f = 0; f < faces; ++f) {
    m.faces[size_t(f) * 4 + 0] = int32_t(f);
    m.faces[size_t(f) * 4 + 1] = int32_t(f + 1);
    m.faces[size_t(f) * 4 + 2] = int32_t(f + 2);
    m.faces[size_t(f) * 4 + 3] = int32_t(f % 4);
  }
  m.texVertexCount = m.vertexCount;
  m.texVertices = m.vertices;
  m.texFaces.assign(size_t(faces) * 3, 0);
  m.normals.resize(size_t(faces) * 12);
  for (size_t i = 0; i < m.normals.size(); ++i) m.normals[i] = float(int64_t(i % 2003) - 1001) * 0.000999f;

  ZR_ObjectList objects;
  objects.Append(geo);
  ZR_Scene scene;
  ZR_Stream out;
  if (out.Open(path.c_str(), mode)) {
    out.WriteHeader(nullptr, 1);
    scene.Write(&out);
    objects.Write(&out);
    out.Close();
  }
  return path;
}

void ReadModel(benchmark::State& state, int mode) {
  win32::SetMessageSink([](HWND, const char*, const char*, UINT) { return IDOK; });
  const int64_t faces = state.range(0);
  const std::string path = WriteModel(faces, mode);
  const auto bytes = int64_t(std::filesystem::file_size(path));
  for (auto _ : state) {
    ZR_ModelFile model;
    if (!model.Read(path)) state.SkipWithError(model.error.c_str());
    benchmark::DoNotOptimize(model.objects.head);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["faces"] = double(faces);
  state.counters["file_MB"] = double(bytes) / 1e6;
  state.counters["per_face"] =
      benchmark::Counter(double(faces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  std::filesystem::remove(path);
}

void BM_ReadModel(benchmark::State& state) { ReadModel(state, Binary); }
// The text form: its lines read, then written again and compared with the file.
void BM_ReadModelText(benchmark::State& state) { ReadModel(state, Text); }

}  // namespace

BENCHMARK(BM_ReadModel)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModelText)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
