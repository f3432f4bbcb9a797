/*
 * Builds small glTF and GLB files in memory by joining JSON text with raw binary values, and lists
 * the installed sample models. The mesh and key builders collect their values in one byte string,
 * describe its parts as buffer views and accessors, and hand both to GltfWithBuffer, which inlines
 * the bytes through Base64. InstancedMeshGlb gives its bytes to Glb as the binary chunk instead.
 * Names go into the JSON unescaped, so they must not hold quotes or backslashes.
 */
#include "tests/support/interchange_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each group of n bytes gives n + 1 digits, and "=" fills it up to four. The single byte "M"
  // (0x4D) makes v 0x4D0000, whose top six-bit parts are 19 and 16, so the result is "TQ==".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? uint8_t(bytes[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::string GltfWithBuffer(std::string json, const std::string& bytes) {
  const std::string buffer = "{\"byteLength\": " + std::to_string(bytes.size()) +
                             ", \"uri\": \"data:application/octet-stream;base64," + Base64(bytes) + "\"}";
  // Only the first marker is replaced, and text without one comes back unchanged.
  const size_t at = json.find("@BUFFER@");
  if (at != std::string::npos) json.replace(at, 8, buffer);
  return json;
}

std::string OneMeshGltf(const std::string& name, const std::vector<GltfAccessor>& accessors,
                        const std::vector<uint32_t>& indices, const std::string& primitiveExtra) {
  std::string bytes, views, list, attributes;
  // Adds one buffer view and the accessor over it, and returns the index both share. The offset is
  // the size of bytes so far, so data is appended only after the view's text is made.
  auto add = [&](const std::string& data, size_t count, const std::string& type, int component,
                 const std::string& bounds) {
    // The text of each view holds exactly one "{", so counting them gives the index of the next
    // view: two views so far, index 2.
    const size_t i = views.empty() ? 0 : size_t(std::count(views.begin(), views.end(), '{'));
    views += std::string(views.empty() ? "" : ", ") +
             "{\"buffer\": 0, \"byteOffset\": " + std::to_string(bytes.size()) +
             ", \"byteLength\": " + std::to_string(data.size()) + "}";
    list += std::string(list.empty() ? "" : ", ") + "{\"bufferView\": " + std::to_string(i) +
            ", \"componentType\": " + std::to_string(component) + ", \"count\": " + std::to_string(count) +
            ", \"type\": \"" + type + "\"" + bounds + "}";
    bytes += data;
    return i;
  };
  for (const GltfAccessor& a : accessors) {
    const size_t width = a.type == "VEC2" ? 2 : a.type == "VEC4" ? 4 : 3;
    std::string data, bounds;
    for (float v : a.values) data += F32(v);
    // Compares addresses, so that only the first accessor gets bounds, even if a later one holds
    // equal values. Its values must come in threes, since i % 3 picks the axis.
    if (&a == &accessors.front()) {
      // Positions carry their bounds (of their finite values: JSON has no others).
      float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
      for (size_t i = 0; i < a.values.size(); ++i)
        if (std::isfinite(a.values[i]))
          lo[i % 3] = std::min(lo[i % 3], a.values[i]), hi[i % 3] = std::max(hi[i % 3], a.values[i]);
      auto text = [](const float* v) {
        return "[" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + "]";
      };
      bounds = ", \"min\": " + text(lo) + ", \"max\": " + text(hi);
    }
    const size_t i = add(data, a.values.size() / width, a.type, 5126, bounds);
    // An accessor without a semantic still takes its index, which is its position in accessors, so
    // primitiveExtra can refer to it by that number.
    if (!a.semantic.empty())
      attributes += std::string(attributes.empty() ? "" : ", ") + "\"" + a.semantic + "\": " + std::to_string(i);
  }
  std::string index;
  for (uint32_t v : indices) index += I32(int32_t(v));
  const size_t i = add(index, indices.size(), "SCALAR", 5125, "");
  return GltfWithBuffer(
      "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}], \"nodes\": [{\"name\": \"" +
          name + "\", \"mesh\": 0}], \"meshes\": [{\"name\": \"" + name + "\", \"primitives\": [{\"attributes\": {" +
          attributes + "}, \"indices\": " + std::to_string(i) + primitiveExtra +
          "}]}], \"buffers\": [@BUFFER@], \"bufferViews\": [" + views + "], \"accessors\": [" + list + "]}",
      bytes);
}

std::string TranslationKeysGltf(const std::string& name, const std::vector<float>& times,
                                const std::vector<float>& translations) {
  std::string bytes;
  for (float v : times) bytes += F32(v);
  for (float v : translations) bytes += F32(v);
  // times must not be empty, as both iterators are dereferenced below. translations needs three
  // values for each time, because both accessors take their count from times: two keys give 8
  // bytes of times, then 24 bytes of translations at offset 8.
  const auto [first, last] = std::minmax_element(times.begin(), times.end());
  const std::string timeBytes = std::to_string(times.size() * 4), count = std::to_string(times.size());
  return GltfWithBuffer(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": ")" + name +
                            R"("}],
    "animations": [{"samplers": [{"input": 0, "output": 1}], "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}]}],
    "buffers": [@BUFFER@],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": )" +
                            timeBytes + R"(}, {"buffer": 0, "byteOffset": )" + timeBytes + R"(, "byteLength": )" +
                            std::to_string(translations.size() * 4) + R"(}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" +
                            count + R"(, "type": "SCALAR", "min": [)" + std::to_string(*first) + R"(], "max": [)" +
                            std::to_string(*last) + R"(]},
                  {"bufferView": 1, "componentType": 5126, "count": )" +
                            count + R"(, "type": "VEC3"}]})",
                        bytes);
}

std::string Glb(std::string json, std::string bin) {
  while (json.size() % 4) json += ' ';
  while (bin.size() % 4) bin += '\0';
  // 12 bytes of file header and 8 bytes before each chunk. The sizes are taken after padding to
  // multiples of four: 5 bytes of JSON and 6 of binary data become 8 each, 44 in total.
  const uint32_t total = uint32_t(12 + 8 + json.size() + 8 + bin.size());
  auto u32 = [](uint32_t v) { return I32(int32_t(v)); };
  // The explicit length keeps the zero byte that ends the chunk type; a plain literal would stop
  // before it.
  return "glTF" + u32(2) + u32(total) + u32(uint32_t(json.size())) + "JSON" + json + u32(uint32_t(bin.size())) +
         std::string("BIN\0", 4) + bin;
}

std::string U32s(std::initializer_list<uint32_t> values) {
  std::string bytes;
  for (uint32_t v : values) bytes += I32(int32_t(v));
  return bytes;
}

std::string TestModelsDir() { return "/usr/share/assimp/models/"; }

std::vector<std::string> TestModelFiles() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  for (const char* folder : {"glTF2", "FBX", "OBJ", "Collada", "3DS"}) {
    std::error_code ec;
    // A missing folder sets ec and the loop does not start, so without the package the list stays
    // empty. An error while walking ends this folder only.
    for (fs::recursive_directory_iterator it(TestModelsDir() + folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      // Lower case lets ".OBJ" match too; the cast is needed because tolower must not get a
      // negative value.
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      for (const char* known : {".gltf", ".glb", ".fbx", ".obj", ".dae", ".zae", ".3ds"})
        if (ext == known) files.push_back(it->path().lexically_relative(TestModelsDir()).generic_string());
    }
  }
  // Directory order is unspecified; sorting makes the list the same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

std::string InstancedMeshGlb(int triangles, int instances) {
  std::string positions, indices;
  for (int t = 0; t < triangles; ++t) {
    const float x = float(t);
    // Triangle 2 has the corners (2,0,0), (3,0,0) and (2,1,0) and the indices 6, 7, 8. No corner
    // is shared, so one count serves both accessors, and the largest x equals the number of
    // triangles.
    positions += F32(x) + F32(0) + F32(0) + F32(x + 1) + F32(0) + F32(0) + F32(x) + F32(1) + F32(0);
    for (int k = 0; k < 3; ++k) indices += I32(3 * t + k);
  }
  const std::string vertices = std::to_string(3 * triangles);
  std::string nodes, roots;
  for (int i = 0; i < instances; ++i) {
    // All nodes refer to mesh 0 and differ only in their z, so another instance adds a little JSON
    // and no binary data.
    nodes += std::string(i ? ", " : "") + R"({"mesh": 0, "translation": [0, 0, )" + std::to_string(i) + "]}";
    roots += std::string(i ? ", " : "") + std::to_string(i);
  }
  const std::string json =
      R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [)" + roots + R"(]}], "nodes": [)" + nodes +
      R"(], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}], "buffers": [{"byteLength": )" +
      std::to_string(positions.size() + indices.size()) + R"(}], "bufferViews": [{"buffer": 0, "byteLength": )" +
      std::to_string(positions.size()) + R"(}, {"buffer": 0, "byteOffset": )" + std::to_string(positions.size()) +
      R"(, "byteLength": )" + std::to_string(indices.size()) +
      R"(}], "accessors": [{"bufferView": 0, "componentType": 5126, "type": "VEC3", "count": )" + vertices +
      R"(, "min": [0, 0, 0], "max": [)" + std::to_string(triangles) +
      R"(, 1, 0]}, {"bufferView": 1, "componentType": 5125, "type": "SCALAR", "count": )" + vertices + "}]}";
  // The buffer above has no uri, which in a GLB means the binary chunk; the positions must come
  // first, as the views' offsets say.
  return Glb(json, positions + indices);
}
