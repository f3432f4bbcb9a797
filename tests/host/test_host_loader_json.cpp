// How the scene loader reads JSON: numbers exactly as strtod reads them, texts as UTF-8, files
// much longer than what it reads at a time, keys in any order, and objects of many keys.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "export/export_driver.h"
#include "format/settings.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "host/scene_api.h"
#include "tests/support/test_support.h"

namespace {

std::unique_ptr<host::Scene> Load(const std::string& json, std::string* error = nullptr) {
  std::string e;
  auto scene = host::LoadSceneText(json, "in.json", &e);
  if (error) *error = e;
  EXPECT_TRUE(scene || error) << e;
  return scene;
}

// A parameter of a shape's block 0: its number as the host keeps it.
double ParamNumber(host::Scene& scene, int id) {
  auto* block = static_cast<host::ParamBlock*>(scene.nodes.at(0)->object->GetParamBlock(0));
  return block ? block->params.at(ParamID(id)).number : NAN;
}

}  // namespace

TEST(HostLoaderJson, NumbersAreTheDoublesStrtodReads) {
  // Edges of double: 17 significant digits, digits beyond a 64-bit integer, exponents of both
  // signs and cases, the smallest normal and subnormal numbers, exact halfway cases between
  // two doubles (to even), values that round to zero, the largest double, many digits.
  const std::string texts[] = {"0.1",
                               "0.30000000000000004",
                               "9007199254740993",
                               "9007199254740993.0",
                               "18446744073709551616",
                               "123456789012345678901234567890",
                               "1E2",
                               "1e-5",
                               "2.5E+3",
                               "1.5e300",
                               "2.2250738585072014e-308",
                               "2.2250738585072011e-308",
                               "4.9406564584124654e-324",
                               "2.4703282292062328e-324",
                               "7.4109846876186982e-324",
                               "1.7976931348623157e308",
                               "1.7976931348623158e308",
                               "3.14159265358979323846264338327950288419716939937510582097",
                               "0." + std::string(330, '0') + "1",
                               "1" + std::string(300, '0'),
                               "0.000001",
                               "1048576.000000000000000001",
                               "-0.0",
                               "-1.5e-300",
                               "-3.4e38",
                               "-2.4703282292062327e-324",
                               "1e-400",
                               "-1e-400",
                               "-0.1"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const double expected = std::strtod(text.c_str(), nullptr);
    // Positive numbers as the unit scale (a double of any size), the others as a parameter.
    const bool positive = expected > 0;
    const std::string json = positive ? R"({"version": 1, "scene": {"units": {"scale": )" + text + "}}}"
                                      : R"({"version": 1, "nodes": [{"name": "S", "object": {"type": "shape",
                                              "paramBlocks": {"0": {"1": )" +
                                            text + "}}}}]}";
    auto scene = Load(json);
    ASSERT_TRUE(scene);
    const double got = positive ? scene->unitScale : ParamNumber(*scene, 1);
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << got << " for " << expected;
  }
}

TEST(HostLoaderJson, LongArraysAcrossManyPiecesOfTheFile) {
  // 300,000 vertices and faces, about 12 MB: the file is read a piece at a time, so numbers,
  // tuples and keys stand across the pieces' ends, at every offset the blanks shift them to.
  const int n = 300000;
  const char* blanks[] = {", ", ",\n", " ,\t", ",", ",\r\n  "};
  std::string json = R"({"version": 1, "nodes": [{"name": "Big", "userProps": ")" + std::string(3 << 20, 'p') +
                     R"(", "object": {"type": "mesh", "vertices": [)";
  for (int i = 0; i < n; ++i)
    json += (i ? blanks[i % 5] : "") +
            ("[" + std::to_string(i) + ", " + std::to_string(i) + ".5,-" + std::to_string(i % 1000) + "e-3]");
  json += "],\n \"faces\": [";
  for (int i = 0; i < n; ++i)
    json += (i ? blanks[(i + 2) % 5] : "") +
            ("[" + std::to_string(i) + "," + std::to_string((i + 1) % n) + " , " + std::to_string((i + 7) % n) + "]");
  json += "]}}]}";
  TempDir dir;
  WriteFile(dir.file("big.json"), json);
  std::string error;
  for (bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "from the file" : "from the text");
    auto scene =
        fromFile ? host::LoadSceneFile(dir.file("big.json"), &error) : host::LoadSceneText(json, "big.json", &error);
    ASSERT_TRUE(scene) << error;
    host::Node* node = scene->nodes.at(0);
    EXPECT_EQ(node->userProps, std::string(3 << 20, 'p'));
    const Mesh& mesh = static_cast<host::MeshObject*>(node->object)->mesh;
    ASSERT_EQ(mesh.verts.size(), size_t(n));
    ASSERT_EQ(mesh.faces.size(), size_t(n));
    int wrong = 0;
    for (int i = 0; i < n; ++i) {
      const Point3 v(float(i), float(i + 0.5),
                     float(std::strtod(("-" + std::to_string(i % 1000) + "e-3").c_str(), nullptr)));
      const Face& f = mesh.faces[size_t(i)];
      wrong += !(mesh.verts[size_t(i)] == v) || f.v[0] != DWORD(i) || f.v[1] != DWORD((i + 1) % n) ||
               f.v[2] != DWORD((i + 7) % n) || f.smGroup != 1;
    }
    EXPECT_EQ(wrong, 0);
  }
}

namespace {

// A mesh of n vertices and faces with every per-face list and a texture channel, in random
// spacing and number forms; odd adds elements the fast forms do not read (whole numbers with
// a fraction), here and there.
std::string RandomMesh(unsigned seed, int n, bool odd) {
  std::mt19937 random(seed);
  const char* blanks[] = {", ", ",\n      ", " ,\t", ",", ",\r\n"};
  auto sep = [&](int i) { return std::string(i ? blanks[random() % 5] : ""); };
  auto number = [&] {
    const int form = int(random() % 4);
    const long v = long(random() % 2000001) - 1000000;
    if (form == 0) return std::to_string(v);
    if (form == 1) return std::to_string(v / 1000) + "." + std::to_string(random() % 1000);
    if (form == 2) return std::to_string(v) + "e-" + std::to_string(random() % 9);
    return "-0." + std::to_string(random() % 100000) + "E+" + std::to_string(random() % 3);
  };
  auto index = [&](int i, int of) {
    const std::string v = std::to_string((i * 7 + int(random() % 5)) % of);
    return odd && random() % 50000 == 0 ? v + ".0" : v;
  };
  auto triples = [&] {
    std::string t;
    for (int i = 0; i < n; ++i) t += sep(i) + "[" + index(i, n) + ", " + index(i + 1, n) + "," + index(i + 2, n) + "]";
    return t;
  };
  std::string json = R"({"version": 1, "nodes": [{"name": "M", "object": {"type": "mesh", "vertices": [)";
  for (int i = 0; i < n; ++i) json += sep(i) + "[" + number() + ", " + number() + ",  " + number() + "]";
  json += "],\n \"faces\": [" + triples() + "],\n \"smoothingGroups\": [";
  for (int i = 0; i < n; ++i) json += sep(i) + index(i, 1 << 30);
  json += "],\n \"materialIds\": [";
  for (int i = 0; i < n; ++i) json += sep(i) + index(i, 65536);
  json += "],\n \"uv\": {\"vertices\": [";
  for (int i = 0; i < n; ++i) json += sep(i) + "[" + number() + "," + number() + (i % 3 ? "]" : ", 0.5]");
  return json + "], \"faces\": [" + triples() + "]}}}]}";
}

// The mesh of a scene file read on the given threads, or the error.
std::string LoadedOn(int threads, const std::string& path, Mesh* mesh) {
  std::string error;
  auto scene = host::LoadSceneFile(path, &error, threads);
  if (scene) *mesh = static_cast<host::MeshObject*>(scene->nodes.at(0)->object)->mesh;
  return error;
}

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

TEST(HostLoaderJson, ArraysReadOnSeveralThreadsAreTheOnesReadOnOne) {
  // Each list of a few MB, longer than the text read at a time, cut in pieces at any place.
  TempDir dir;
  for (bool odd : {false, true}) {
    SCOPED_TRACE(odd ? "with elements the fast forms do not read" : "plain elements");
    WriteFile(dir.file("m.json"), RandomMesh(odd ? 7 : 3, 300000, odd));
    Mesh one, several;
    ASSERT_EQ(LoadedOn(1, dir.file("m.json"), &one), "");
    ASSERT_EQ(LoadedOn(8, dir.file("m.json"), &several), "");
    ASSERT_EQ(one.faces.size(), 300000u);
    EXPECT_TRUE(SameBytes(one.verts, several.verts));
    EXPECT_TRUE(SameBytes(one.faces, several.faces));
    EXPECT_TRUE(SameBytes(one.Map(1).tv, several.Map(1).tv));
    EXPECT_TRUE(SameBytes(one.Map(1).tf, several.Map(1).tf));
  }
}

TEST(HostLoaderJson, ErrorsInArraysReadOnSeveralThreadsAreTheOnesReadOnOne) {
  struct Case {
    const char* what;
    const char* from;  // replaced once, far into the file
    const char* to;
    const char* error;
  } cases[] = {
      {"a text among the vertices", "[-", "[\"x\", -", "]: expected [x, y, z]"},
      {"a material ID out of range", "\"materialIds\": [", "\"materialIds\": [0, 1, 2, 3, 65536, ", "65536 out of"},
      {"an array cut short", "],\n \"smoothingGroups\"", "\n \"smoothingGroups\"", "invalid JSON"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string json = RandomMesh(11, 300000, false);
    const size_t at = json.find(c.from, json.size() / 20);
    ASSERT_NE(at, std::string::npos);
    json.replace(at, std::strlen(c.from), c.to);
    WriteFile(dir.file("bad.json"), json);
    Mesh mesh;
    const std::string error = LoadedOn(1, dir.file("bad.json"), &mesh);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(LoadedOn(8, dir.file("bad.json"), &mesh), error);
  }
}

TEST(HostLoaderJson, TextsAreUtf8) {
  // A byte order mark before the document is skipped; escapes become UTF-8, surrogate pairs
  // one character of four bytes.
  auto scene =
      Load("\xEF\xBB\xBF{\"version\": 1, \"nodes\": [{\"name\": \"\xC3\x85\\u00C5\\uD83D\\uDE00\\t\\\"\\/\"}]}");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->nodes.at(0)->name, "\xC3\x85\xC3\x85\xF0\x9F\x98\x80\t\"/");
  struct Case {
    const char* what;
    std::string json;
    std::string error;
  } cases[] = {
      {"a byte that ends no sequence", "{\"version\": 1, \"nodes\": [{\"name\": \"a\xC3(\"}]}",
       "in.json: line 1, column 38: invalid JSON: invalid string: ill-formed UTF-8 '('"},
      {"an overlong form", "{\"version\": 1, \"nodes\": [{\"name\": \"\xC0\xAF\"}]}",
       "in.json: line 1, column 36: invalid JSON: invalid string: ill-formed UTF-8 byte 0xC0"},
      {"a surrogate in UTF-8", "{\"version\": 1, \"nodes\": [{\"name\": \"\xED\xA0\x80\"}]}",
       "in.json: line 1, column 37: invalid JSON: invalid string: ill-formed UTF-8 byte 0xA0"},
      {"beyond U+10FFFF", "{\"version\": 1, \"nodes\": [{\"name\": \"\xF4\x90\x80\x80\"}]}",
       "in.json: line 1, column 37: invalid JSON: invalid string: ill-formed UTF-8 byte 0x90"},
      {"a lone high surrogate", R"({"version": 1, "nodes": [{"name": "\uD800x"}]})",
       "in.json: line 1, column 42: invalid JSON: invalid string: a high surrogate must be followed by \\u and a low "
       "one"},
      {"a lone low surrogate", R"({"version": 1, "nodes": [{"name": "\uDC00"}]})",
       "in.json: line 1, column 36: invalid JSON: invalid string: a low surrogate \\uDC00 without a high one before "
       "it"},
      {"a control character", "{\"version\": 1, \"nodes\": [{\"name\": \"a\tb\"}]}",
       "in.json: line 1, column 37: invalid JSON: invalid string: control character U+0009 must be escaped"},
      {"a byte order mark within", "{\"version\": 1,\xEF\xBB\xBF \"nodes\": []}",
       "in.json: line 1, column 15: invalid JSON: unexpected byte 0xEF; expected a key (a string)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(Load(c.json, &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

TEST(HostLoaderJson, ErrorsFarIntoAFileNameTheirLineAndColumn) {
  // 200,000 lines (several pieces of reading) before the error, from a file and from text.
  std::string json =
      "{\"version\": 1, \"nodes\": [{\"name\": \"M\", \"object\": {\"type\": \"mesh\", \"vertices\": [\n";
  for (int i = 0; i < 200000; ++i) json += "  [1, 2, 3],\n";
  json += "  [1, 2, 3]], \"faces\": [[0, 0, x]]}}]}";
  TempDir dir;
  WriteFile(dir.file("far.json"), json);
  const std::string tail = ": line 200002, column 32: invalid JSON: unexpected 'x'; expected a value";
  std::string error;
  EXPECT_EQ(host::LoadSceneText(json, "far.json", &error), nullptr);
  EXPECT_EQ(error, "far.json" + tail);
  EXPECT_EQ(host::LoadSceneFile(dir.file("far.json"), &error), nullptr);
  EXPECT_EQ(error, dir.file("far.json") + tail);
}

namespace {

// The text form of a whole export of the scene.
std::string Exported(host::Scene& scene) {
  const ExportSettings saved = exportSettings;
  exportSettings = ExportSettings();
  exportSettings.outputFormat = int32_t(OutputFormat::Text);
  scene.MakeCurrent();
  TempDir dir;
  ExportDriver exporter;
  EXPECT_TRUE(exporter.ExportTo(scene.GetTime(), false, ExportTarget::File(dir.file("m.zrf")), exporter.lastReport));
  exportSettings = saved;
  host::SetCurrentScene(nullptr);
  return ReadFile(dir.file("m.zrf"));
}

}  // namespace

TEST(HostLoaderJson, KeysComeInAnyOrder) {
  // The same scene twice: its keys in the order of the docs, then backwards, with the scene's
  // frame rate after the keyed node, the type of an object after its mesh, a node's name after
  // its children, references to what comes later.
  const std::string forwards = R"({"version": 1,
    "scene": {"frameRate": 25, "currentFrame": 4},
    "maps": [{"name": "Wood", "file": "wood.bmp", "uvGen": {"uTiling": 2}}],
    "materials": [{"name": "Crate", "class": "multi", "subMaterials": ["Plain"]},
                  {"name": "Plain", "diffuse": [1, 0, 0], "maps": {"diffuse": {"map": "Wood", "amount": 0.5}}}],
    "nodes": [{"name": "Box", "material": "Crate", "target": "Tip",
               "transform": {"keys": [{"frame": 0}, {"frame": 8, "position": [8, 0, 0]}]},
               "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]],
                          "uv": {"vertices": [[0,0],[1,0]], "faces": [[0,1,1]]}, "materialIds": [1]},
               "children": [{"name": "Tip", "object": {"type": "sphere", "radius": 2, "segments": 4}}]}]})";
  const std::string backwards = R"({
    "nodes": [{"children": [{"object": {"segments": 4, "radius": 2, "type": "sphere"}, "name": "Tip"}],
               "object": {"materialIds": [1], "uv": {"faces": [[0,1,1]], "vertices": [[0,0],[1,0]]},
                          "faces": [[0,1,2]], "vertices": [[0,0,0],[1,0,0],[0,1,0]], "type": "mesh"},
               "transform": {"keys": [{"frame": 0}, {"position": [8, 0, 0], "frame": 8}]},
               "target": "Tip", "material": "Crate", "name": "Box"}],
    "materials": [{"maps": {"diffuse": {"amount": 0.5, "map": "Wood"}}, "diffuse": [1, 0, 0], "name": "Plain"},
                  {"subMaterials": ["Plain"], "class": "multi", "name": "Crate"}],
    "maps": [{"uvGen": {"uTiling": 2}, "file": "wood.bmp", "name": "Wood"}],
    "scene": {"currentFrame": 4, "frameRate": 25},
    "version": 1})";
  auto a = Load(forwards), b = Load(backwards);
  ASSERT_TRUE(a && b);
  // Frame 4 of 8 at 192 ticks a frame: half way.
  EXPECT_EQ(b->nodes.at(0)->transform.keys.at(1).time, 8 * 192);
  EXPECT_EQ(b->nodes.at(0)->GetNodeTM(b->GetTime()).GetTrans(), Point3(4, 0, 0));
  EXPECT_EQ(b->nodes.at(0)->target, b->nodes.at(1));
  // The materials in the order of the file: the export lists them by first use.
  const std::string text = Exported(*a);
  EXPECT_NE(text.find("*GEOMOBJECT"), std::string::npos);
  EXPECT_EQ(Exported(*b), text);
}

TEST(HostLoaderJson, ObjectsOfManyKeys) {
  // User properties of 400,000 keys load, each key checked against the others; an unknown key
  // among as many is refused where it stands, and a key given again after them all too.
  const int n = 400000;
  std::string props;
  for (int i = 0; i < n; ++i) props += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
  auto scene = Load(R"({"version": 1, "nodes": [{"name": "A", "userProps": {)" + props + "}}]}");
  ASSERT_TRUE(scene);
  const std::string& buffer = scene->nodes.at(0)->userProps;
  EXPECT_EQ(buffer.substr(0, 18), "k0 = 0\r\nk1 = 1\r\nk2");
  EXPECT_EQ(buffer.substr(buffer.size() - 16), "k399999 = 399999");
  std::string error;
  EXPECT_EQ(Load(R"({"version": 1, "nodes": [{"name": "A", "userProps": {)" + props + R"(, "k7": 0}}]})", &error),
            nullptr);
  EXPECT_EQ(error, "in.json: nodes[0].userProps.k7: key given twice");
  EXPECT_EQ(Load(R"({"version": 1, "nodes": [{"name": "A", )" + props + "}]}", &error), nullptr);
  EXPECT_EQ(error, "in.json: nodes[0].k0: unknown key");
  EXPECT_EQ(Load(R"({"version": 1, "nodes": [{"name": "A", "object": {)" + props + R"(, "type": "shape"}}]})", &error),
            nullptr);
  EXPECT_EQ(error, "in.json: nodes[0].object.k0: unknown key");
}
