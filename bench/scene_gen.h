// Generated scene files for the benchmarks: tori of about a given number of faces in all
// (nodes of at most 10^6 faces each), with smoothing groups, material IDs, a texture channel, a
// material and a bitmap, written as a JSON writer writes them: floats in their shortest form,
// one vertex or face per line.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace bench {

struct SceneCounts {
  int64_t vertices = 0, faces = 0, texVertices = 0;
  // The mesh as plain arrays, four bytes a number: positions and texture vertices of three
  // floats, the geometry's and the texture channel's faces of three indices, a smoothing group
  // and a material ID per face.
  int64_t RawBytes() const { return 12 * vertices + 12 * texVertices + 32 * faces; }
};

// Writes the scene to out; what it holds.
inline SceneCounts WriteScene(std::FILE* out, int64_t faces) {
  SceneCounts counts;
  const int64_t nodes = std::max<int64_t>(1, (faces + 999999) / 1000000);
  std::fputs(
      "{\"version\": 1,\n\"scene\": {\"frameRate\": 30, \"units\": {\"system\": \"centimeters\", \"scale\": 1}},\n"
      "\"maps\": [{\"name\": \"Skin\", \"file\": \"textures/skin.bmp\", \"uvGen\": {\"uTiling\": 2}}],\n"
      "\"materials\": [{\"name\": \"Body\", \"diffuse\": [0.8, 0.7, 0.6], \"maps\": {\"diffuse\": {\"map\": "
      "\"Skin\"}}}],\n"
      "\"nodes\": [\n",
      out);
  // One vertex a line, "[x, y, z]" or "[u, v]", and ",\n" but after the last of its array.
  auto tuple = [&](std::initializer_list<float> values, bool last) {
    char line[128];
    char* p = line;
    *p++ = '[';
    for (float v : values) {
      if (p > line + 1) p = std::copy_n(", ", 2, p);
      p = std::to_chars(p, p + 32, v).ptr;
    }
    p = std::copy_n(last ? "]" : "],\n", last ? 1 : 3, p);
    std::fwrite(line, 1, size_t(p - line), out);
  };
  for (int64_t k = 0; k < nodes; ++k) {
    // A torus of rings x segments quads, two faces each.
    const int64_t share = faces / nodes + (k < faces % nodes ? 1 : 0);
    const int64_t segments = std::max<int64_t>(3, std::llround(std::sqrt(share / 2.0)));
    const int64_t rings = std::max<int64_t>(3, std::llround(share / 2.0 / double(segments)));
    std::fprintf(out,
                 "%s{\"name\": \"Torus%02lld\", \"material\": \"Body\", \"transform\": {\"position\": [%lld, 0, 0]},\n"
                 "\"object\": {\"type\": \"mesh\",\n\"vertices\": [\n",
                 k ? ",\n" : "", (long long)k + 1, (long long)k * 300);
    const double big = 100.0, small = 30.0;
    for (int64_t r = 0; r < rings; ++r)
      for (int64_t s = 0; s < segments; ++s) {
        const double u = 2 * M_PI * double(r) / double(rings), v = 2 * M_PI * double(s) / double(segments);
        tuple({float((big + small * std::cos(v)) * std::cos(u)), float((big + small * std::cos(v)) * std::sin(u)),
               float(small * std::sin(v))},
              r + 1 == rings && s + 1 == segments);
      }
    // Two faces per quad; the texture grid repeats its first row and column at the seam.
    auto facesOf = [&](bool wrap) {
      const int64_t across = wrap ? segments : segments + 1;
      for (int64_t r = 0; r < rings; ++r)
        for (int64_t s = 0; s < segments; ++s) {
          const int64_t r1 = wrap ? (r + 1) % rings : r + 1, s1 = wrap ? (s + 1) % segments : s + 1;
          const int64_t a = r * across + s, b = r1 * across + s, c = r1 * across + s1, d = r * across + s1;
          const bool last = r + 1 == rings && s + 1 == segments;
          std::fprintf(out, "[%lld, %lld, %lld],\n[%lld, %lld, %lld]%s", (long long)a, (long long)b, (long long)c,
                       (long long)a, (long long)c, (long long)d, last ? "" : ",\n");
        }
    };
    std::fputs("],\n\"faces\": [\n", out);
    facesOf(true);
    // Smoothing groups and material IDs per face: one group, a material for each half of the ring.
    std::fputs("],\n\"smoothingGroups\": [", out);
    for (int64_t f = 0; f < 2 * rings * segments; ++f) std::fputs(f ? ",1" : "1", out);
    std::fputs("],\n\"materialIds\": [", out);
    for (int64_t f = 0; f < 2 * rings * segments; ++f)
      std::fputs(f ? (f / 2 % segments < segments / 2 ? ",0" : ",1") : "0", out);
    std::fputs("],\n\"uv\": {\"vertices\": [\n", out);
    for (int64_t r = 0; r <= rings; ++r)
      for (int64_t s = 0; s <= segments; ++s)
        tuple({float(double(s) / double(segments)), float(double(r) / double(rings))}, r == rings && s == segments);
    std::fputs("],\n\"faces\": [\n", out);
    facesOf(false);
    std::fputs("]}}}", out);
    counts.vertices += rings * segments;
    counts.faces += 2 * rings * segments;
    counts.texVertices += (rings + 1) * (segments + 1);
  }
  std::fputs("\n]}\n", out);
  return counts;
}

// The same scene as text.
inline std::string SceneText(int64_t faces, SceneCounts* counts = nullptr) {
  std::FILE* f = std::tmpfile();
  if (!f) return {};
  const SceneCounts c = WriteScene(f, faces);
  if (counts) *counts = c;
  std::string text(size_t(std::ftell(f)), '\0');
  std::rewind(f);
  const size_t n = std::fread(text.data(), 1, text.size(), f);
  text.resize(n);
  std::fclose(f);
  return text;
}

}  // namespace bench
