// tarvold export of interchange files, run as users run it, and the model files it writes
// read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>

#include "model/model_file.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/texture.h"
#include "records/userdata.h"
#include "tests/support/cli.h"
#include "tests/support/interchange_files.h"

namespace fs = std::filesystem;

namespace {

// The records of a binary model file by name.
class Model {
 public:
  explicit Model(const std::string& path) {
    MessageCapture quiet;
    ok = file.Read(path);
    EXPECT_TRUE(ok) << file.error;
    for (ZR_Object* o = file.objects.head; o; o = o->next)
      if (o->name) byName[*o->name] = o;
  }
  ZR_GeoObject* Geo(const std::string& name) {
    auto* g = dynamic_cast<ZR_GeoObject*>(byName.count(name) ? byName[name] : nullptr);
    EXPECT_NE(g, nullptr) << "no geometry object " << name;
    return g;
  }
  ZR_ModelFile file;
  std::map<std::string, ZR_Object*> byName;
  bool ok = false;
};

Point3 Row(const ZR_NodeTM& tm, int r) { return Point3(tm.tm[r][0], tm.tm[r][1], tm.tm[r][2]); }

// A box 1 wide and deep and 2 high along glTF's up axis (Y), standing on y = 0, each side with
// its own normal: 24 vertices, 12 faces.
std::string UprightBox() {
  struct Side {
    Point3 n, u, v;  // normal and the side's axes (u x v = n)
  };
  const Side sides[] = {
      {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)}, {Point3(-1, 0, 0), Point3(0, 0, 1), Point3(0, 1, 0)},
      {Point3(0, 1, 0), Point3(0, 0, 1), Point3(1, 0, 0)}, {Point3(0, -1, 0), Point3(1, 0, 0), Point3(0, 0, 1)},
      {Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 1, 0)}, {Point3(0, 0, -1), Point3(0, 1, 0), Point3(1, 0, 0)}};
  std::vector<float> positions, normals;
  std::vector<uint32_t> indices;
  uint32_t base = 0;
  for (const Side& s : sides) {
    const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corner) {
      const Point3 p = s.n * 0.5f + s.u * (0.5f * c[0]) + s.v * (0.5f * c[1]);
      // Half a unit wide, 2 high: y from 0 to 2.
      positions.insert(positions.end(), {p.x, (p.y + 0.5f) * 2.0f, p.z});
      normals.insert(normals.end(), {s.n.x, s.n.y, s.n.z});
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    base += 4;
  }
  return OneMeshGltf("Box", {{"POSITION", "VEC3", positions}, {"NORMAL", "VEC3", normals}}, indices);
}

TEST(InterchangeExport, YUpBoxStandsUprightWithTheSourceNormals) {
  TempDir dir;
  WriteFile(dir.file("box.gltf"), UprightBox());
  const CliResult run = Tarvold({"export", "box.gltf", "-o", "box.zrf", "--format", "binary"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Model model(dir.file("box.zrf"));
  ZR_GeoObject* box = model.Geo("Box");
  ASSERT_NE(box, nullptr);
  const ZR_Mesh& mesh = box->mesh;
  ASSERT_EQ(mesh.vertexCount, 24);
  ASSERT_EQ(mesh.faceCount, 12);
  // The node stands unrotated in the file, and so in the model: its mesh is turned upright.
  for (int r = 0; r < 4; ++r) ExpectNear(Row(box->nodeTM, r), Point3(r == 0, r == 1, r == 2));
  // Placed in the world by the node transform: x stays, the height runs up z from 0 to 2.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 24; ++i) {
    const Point3 v(mesh.vertices[3 * i], mesh.vertices[3 * i + 1], mesh.vertices[3 * i + 2]);
    const Point3 w =
        Row(box->nodeTM, 0) * v.x + Row(box->nodeTM, 1) * v.y + Row(box->nodeTM, 2) * v.z + Row(box->nodeTM, 3);
    lo = std::min(lo, w.z), hi = std::max(hi, w.z);
    EXPECT_NEAR(std::fabs(w.y), 0.5f, 1e-6f);
  }
  EXPECT_NEAR(lo, 0.0f, 1e-6f);
  EXPECT_NEAR(hi, 2.0f, 1e-6f);
  // Each corner's normal is its side's, the axis along which its face lies flat.
  for (int f = 0; f < 12; ++f) {
    int corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = mesh.faces[4 * f + k];
    for (int axis = 0; axis < 3; ++axis) {
      const float a = mesh.vertices[3 * corner[0] + axis];
      if (a != mesh.vertices[3 * corner[1] + axis] || a != mesh.vertices[3 * corner[2] + axis]) continue;
      // The side at z = 0 faces down, at z = 2 up; the others lie at -0.5 and 0.5.
      const float side = axis == 2 ? (a > 1.0f ? 1.0f : -1.0f) : (a > 0.0f ? 1.0f : -1.0f);
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(mesh.normals[12 * f + 3 + 3 * k + c], c == axis ? side : 0.0f, 1e-5f) << "face " << f;
    }
  }
}

// A pole 2 m high, as Blender writes an OBJ file (Y-up, lengths in metres, no unit in the file),
// in the model at the size asked for: its top's height after --units and the unit flags.
TEST(InterchangeExport, AnObjFileIsInMetresUnlessToldOtherwise) {
  TempDir dir;
  WriteFile(dir.file("pole.obj"), "o Pole\nv 0 0 0\nv 0.1 0 0\nv 0 2 0\nf 1 2 3\n");
  struct Case {
    std::vector<std::string> flags;
    float top;
  };
  const Case cases[] = {
      {{"--units", "meters"}, 2.0f},
      {{"--units", "centimeters"}, 200.0f},
      {{"--units", "generic"}, 2.0f},
      {{"--units", "meters", "--source-units", "centimeters"}, 0.02f},
      {{"--units", "inches", "--source-units", "inches"}, 2.0f},
      {{"--units", "meters", "--scale", "0.5"}, 1.0f},
      {{"--units", "feet", "--source-units", "inches", "--scale", "6"}, 1.0f},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"export", "pole.obj", "-o", "pole.zrf", "--format", "binary", "--no-prefs"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    std::string name;
    for (const std::string& f : c.flags) name += f + " ";
    SCOPED_TRACE(name);
    const CliResult run = Tarvold(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    Model model(dir.file("pole.zrf"));
    ZR_GeoObject* pole = model.Geo("Pole");
    ASSERT_NE(pole, nullptr);
    ASSERT_EQ(pole->mesh.vertexCount, 3);
    // The file's up (y) is the model's z, in the pole's unrotated frame.
    EXPECT_NEAR(pole->mesh.vertices[8], c.top, 1e-4f * c.top);
  }
  // -v says which unit was assumed; a scale with nothing to convert it is refused.
  const CliResult verbose =
      Tarvold({"export", "pole.obj", "-o", "pole.zrf", "--no-prefs", "--units", "meters", "-v"}, dir);
  EXPECT_NE(
      verbose.err.find("(one scene unit is 1 meter, assumed for a file without a unit; --source-units sets another)"),
      std::string::npos)
      << verbose.err;
  const CliResult generic = Tarvold({"export", "pole.obj", "-o", "pole.zrf", "--no-prefs", "--scale", "2"}, dir);
  EXPECT_EQ(generic.status, 2);
  EXPECT_NE(generic.err.find("--units generic converts nothing"), std::string::npos) << generic.err;
  for (const char* bad : {"0", "-1", "inf", "nan", "x"}) {
    const CliResult refused =
        Tarvold({"export", "pole.obj", "-o", "pole.zrf", "--units", "meters", "--scale", bad}, dir);
    EXPECT_EQ(refused.status, 2) << bad << ": " << refused.err;
  }
}

const std::string kCratePng = std::string("\x89PNG\r\n\x1a\n", 8) + "crate pixels";

// A binary glTF of a triangle whose material's base colour is the embedded image "crate".
std::string CrateGlb() {
  const std::string& png = kCratePng;
  const std::string bin = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + U32s({0, 1, 2}) + png;
  return Glb(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Tri", "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
    "materials": [{"name": "Crate", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
    "textures": [{"source": 0}], "images": [{"name": "crate", "bufferView": 2, "mimeType": "image/png"}],
    "buffers": [{"byteLength": )" +
                 std::to_string(bin.size()) + R"(}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12},
                    {"buffer": 0, "byteOffset": 48, "byteLength": )" +
                 std::to_string(png.size()) + R"(}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5125, "count": 3, "type": "SCALAR"}]})",
             bin);
}

TEST(InterchangeExport, EmbeddedTexturesAreCopiedBesideTheModel) {
  TempDir dir;
  const std::string& png = kCratePng;
  WriteFile(dir.file("crate.glb"), CrateGlb());
  fs::create_directory(dir.file("out"));
  const CliResult run = Tarvold(
      {"export", "crate.glb", "-o", "out/crate.zrf", "--format", "binary", "--copy-textures", "--depfile", "crate.d"},
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir.file("out/crate.png")), png);
  // The model depends on its source file; the texture written out of it is no file of the user's.
  EXPECT_EQ(ReadFile(dir.file("crate.d")), "out/crate.zrf: crate.glb\n");
  Model model(dir.file("out/crate.zrf"));
  ZR_Material* crate = dynamic_cast<ZR_Material*>(model.file.materials.head);
  ASSERT_NE(crate, nullptr);
  auto* texture = dynamic_cast<ZR_Texture*>(crate->textures.head);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->bitmap, "crate.png");
}

// Where the embedded texture's temporary folder goes: a relative TMPDIR is made absolute, so
// that --texture-root does not move the texture; where no folder can be made, the texture is
// named without a file, and no file of its name stands in for it.
TEST(InterchangeExport, EmbeddedTexturesComeFromTheirOwnFolderOnly) {
  struct Case {
    const char* tmpdir;
    bool copied;
    const char* bitmap;  // the texture record's file name
    const char* err;
  };
  for (const Case& c :
       {Case{"rel", true, "crate.png", ""},
        Case{"nowhere", false, "",
             "tarvold export: information: crate.glb: not read as it stands: embedded textures that could "
             "not be written out: crate.png\n"}}) {
    TempDir dir;
    WriteFile(dir.file("crate.glb"), CrateGlb());
    fs::create_directory(dir.file("rel"));
    fs::create_directory(dir.file("out"));
    WriteFile(dir.file("crate.png"), "the user's own crate.png");
    const CliResult run = Tarvold({"export", "crate.glb", "-o", "out/crate.zrf", "--format", "binary",
                                   "--copy-textures", "--texture-root", "elsewhere", "--depfile", "crate.d", "-q"},
                                  dir, {.environment = std::string("TMPDIR=") + c.tmpdir});
    ASSERT_EQ(run.status, 0) << c.tmpdir << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.tmpdir;
    if (c.copied)
      EXPECT_EQ(ReadFile(dir.file("out/crate.png")), kCratePng) << c.tmpdir;
    else
      EXPECT_FALSE(fs::exists(dir.file("out/crate.png"))) << c.tmpdir;
    EXPECT_EQ(ReadFile(dir.file("crate.d")), "out/crate.zrf: crate.glb\n") << c.tmpdir;
    Model model(dir.file("out/crate.zrf"));
    auto* crate = dynamic_cast<ZR_Material*>(model.file.materials.head);
    ASSERT_NE(crate, nullptr);
    auto* texture = dynamic_cast<ZR_Texture*>(crate->textures.head);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bitmap, c.bitmap) << c.tmpdir;
    EXPECT_EQ(texture->name, "crate.png") << c.tmpdir;
    // Nothing left in the temporary folder.
    EXPECT_TRUE(fs::is_empty(dir.file("rel"))) << c.tmpdir;
  }
}

// A bitmap path written on Windows whose folders and name differ in case from those on the disk
// is found, and named as the disk names it; a path whose file is not there is still not found.
TEST(InterchangeExport, TexturePathsAreMatchedWithoutRegardToCase) {
  struct Case {
    const char* mapped;   // the path in the material file
    const char* bitmap;   // the texture record's file name
    const char* missing;  // the file not found, as the reader looked for it below the folder, or none
  };
  for (const Case& c :
       {Case{"Maps/WOOD/Crate.PNG", "crate.png", nullptr}, Case{"./maps/../MAPS/wood/crate.png", "crate.png", nullptr},
        Case{"Maps/Stone/crate.png", "crate.png", "Maps/Stone/crate.png"}}) {
    TempDir dir;
    const std::string err = c.missing
                                ? "tarvold export: information: box.obj: not read as it stands: texture files not "
                                  "found: " +
                                      dir.file(c.missing) + "\n"
                                : "";
    fs::create_directories(dir.file("maps/wood"));
    WriteFile(dir.file("maps/wood/crate.png"), kCratePng);
    WriteFile(dir.file("box.mtl"), std::string("newmtl Wood\nmap_Kd ") + c.mapped + "\n");
    WriteFile(dir.file("box.obj"),
              "mtllib box.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl Wood\nf 1/1 2/2 3/3\n");
    const CliResult run = Tarvold({"export", "box.obj", "-o", "box.zrf", "--format", "binary", "-q"}, dir);
    ASSERT_EQ(run.status, 0) << c.mapped << ": " << run.err;
    EXPECT_EQ(run.err, err) << c.mapped;
    Model model(dir.file("box.zrf"));
    auto* wood = dynamic_cast<ZR_Material*>(model.file.materials.head);
    ASSERT_NE(wood, nullptr);
    auto* texture = dynamic_cast<ZR_Texture*>(wood->textures.head);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bitmap, c.bitmap) << c.mapped;
  }
}

// A node moved along glTF's X from 0 to 3 in one second (frames 0 to 30).
TEST(InterchangeExport, FrameExportsThatPose) {
  TempDir dir;
  WriteFile(dir.file("slide.gltf"), TranslationKeysGltf("Slide", {0, 1}, {0, 0, 0, 3, 0, 0}));
  struct Case {
    std::vector<std::string> frame;
    float x;
  };
  for (const Case& c :
       {Case{{}, 0.0f}, Case{{"--frame", "15"}, 1.5f}, Case{{"--frame", "30"}, 3.0f}, Case{{"--frame", "90"}, 3.0f}}) {
    std::vector<std::string> args{"export", "slide.gltf", "-o", "slide.zrf", "--format", "binary"};
    args.insert(args.end(), c.frame.begin(), c.frame.end());
    const CliResult run = Tarvold(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    Model model(dir.file("slide.zrf"));
    ZR_GeoObject* slide = model.Geo("Slide");
    ASSERT_NE(slide, nullptr);
    ExpectNear(Row(slide->nodeTM, 3), Point3(c.x, 0, 0));
  }
}

TEST(InterchangeExport, FilesThatCannotBeReadExitWithTheirReason) {
  TempDir dir;
  WriteFile(dir.file("cut.gltf"), R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [)");
  WriteFile(dir.file("noise.fbx"), "this is no FBX file at all");
  for (const char* file : {"cut.gltf", "noise.fbx", "missing.dae"}) {
    const CliResult run = Tarvold({"export", file, "-o", "out.zrf"}, dir);
    EXPECT_EQ(run.status, 2) << file;
    // "tarvold export: FILE: REASON", one line.
    const std::string prefix = std::string("tarvold export: ") + file + ": ";
    EXPECT_TRUE(run.err.starts_with(prefix)) << run.err;
    EXPECT_GT(run.err.size(), prefix.size() + 1) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_FALSE(fs::exists(dir.file("out.zrf"))) << file;
  }
}

TEST(InterchangeExport, UnreadPartsAreNamedInOneInformationMessage) {
  TempDir dir;
  // A triangle with a morph target that moves its first corner.
  WriteFile(
      dir.file("morph.gltf"),
      OneMeshGltf("Tri", {{"POSITION", "VEC3", {0, 0, 0, 1, 0, 0, 0, 1, 0}}, {"", "VEC3", {0, 0, 1, 0, 0, 0, 0, 0, 0}}},
                  {0, 1, 2}, ", \"targets\": [{\"POSITION\": 1}]"));
  const CliResult run = Tarvold({"export", "morph.gltf", "-o", "morph.zrf", "-q"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "tarvold export: information: morph.gltf: not read as it stands: morph targets: Tri\n");
  EXPECT_TRUE(fs::exists(dir.file("morph.zrf")));
}

TEST(InterchangeExport, FormatsListsTheReadableInputs) {
  TempDir dir;
  const CliResult run = Tarvold({"formats"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* pattern : {"*.scene.json", "*.gltf", "*.glb", "*.fbx", "*.obj", "*.dae", "*.3ds"})
    EXPECT_NE(("\n" + run.out).find(std::string("\n") + pattern + " "), std::string::npos) << pattern << " in\n"
                                                                                           << run.out;
  EXPECT_TRUE(run.out.starts_with("*.scene.json ")) << run.out;
}

// The example scene's glTF twin: the same records as the scene file, in the same places.
TEST(InterchangeExport, ShowroomTwinRoundTripsThroughDump) {
  TempDir dir;
  const CliResult run = Tarvold(
      {"export", SourcePath("examples/showroom.gltf"), "-o", "gltf.zrf", "--format", "both", "--units", "centimeters"},
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const CliResult dump = Tarvold({"dump", "gltf.zrf"}, dir);
  ASSERT_EQ(dump.status, 0) << dump.err;
  // The binary form has no spot shape: a dump reads it as "Rect".
  const std::regex spotShape("(\\t*\\*LIGHT_SPOTSHAPE\\t)[A-Za-z]*\\r\\n");
  EXPECT_EQ(dump.out, std::regex_replace(ReadFile(dir.file("gltf_txt.zrf")), spotShape, "$1Rect\r\n"));

  ASSERT_EQ(Tarvold({"export", SourcePath("examples/showroom.scene.json"), "-o", "json.zrf", "--format", "binary"}, dir)
                .status,
            0);
  Model gltf(dir.file("gltf.zrf")), json(dir.file("json.zrf"));
  std::vector<std::pair<int, std::string>> kindsG, kindsJ;
  for (ZR_Object* o = gltf.file.objects.head; o; o = o->next) kindsG.emplace_back(o->type, o->name.value_or(""));
  for (ZR_Object* o = json.file.objects.head; o; o = o->next) kindsJ.emplace_back(o->type, o->name.value_or(""));
  EXPECT_EQ(kindsG, kindsJ);
  // Where the scene file places them, in centimetres (the glTF file has metres).
  struct Place {
    const char* node;
    Point3 position;
  };
  for (const Place& p :
       {Place{"Plinth01", Point3(0, 0, 0)}, Place{"Crate01", Point3(0, 0, 20)}, Place{"Spot01", Point3(120, -120, 160)},
        Place{"Camera01", Point3(0, -250, 90)}, Place{"Grip01", Point3(0, 0, 42)}, Place{"Sign01", Point3(50, 0, 0)}}) {
    const ZR_Object* o = gltf.byName[p.node];
    const ZR_NodeTM* tm = nullptr;
    if (auto* g = dynamic_cast<const ZR_GeoObject*>(o)) tm = &g->nodeTM;
    if (auto* t = dynamic_cast<const ZR_TargetedNode*>(o)) tm = &t->nodeTM;
    if (auto* u = dynamic_cast<const ZR_UserDataNode*>(o)) tm = &u->nodeTM;
    ASSERT_NE(tm, nullptr) << p.node;
    ExpectNear(Row(*tm, 3), p.position, 1e-3f);
  }
}

}  // namespace
