// tarvold render's drawing: a model of one lit mesh of about 10^6 faces (a wavy grid
// of 708 x 709 vertices, its normals and texture coordinates) drawn at 1024 x 768 in the iso
// view, and encoded as PNG. The model is built in memory; reading it is bench_reader's subject.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "math/trig.h"
#include "model/model_file.h"
#include "records/geoobject.h"
#include "render/image.h"
#include "render/model_scene.h"
#include "render/render.h"

namespace {

constexpr int kSide = 708;  // 708 x 709 vertices: 2 x 707 x 708 = 1,001,112 faces

// A grid of side x (side + 1) vertices over 100 x 100 units, its height a wave.
void Grid(ZR_ModelFile& model, int side) {
  auto* geo = new ZR_GeoObject;
  geo->SetName("Grid");
  geo->nodeTM.SetName("Grid");
  for (int i = 0; i < 3; ++i) geo->nodeTM.tm[i][i] = 1;
  ZR_Mesh& m = geo->mesh;
  const int rows = side + 1;
  m.vertexCount = side * rows;
  m.faceCount = 2 * (side - 1) * (rows - 1);
  m.vertices.resize(size_t(m.vertexCount) * 3);
  m.texVertexCount = m.vertexCount;
  m.texVertices.resize(size_t(m.vertexCount) * 3);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < side; ++x) {
      const size_t v = size_t(y) * size_t(side) + size_t(x);
      const float fx = float(x) / float(side - 1), fy = float(y) / float(rows - 1);
      m.vertices[v * 3] = fx * 100;
      m.vertices[v * 3 + 1] = fy * 100;
      m.vertices[v * 3 + 2] = 4 * float(tmath::Sin(double(fx) * 12)) * float(tmath::Cos(double(fy) * 9));
      m.texVertices[v * 3] = fx * 4;
      m.texVertices[v * 3 + 1] = fy * 4;
    }
  m.faces.reserve(size_t(m.faceCount) * 4);
  for (int y = 0; y + 1 < rows; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      for (int32_t i : {a, b, d, 0, a, d, c, 0}) m.faces.push_back(i);
    }
  m.texFaces.reserve(size_t(m.faceCount) * 3);
  for (size_t f = 0; f < size_t(m.faceCount); ++f)
    for (int k = 0; k < 3; ++k) m.texFaces.push_back(m.faces[f * 4 + size_t(k)]);
  m.normals.assign(size_t(m.faceCount) * 12, 0);
  for (size_t f = 0; f < size_t(m.faceCount); ++f)
    for (int k = 0; k < 4; ++k) m.normals[f * 12 + size_t(k) * 3 + 2] = 1;
  m.materialRef = 0;
  model.objects.Append(geo);
  auto* material = new ZR_Material;
  material->diffuse = 0x3080c0;
  model.materials.Append(material);
}

void BM_Render(benchmark::State& state) {
  ZR_ModelFile model;
  Grid(model, kSide);
  const render::ModelScene scene = render::GatherScene(model, {});
  render::RenderOptions options;
  options.width = 1024;
  options.height = 768;
  for (auto _ : state) {
    const render::Image image = render::Render(scene, options);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["faces"] =
      double(model.objects.head ? static_cast<ZR_GeoObject*>(model.objects.head)->mesh.faceCount : 0);
}
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_RenderAndEncode(benchmark::State& state) {
  ZR_ModelFile model;
  Grid(model, kSide);
  render::RenderOptions options;
  options.width = 1024;
  options.height = 768;
  for (auto _ : state) {
    const render::ModelScene scene = render::GatherScene(model, {});
    const std::vector<uint8_t> png = render::EncodePng(render::Render(scene, options));
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_RenderAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
