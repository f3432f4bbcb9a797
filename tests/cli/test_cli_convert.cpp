// tarvold convert: model files back to scene files that export to the same bytes, for every
// example and test scene and for generated scenes of every record type, in both forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cli.h"

namespace {

std::vector<std::string> SceneFiles() {
  std::vector<std::string> files;
  for (const char* folder : {"examples", "tests/scenes"})
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(folder)))
      if (entry.path().string().ends_with(".scene.json")) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Exports scene in both forms, converts each file back and exports the scene again in that
// form. The binary file comes back byte for byte; so does the text file, unless convert named
// what cannot come back from its six decimals (normals built from rounded positions, a body's
// transform and world transform rounded apart).
void RoundTrip(const TempDir& dir, const std::string& scene, const std::string& name) {
  SCOPED_TRACE(scene);
  const CliResult exported =
      Tarvold({"export", scene, "-o", name + ".zrf", "--format", "both", "--no-prefs", "-q"}, dir);
  ASSERT_EQ(exported.status, 0) << exported.err;
  for (const char* form : {"binary", "text"}) {
    SCOPED_TRACE(form);
    const std::string model = name + (std::string(form) == "text" ? "_txt.zrf" : ".zrf");
    const CliResult converted = Tarvold({"convert", model, "-o", name + "_" + form + ".scene.json"}, dir);
    ASSERT_EQ(converted.status, 0) << converted.err;
    const CliResult again = Tarvold(
        {"export", name + "_" + form + ".scene.json", "-o", name + "_again.zrf", "--format", form, "--no-prefs", "-q"},
        dir);
    ASSERT_EQ(again.status, 0) << again.err;
    const bool same = ReadFile(dir.file(name + "_again.zrf")) == ReadFile(dir.file(model));
    EXPECT_EQ(same, converted.out.find("it exports to the same bytes") != std::string::npos) << converted.out;
    if (std::string(form) == "binary") {
      EXPECT_TRUE(same) << converted.err;
      EXPECT_EQ(converted.err, "");
    } else if (!same) {
      EXPECT_NE(converted.err.find("not given back as it stands"), std::string::npos) << converted.err;
    }
  }
}

TEST(CliConvert, EveryExampleAndTestSceneComesBack) {
  TempDir dir;
  for (const std::string& scene : SceneFiles())
    RoundTrip(dir, scene, std::filesystem::path(scene).stem().stem().string());
}

// A scene of random nodes: meshes of random shapes under random transforms (mirrors among them),
// lights, cameras with targets, dummies, attachment points and data tags with user properties,
// materials with maps, and a physics set-up of bodies, a collection, a solver with a hinge and a
// dashpot.
std::string RandomScene(unsigned seed) {
  std::mt19937 rng(seed);
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::ostringstream o;
  o.precision(17);
  auto vec = [&](double lo, double hi) {
    std::ostringstream v;
    v.precision(9);
    v << "[" << real(lo, hi) << ", " << real(lo, hi) << ", " << real(lo, hi) << "]";
    return v.str();
  };
  auto transform = [&] {
    std::string t = "{\"position\": " + vec(-100, 100) + ", \"rotation\": {\"euler\": " + vec(-180, 180) + "}";
    if (whole(0, 2) == 0) {
      std::ostringstream s;
      s.precision(9);
      s << "[" << real(0.2, 3) * (whole(0, 3) == 0 ? -1 : 1) << ", " << real(0.2, 3) << ", " << real(0.2, 3) << "]";
      t += ", \"scale\": " + s.str();
    }
    return t + "}";
  };
  o << R"({"version": 1, "scene": {"frameRate": 25, "animationRange": [0, 40], "background": )" << vec(0, 1)
    << R"(, "ambient": )" << vec(0, 1) << "},\n";
  o << R"("maps": [{"name": "Tex", "file": "t.bmp", "uvGen": {"uTiling": )" << real(0.5, 4) << R"(, "angle": )"
    << real(-90, 90) << R"(}}],)"
    << "\n";
  o << R"("materials": [{"name": "A", "diffuse": )" << vec(0, 1) << R"(, "shininess": )" << real(0, 1)
    << R"(, "maps": {"diffuse": {"map": "Tex", "amount": 0.5}}}, {"name": "B", "shading": "phong", "twoSided": true},)"
    << R"( {"name": "M", "class": "multi", "subMaterials": ["A", null, "B"]}],)"
    << "\n";
  const int count = whole(4, 9);
  std::vector<std::string> bodies;
  o << R"("nodes": [)";
  for (int i = 0; i < count; ++i) {
    const std::string name = "N" + std::to_string(i);
    o << (i ? ",\n" : "") << R"({"name": ")" << name << R"(", "transform": )" << transform();
    bool target = false;
    switch (whole(0, 7)) {
      case 0:
        o << R"(, "material": "A", "object": {"type": "box", "size": )" << vec(1, 30) << "}";
        break;
      case 1:
        o << R"(, "material": "M", "object": {"type": "sphere", "radius": )" << real(1, 20) << R"(, "segments": 8})";
        break;
      case 2:
        o << R"(, "object": {"type": "cylinder", "radius": )" << real(1, 9) << R"(, "height": )" << real(1, 9) << "}";
        break;
      case 3:
        o << R"(, "object": {"type": "light", "kind": ")"
          << (const char*[]){"omni", "spot", "directional", "ambient"}[whole(0, 3)] << R"(", "color": )" << vec(0, 1)
          << R"(, "farAttenuation": {"use": true, "start": 5, "end": 90}})";
        break;
      case 4:
        o << R"(, "target": ")" << name << R"(.T", "object": {"type": "camera", "fov": )" << real(10, 120) << "}";
        target = true;
        break;
      case 5:
        o << R"(, "userProps": "Slot = )" << i << R"(\r\nKind = a", "object": {"type": "helper", "class": "point"})";
        break;
      case 6:
        o << R"(, "userProps": {"Tag": )" << i << R"(}, "object": {"type": "helper", "class": "dataTag"})";
        break;
      default:
        o << R"(, "object": {"type": "helper", "class": "dummy"})";
        break;
    }
    // Bodies with physical properties, some with a child of their own.
    if (i % 3 == 0) {
      bodies.push_back(name);
      o << R"(, "children": [{"name": ")" << name << R"(.C", "transform": )" << transform()
        << R"(, "object": {"type": "box"}}])";
    }
    o << "}";
    if (target)
      o << ",\n"
        << R"({"name": ")" << name << R"(.T", "transform": )" << transform() << "}";
  }
  o << ",\n"
    << R"({"name": "Bodies", "object": {"type": "helper", "class": "rigidBodyCollection", "paramBlocks": {"0": {"0": {"nodes": [)";
  for (size_t i = 0; i < bodies.size(); ++i) o << (i ? ", " : "") << "\"" << bodies[i] << "\"";
  o << R"(]}}, "1": {"1": 2}}}})";
  o << ",\n"
    << R"({"name": "Solver", "object": {"type": "helper", "class": "constraintSolver", "paramBlocks": {"0": {"0": {"node": "Bodies"}, "1": {"nodes": ["Hinge"]}, "7": 0.25}}}})";
  o << ",\n"
    << R"({"name": "Hinge", "transform": )" << transform()
    << R"(, "object": {"type": "helper", "class": "hinge", "paramBlocks": {"0": {"0": {"node": ")" << bodies[0]
    << R"("}, "2": 1, "9": -30, "10": 45, "4": 0.5}}}})";
  o << ",\n"
    << R"({"name": "Spring", "transform": )" << transform()
    << R"(, "object": {"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"5": 1, "0": {"node": ")"
    << bodies[0] << R"("}, "3": 20, "4": 1.5}}}})";
  o << "],\n"
    << R"("utilities": [{"class": "physicsWorld", "paramBlocks": {"1": {"14": [0, 0, -9.8]}, "3": {"39": 0.1, "50": 2}}}]})"
    << "\n";
  return o.str();
}

TEST(CliConvert, GeneratedScenesComeBack) {
  TempDir dir;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const std::string name = "random" + std::to_string(seed);
    WriteFile(dir.file(name + ".scene.json"), RandomScene(seed));
    RoundTrip(dir, name + ".scene.json", name);
  }
}

TEST(CliConvert, SeveralModelFilesAndTheStandardInput) {
  TempDir dir;
  const std::string scene = SourcePath("examples/showroom.scene.json"),
                    rig = SourcePath("examples/physics_rig.scene.json");
  ASSERT_EQ(Tarvold({"export", scene, rig, "--output-dir", "m", "--format", "binary", "--no-prefs", "-q"}, dir).status,
            0);
  const CliResult both = Tarvold({"convert", "m/showroom.zrf", "m/physics_rig.zrf", "--output-dir", "s"}, dir);
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_TRUE(std::filesystem::exists(dir.file("s/showroom.scene.json")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("s/physics_rig.scene.json")));
  const CliResult piped = Tarvold({"convert", "-", "-o", "p.scene.json"}, dir, {.input = dir.file("m/showroom.zrf")});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(ReadFile(dir.file("p.scene.json")) == ReadFile(dir.file("s/showroom.scene.json")));

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  WriteFile(dir.file("bad.zrf"), "ZRA\r\n");
  // A face that names a vertex the mesh does not have (the reader takes any index).
  Tarvold({"dump", "m/showroom.zrf", "-o", "t.zrf"}, dir);
  std::string text = ReadFile(dir.file("t.zrf"));
  const size_t face = text.find("*MESH_FACE\t   0\tA:    0");
  ASSERT_NE(face, std::string::npos);
  text.replace(face, std::string("*MESH_FACE\t   0\tA:    0").size(), "*MESH_FACE\t   0\tA:    9");
  const size_t normal = text.find("*MESH_VERTEXNORMAL\t0\t", text.find("*MESH_FACENORMAL\t0\t"));  // its corner's line
  text.replace(normal, std::string("*MESH_VERTEXNORMAL\t0\t").size(), "*MESH_VERTEXNORMAL\t9\t");
  WriteFile(dir.file("index.zrf"), text);
  const Case cases[] = {
      {{"convert", "m/showroom.zrf"}, 2, "tarvold convert: give -o OUT (one model file) or --output-dir DIR\n"},
      {{"convert", "m/showroom.zrf", "m/physics_rig.zrf", "-o", "x.scene.json"},
       2,
       "tarvold convert: -o names one scene file: give --output-dir DIR for several model files\n"},
      {{"convert", "m/showroom.zrf", "-o", "x.zrf"},
       2,
       "tarvold convert: x.zrf: the output is a scene file (.scene.json), glTF (.gltf, .glb), OBJ, FBX or COLLADA "
       "(.obj, .fbx, .dae)\n"},
      {{"convert", "index.zrf", "-o", "x.scene.json"},
       2,
       "tarvold convert: index.zrf: *GEOMOBJECT \"Plinth01\" (object 0): face 0 names vertex 9 of 5\n"},
      {{"convert", "bad.zrf", "-o", "x.scene.json"},
       2,
       "tarvold convert: bad.zrf: line 2: file header: the file ends here: more lines were expected\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Tarvold(c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.scene.json")));
}

// A model exported with --d3d: convert --d3d turns its records back to the host's axes, and the
// scene exported with --d3d gives the model again.
TEST(CliConvert, Direct3DFilesAreTurnedBack) {
  TempDir dir;
  for (const char* scene :
       {"examples/showroom.scene.json", "examples/physics_rig.scene.json", "tests/scenes/host_all_kinds.scene.json"}) {
    SCOPED_TRACE(scene);
    ASSERT_EQ(
        Tarvold({"export", SourcePath(scene), "-o", "d.zrf", "--format", "binary", "--d3d", "--no-prefs", "-q"}, dir)
            .status,
        0);
    const CliResult converted = Tarvold({"convert", "--d3d", "d.zrf", "-o", "d.scene.json"}, dir);
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_NE(converted.out.find("it exports to the same bytes"), std::string::npos) << converted.err;
    ASSERT_EQ(
        Tarvold({"export", "d.scene.json", "-o", "again.zrf", "--format", "binary", "--d3d", "--no-prefs", "-q"}, dir)
            .status,
        0);
    EXPECT_TRUE(ReadFile(dir.file("again.zrf")) == ReadFile(dir.file("d.zrf")));
    // The scene stands in the host's axes: exported without --d3d it is the plain export.
    ASSERT_EQ(
        Tarvold({"export", SourcePath(scene), "-o", "plain.zrf", "--format", "binary", "--no-prefs", "-q"}, dir).status,
        0);
    ASSERT_EQ(
        Tarvold({"export", "d.scene.json", "-o", "plain_again.zrf", "--format", "binary", "--no-prefs", "-q"}, dir)
            .status,
        0);
    const auto a = nlohmann::json::parse(Tarvold({"info", "--json", "plain.zrf"}, dir).out)["files"][0]["bounds"];
    const auto b = nlohmann::json::parse(Tarvold({"info", "--json", "plain_again.zrf"}, dir).out)["files"][0]["bounds"];
    EXPECT_EQ(a["world"], b["world"]);
  }
}

// glTF, and OBJ, FBX and COLLADA through Assimp: exported again, the model has the same world
// boxes (the size and the upright axes come back through the interchange loader); in glTF
// attachment points and data tags keep their kind.
TEST(CliConvert, GltfKeepsTheModelsSizeUprightAndItsHelpers) {
#ifndef TARVOLD_WRITES_GLTF
  GTEST_SKIP() << "this build writes no glTF (libtinygltf-dev is not installed)";
#endif
  TempDir dir;
  ASSERT_EQ(Tarvold({"export", SourcePath("examples/showroom.scene.json"), "-o", "m.zrf", "--format", "binary",
                     "--no-prefs", "-q"},
                    dir)
                .status,
            0);
  for (const char* out : {"m.glb", "m.gltf", "m.obj", "m.fbx", "m.dae"}) {
    SCOPED_TRACE(out);
    const CliResult converted = Tarvold({"convert", "m.zrf", "-o", out}, dir);
    ASSERT_EQ(converted.status, 0) << converted.err;
    const CliResult again = Tarvold({"export", out, "-o", "again.zrf", "--format", "binary", "--no-prefs", "-q"}, dir);
    ASSERT_EQ(again.status, 0) << again.err;
    const CliResult before = Tarvold({"info", "--json", "m.zrf"}, dir),
                    after = Tarvold({"info", "--json", "again.zrf"}, dir);
    const auto a = nlohmann::json::parse(before.out)["files"][0], b = nlohmann::json::parse(after.out)["files"][0];
    EXPECT_EQ(b["bounds"]["world"], a["bounds"]["world"]);
    // Assimp's OBJ, FBX and COLLADA exporters write no node metadata (the helpers become dummies)
    // and name the meshes their own way: the whole model's box is what they are held to.
    if (!std::string(out).starts_with("m.gl")) continue;
    for (const auto& mesh : a["bounds"]["meshes"]) {
      bool found = false;
      for (const auto& other : b["bounds"]["meshes"])
        if (other["name"] == mesh["name"]) {
          found = true;
          EXPECT_EQ(other["world"], mesh["world"]) << mesh["name"];
        }
      EXPECT_TRUE(found) << mesh["name"];
    }
    std::map<std::string, std::string> kinds;
    for (const auto& node : b["nodes"]) kinds[node["name"]] = node["typeName"];
    EXPECT_EQ(kinds["Grip01"], "*ZRID_ATTACHMENTPT");
    EXPECT_EQ(kinds["Info01"], "*ZRID_DATA_TAG");
    EXPECT_EQ(kinds["Spot01"], "*LIGHT");
    EXPECT_EQ(kinds["Camera01"], "*CAMERA");
  }
}

}  // namespace
