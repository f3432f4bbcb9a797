// Mesh records of 10^3 to 10^6 faces: building one from a node, and writing it in each form.
// Reports ns per face and the output rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "format/numbers.h"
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

// The same lines as BM_MeshWriteText, each formatted by the C library's snprintf and written by
// fwrite (CR LF in the format): the C library's way of writing them, for the ratio. The bytes are
// checked against the record's own before the timing.
int64_t WriteLinesWithSnprintf(const ZR_Mesh& m, std::FILE* f) {
  char line[512];
  int64_t bytes = 0;
  auto put = [&](int n) {
    bytes += n;
    return std::fwrite(line, 1, size_t(n), f) == size_t(n);
  };
#define LINE(...) put(std::snprintf(line, sizeof line, __VA_ARGS__))
  bool ok = LINE("*MESH\r\n{\r\n\t*TIMEVALUE\t%d\r\n\t*MESH_NUMVERTEX\t%d\r\n\t*MESH_NUMFACES\t%d\r\n", m.timeValue,
                 m.vertexCount, m.faceCount) &&
            LINE("\t*MESH_VERTEX_LIST\r\n\t{\r\n");
  for (int i = 0; ok && i < m.vertexCount; ++i)
    ok = LINE("\t\t*MESH_VERTEX\t%d\t%f\t%f\t%f\r\n", i, m.vertices[3 * i], m.vertices[3 * i + 1],
              m.vertices[3 * i + 2]);
  ok = ok && LINE("\t}\r\n\t*MESH_FACE_LIST\r\n\t{\r\n");
  for (int i = 0; ok && i < m.faceCount; ++i) {
    const int32_t* c = &m.faces[size_t(i) * 4];
    ok = LINE("\t\t*MESH_FACE\t%4d\tA: %4d\tB: %4d\tC: %4d\t*MESH_MTLID %d\r\n", i, c[0], c[1], c[2], c[3]);
  }
  ok = ok && LINE("\t}\r\n\t*MESH_NUMTVERTEX\t%d\r\n\t*MESH_TVERTLIST\r\n\t{\r\n", m.texVertexCount);
  for (int i = 0; ok && i < m.texVertexCount; ++i)
    ok = LINE("\t\t*MESH_TVERT\t%d\t%f\t%f\t%f\r\n", i, m.texVertices[3 * i], m.texVertices[3 * i + 1],
              m.texVertices[3 * i + 2]);
  ok = ok && LINE("\t}\r\n\t*MESH_NUMTVFACES\t%d\r\n\t*MESH_TFACELIST\r\n\t{\r\n", m.faceCount);
  for (int i = 0; ok && i < m.faceCount; ++i)
    ok =
        LINE("\t\t*MESH_TFACE\t%d\t%d\t%d\t%d\r\n", i, m.texFaces[3 * i], m.texFaces[3 * i + 1], m.texFaces[3 * i + 2]);
  ok = ok && LINE("\t}\r\n\t*MESH_NORMALS\r\n\t{\r\n");
  for (int i = 0; ok && i < m.faceCount; ++i) {
    const float* n = &m.normals[size_t(i) * 12];
    ok = LINE("\t\t*MESH_FACENORMAL\t%d\t%f\t%f\t%f\r\n", i, n[0], n[1], n[2]);
    for (int c = 0; ok && c < 3; ++c)
      ok = LINE("\t\t\t*MESH_VERTEXNORMAL\t%d\t%f\t%f\t%f\r\n", m.faces[size_t(i) * 4 + c], n[3 + 3 * c], n[4 + 3 * c],
                n[5 + 3 * c]);
  }
  ok = ok && LINE("\t}\r\n\t*BACKFACE_CULL\t%d\r\n\t*MATERIAL_REF\t%d\r\n}\r\n", m.backfaceCull, m.materialRef);
#undef LINE
  return ok ? bytes : -1;
}

void BM_MeshWriteTextSnprintf(benchmark::State& state) {
  GridScene scene(int(state.range(0)));
  ZR_Mesh mesh(&scene.node, nullptr, 0);
  // The check, once, in files; the timing to the null device, as BM_MeshWriteText's.
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string ours = (folder / "tarvold-bench-mesh-ours.zrf").string();
  const std::string theirs = (folder / "tarvold-bench-mesh-snprintf.zrf").string();
  auto read = [](const std::string& path) {
    std::string text;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
      char buffer[1 << 16];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
      std::fclose(in);
    }
    return text;
  };
  {
    ZR_Stream stream;
    const bool written = stream.Open(ours.c_str(), Text) && mesh.Write(&stream);
    if (!stream.Close() || !written) {
      state.SkipWithError("cannot write the mesh");
      return;
    }
  }
  std::FILE* f = std::fopen(theirs.c_str(), "wb");
  const bool same = f && WriteLinesWithSnprintf(mesh, f) >= 0 && std::fclose(f) == 0 && read(ours) == read(theirs);
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
  if (!same) {
    state.SkipWithError("the C library's lines differ from the record's");
    return;
  }
  f = std::fopen("/dev/null", "wb");
  if (!f) {
    state.SkipWithError("cannot open the null device");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = WriteLinesWithSnprintf(mesh, f);
    if (bytes < 0 || std::fflush(f) != 0) {
      state.SkipWithError("cannot write the lines");
      break;
    }
  }
  std::fclose(f);
  SetCounters(state, mesh.faceCount, bytes);
}

// "%f" of every float of the 10^6-face record (positions, texture vertices, normals) by each
// formatter that writes what printf writes: the project's own (format/numbers.h), the standard
// library's std::to_chars with a precision, and snprintf itself. Counter: per_float.
template <class Format>
void FormatFloats(benchmark::State& state, Format format) {
  GridScene scene(1000000);
  const ZR_Mesh mesh(&scene.node, nullptr, 0);
  std::vector<float> values = mesh.vertices;
  values.insert(values.end(), mesh.texVertices.begin(), mesh.texVertices.end());
  values.insert(values.end(), mesh.normals.begin(), mesh.normals.end());
  std::vector<char> out(values.size() * 16 + 64);
  for (auto _ : state) {
    char* p = out.data();
    for (float v : values) {
      p = format(p, v);
      *p++ = '\t';
    }
    benchmark::DoNotOptimize(p);
  }
  state.counters["per_float"] = benchmark::Counter(
      double(values.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_FormatFloatOwn(benchmark::State& state) {
  FormatFloats(state, [](char* p, float v) { return FormatFloat6(p, v); });
}
void BM_FormatFloatToChars(benchmark::State& state) {
  FormatFloats(state,
               [](char* p, float v) { return std::to_chars(p, p + 64, double(v), std::chars_format::fixed, 6).ptr; });
}
void BM_FormatFloatSnprintf(benchmark::State& state) {
  FormatFloats(state, [](char* p, float v) { return p + std::snprintf(p, 64, "%f", double(v)); });
}

}  // namespace

BENCHMARK(BM_MeshBuild)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
// Writing is timed on the wall clock: the file system's share belongs to it.
BENCHMARK(BM_MeshWriteBinary)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshWriteText)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeshWriteTextSnprintf)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FormatFloatOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatFloatToChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatFloatSnprintf)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
