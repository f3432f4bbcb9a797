// The model stream's text and binary output: the cost per line of a big mesh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "format/io.h"
#include "format/stream.h"

namespace {

std::string TempName(const char* leaf) { return std::string(P_tmpdir) + "/tarvold-bench-" + leaf; }

// One vertex line of a mesh at level 3, as the text form writes it.
void TextVertexLines(benchmark::State& state) {
  const std::string path = TempName("text.zrf");
  ZR_Stream stream;
  stream.Open(path.c_str(), Text);
  for (int i = 0; i < 3; ++i) stream.IncIndent();
  int i = 0;
  for (auto _ : state) {
    stream.Printf("%s%s\t%d\t%f\t%f\t%f\n", stream.Indent(), "*MESH_VERTEX", i, i * 0.5f, i * 0.25f, -i * 1.0f);
    ++i;
  }
  stream.Close();
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextVertexLines);

// The same vertex as three float32 values in the binary form.
void BinaryVertexValues(benchmark::State& state) {
  const std::string path = TempName("binary.zrf");
  ZR_Stream stream;
  stream.Open(path.c_str(), Binary);
  float i = 0;
  for (auto _ : state) {
    WriteFloat(&stream, i * 0.5f);
    WriteFloat(&stream, i * 0.25f);
    WriteFloat(&stream, -i);
    i += 1;
  }
  stream.Close();
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BinaryVertexValues);

// A whole vertex array in one write.
void BinaryVertexArray(benchmark::State& state) {
  const std::string path = TempName("array.zrf");
  std::vector<float> vertices(size_t(state.range(0)) * 3, 1.5f);
  ZR_Stream stream;
  stream.Open(path.c_str(), Binary);
  for (auto _ : state) stream.WriteRaw(vertices.data(), sizeof(float), vertices.size());
  stream.Close();
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(vertices.size() * sizeof(float)));
}
BENCHMARK(BinaryVertexArray)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
