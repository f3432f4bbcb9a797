// Loading generated scene files of 10^3 to 10^6 faces (bench/scene_gen.h). BM_LoadSceneText and
// BM_LoadSceneFile load into the scene model; the others parse alone, to choose the parser by:
// the loader's own reader checking the whole document (BM_ParseOwnReader), nlohmann's SAX parser
// with a handler that keeps nothing (BM_ParseNlohmannSax), and simdjson's On-Demand parser
// reading every mesh number into arrays as the loader does (BM_ParseSimdjsonOnDemand; it needs
// the whole document in memory, padded, and an index of it: an export's worth of memory).
// Counters: bytes_per_second (of JSON), per_face, file_MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/scene_gen.h"
#include "host/loaders/json/json_reader.h"
#include "host/scene/scene.h"

#if TARVOLD_BENCH_NLOHMANN
#include <nlohmann/json.hpp>
#endif
#if TARVOLD_BENCH_SIMDJSON
#include <simdjson.h>
#endif

namespace {

// Text is one whole scene document. The counts come from the generator, so per_face divides by the
// faces it reports rather than by the number asked for.
struct Generated {
  std::string text;
  bench::SceneCounts counts;
};

// Generates the scene of each size on first request and keeps it until the program ends, so the
// benchmarks share it and the library's repeated calls don't build it again. Callers hold the
// returned reference while they run; it stays valid because adding to a std::map doesn't move its
// other entries.
const Generated& Scene(int64_t faces) {
  static std::map<int64_t, Generated> made;
  auto [it, fresh] = made.try_emplace(faces);
  if (fresh) it->second.text = bench::SceneText(faces, &it->second.counts);
  return it->second;
}

// Call this after the timing loop, when state.iterations() is the final count.
void SetCounters(benchmark::State& state, const Generated& g) {
  state.SetBytesProcessed(int64_t(g.text.size()) * int64_t(state.iterations()));
  state.counters["file_MB"] = double(g.text.size()) / 1e6;
  // The inverted rate gives time divided by iterations times faces: 10 iterations over 1000 faces
  // in 0.02 s come to 2 microseconds per face.
  state.counters["per_face"] = benchmark::Counter(
      double(g.counts.faces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The loaded scene is destroyed at the end of each iteration, so freeing it is timed along with
// loading it.
void BM_LoadSceneText(benchmark::State& state) {
  const Generated& g = Scene(state.range(0));
  for (auto _ : state) {
    std::string error;
    auto scene = host::LoadSceneText(g.text, "bench.json", &error);
    if (!scene) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(scene.get());
  }
  SetCounters(state, g);
}

void BM_LoadSceneFile(benchmark::State& state) {
  const Generated& g = Scene(state.range(0));
  const std::string path = (std::filesystem::temp_directory_path() / "tarvold-bench-scene.json").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // fclose writes out what is still buffered, so a full disk may show only there; its result is
  // checked before anything reads the file.
  if (!f || std::fwrite(g.text.data(), 1, g.text.size(), f) != g.text.size() || std::fclose(f) != 0) {
    state.SkipWithError("cannot write the scene file");
    return;
  }
  for (auto _ : state) {
    std::string error;
    // The second argument is the thread count. Work on other threads is missing from the main
    // thread's CPU time, hence the wall clock in this benchmark's registration.
    auto scene = host::LoadSceneFile(path, &error, int(state.range(1)));
    if (!scene) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(scene.get());
  }
  // Reached after a failed load too, since break leaves only the loop.
  std::remove(path.c_str());
  SetCounters(state, g);
}

void BM_ParseOwnReader(benchmark::State& state) {
  const Generated& g = Scene(state.range(0));
  for (auto _ : state) {
    // Source and reader are made anew so that each iteration starts at the first byte; their setup
    // is part of the time.
    host::JsonTextSource source(g.text);
    host::JsonReader reader(source);
    reader.Skip();
    reader.Finish();
  }
  SetCounters(state, g);
}
BENCHMARK(BM_ParseOwnReader)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

#if TARVOLD_BENCH_NLOHMANN
// Keeps nothing: the parser's own cost.
struct NullSax {
  using json = nlohmann::json;
  size_t values = 0;
  // A handler returns true to let the parser go on. The count is incremented first, so the first
  // value returns 1, which converts to true.
  bool null() { return ++values; }
  bool boolean(bool) { return ++values; }
  bool number_integer(json::number_integer_t) { return ++values; }
  bool number_unsigned(json::number_unsigned_t) { return ++values; }
  bool number_float(json::number_float_t, const json::string_t&) { return ++values; }
  bool string(json::string_t&) { return ++values; }
  bool binary(json::binary_t&) { return ++values; }
  // Containers and keys aren't counted: {"a":[1,2]} leaves values at 2.
  bool start_object(std::size_t) { return true; }
  bool key(json::string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  // Returning false makes sax_parse return false, which the benchmark reports as an error.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

void BM_ParseNlohmannSax(benchmark::State& state) {
  const Generated& g = Scene(state.range(0));
  for (auto _ : state) {
    NullSax sax;
    if (!nlohmann::json::sax_parse(g.text, &sax)) {
      state.SkipWithError("parse error");
      break;
    }
    benchmark::DoNotOptimize(sax.values);
  }
  SetCounters(state, g);
}
BENCHMARK(BM_ParseNlohmannSax)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
#endif

#if TARVOLD_BENCH_SIMDJSON
void BM_ParseSimdjsonOnDemand(benchmark::State& state) {
  using namespace simdjson;
  const Generated& g = Scene(state.range(0));
  // Copied once before the loop, so the copy isn't timed.
  const padded_string text(g.text);  // the parser needs the whole document, padded
  // Kept across iterations so that its buffers are reused instead of allocated each time.
  ondemand::parser parser;
  struct P3 {
    float x, y, z;
  };
  for (auto _ : state) {
    // Made inside the loop, so growing the arrays is timed. All nodes append to the same ones.
    std::vector<P3> vertices, tv;
    std::vector<uint32_t> faces, tf, groups, ids;
    auto points = [](ondemand::array a, std::vector<P3>& out) {
      for (auto p : a) {
        // Coordinates absent from the array stay 0: [1.5, 2] gives 1.5, 2, 0.
        P3 q{0, 0, 0};
        float* c = &q.x;
        for (auto v : p.get_array()) *c++ = float(double(v.get_double()));
        out.push_back(q);
      }
    };
    // Flattens the nested arrays: [[0,1,2],[0,2,3]] becomes 0,1,2,0,2,3.
    auto indices = [](ondemand::array a, std::vector<uint32_t>& out) {
      for (auto f : a)
        for (auto v : f.get_array()) out.push_back(uint32_t(uint64_t(v.get_uint64())));
    };
    // This indexes the document's structure; the numbers are parsed only as the loops below reach
    // them.
    ondemand::document doc = parser.iterate(text);
    for (auto node : doc["nodes"].get_array()) {
      ondemand::object object = node["object"].get_object();
      // On-Demand moves through the text once, so each array is read to its end before the next
      // field is looked up.
      points(object["vertices"].get_array(), vertices);
      indices(object["faces"].get_array(), faces);
      for (auto g : object["smoothingGroups"].get_array()) groups.push_back(uint32_t(uint64_t(g.get_uint64())));
      for (auto id : object["materialIds"].get_array()) ids.push_back(uint32_t(uint64_t(id.get_uint64())));
      ondemand::object uv = object["uv"].get_object();
      points(uv["vertices"].get_array(), tv);
      indices(uv["faces"].get_array(), tf);
    }
    benchmark::DoNotOptimize(vertices.data());
  }
  SetCounters(state, g);
}
BENCHMARK(BM_ParseSimdjsonOnDemand)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK(BM_LoadSceneText)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
// The second argument: the threads the file's arrays are read on.
BENCHMARK(BM_LoadSceneFile)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
