// tarvold render: pictures of model files with known answers, counted pixel by pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/image.h"
#include "tests/support/cli.h"

namespace fs = std::filesystem;
using render::Image;
using render::Rgb;

namespace {

// The quad x, z in -1..1 at y = 0, facing -y (the front view's eye), its corners' texture
// coordinates 0..1 with (0, 0) at the bottom left as seen from the front.
const char* kQuadMesh = R"({"type": "mesh",
  "vertices": [[-1, 0, -1], [1, 0, -1], [1, 0, 1], [-1, 0, 1]], "faces": [[0, 1, 2], [0, 2, 3]],
  "uv": {"vertices": [[0, 0], [1, 0], [1, 1], [0, 1]], "faces": [[0, 1, 2], [0, 2, 3]]}})";

std::string QuadScene(const std::string& material, const std::string& node) {
  return std::string(
             R"({"version": 1, "maps": [{"name": "Quad", "file": "quad.ppm"}, {"name": "Gone", "file": "missing.ppm"}],
    "materials": [{"name": "Textured", "diffuse": [1, 1, 1], "maps": {"diffuse": {"map": "Quad"}}},
                  {"name": "Lost", "diffuse": [0.1, 0.2, 0.9], "maps": {"diffuse": {"map": "Gone"}}}],
    "nodes": [{"name": "Quad", "backfaceCull": true, "material": ")") +
         material + R"(", "object": )" + kQuadMesh + node + "}]}";
}

// A binary PPM of 8 x 8 pixels: red top left, green top right, blue bottom left, white bottom
// right (rows from the top, as the format stores them).
std::string QuadrantsPpm() {
  std::string ppm = "P6\n8 8\n255\n";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool right = x >= 4, bottom = y >= 4;
      const Rgb c = !bottom ? (right ? Rgb{0, 255, 0} : Rgb{255, 0, 0}) : (right ? Rgb{255, 255, 255} : Rgb{0, 0, 255});
      ppm += char(c.r);
      ppm += char(c.g);
      ppm += char(c.b);
    }
  return ppm;
}

Image ReadPng(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Image image;
  std::string why;
  EXPECT_TRUE(render::DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, why)) << path << ": " << why;
  return image;
}

// Which of the quadrant colours a lit pixel shows ('r', 'g', 'b', 'w'), '?' for none.
char Hue(Rgb c) {
  const int r = c.r, g = c.g, b = c.b;
  if (r > 80 && g > 80 && b > 80 && std::abs(r - g) < 40 && std::abs(g - b) < 40) return 'w';
  if (r > 2 * g + 20 && r > 2 * b + 20) return 'r';
  if (g > 2 * r + 20 && g > 2 * b + 20) return 'g';
  if (b > 2 * r + 20 && b > 2 * g + 20) return 'b';
  return '?';
}

bool Near(Rgb a, Rgb b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

struct CliRender : ::testing::Test {
  // Exports scene (JSON text) to name.zrf in the binary form.
  void Export(const std::string& scene, const std::string& name, const std::vector<std::string>& extra = {}) {
    WriteFile(dir.file(name + ".scene.json"), scene);
    std::vector<std::string> args{"export",     name + ".scene.json", "-o",     name + ".zrf",
                                  "--no-prefs", "--format",           "binary", "-q"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliResult r = Tarvold(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  CliResult Render(const std::vector<std::string>& args) {
    std::vector<std::string> all{"render"};
    all.insert(all.end(), args.begin(), args.end());
    return Tarvold(all, dir);
  }
  TempDir dir;
};

}  // namespace

// A cube of side 1 framed from the front fills 80% of the picture's width: 200 x 200 pixels of
// its front face in the middle of a 250 x 400 picture (x 25 to 224, y 100 to 299), nothing else
// in that colour.
TEST_F(CliRender, AUnitCubeFromTheFrontFillsTheExpectedSquare) {
  Export(R"({"version": 1, "nodes": [{"name": "Cube", "object": {"type": "box", "size": [1, 1, 1]}}]})", "cube");
  const CliResult r = Render({"cube.zrf", "-o", "cube.png", "--view", "front", "--size", "250x400"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote cube.png (250x400, front view)\n");
  const Image image = ReadPng(dir.file("cube.png"));
  ASSERT_EQ(image.width, 250);
  ASSERT_EQ(image.height, 400);
  const Rgb face = image.At(125, 200);
  EXPECT_NE(face, image.At(2, 200)) << "the face has the background's colour";
  int count = 0, left = 1000, right = -1, top = 1000, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (Near(image.At(x, y), face)) {
        ++count;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_EQ(count, 200 * 200);
  EXPECT_EQ(left, 25);
  EXPECT_EQ(right, 224);
  EXPECT_EQ(top, 100);
  EXPECT_EQ(bottom, 299);
}

// The bitmap's top left corner is at the quad's top left (texture coordinate (0, 1)): a flip of
// U or V puts another colour there.
TEST_F(CliRender, ATexturedQuadShowsItsTexturesCornersInTheirCorners) {
  WriteFile(dir.file("quad.ppm"), QuadrantsPpm());
  Export(QuadScene("Textured", ""), "quad");
  for (const bool perspective : {false, true}) {
    std::vector<std::string> args{"quad.zrf", "-o", "quad.png", "--view", "front", "--size", "300x300"};
    if (perspective) args.push_back("--perspective");
    const CliResult r = Render(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Image image = ReadPng(dir.file("quad.png"));
    // The quad spans 240 pixels (parallel) or 179 (perspective: its bounding sphere fills 90% of
    // 40 degrees) around the centre; 60 pixels from the centre lies inside each quarter.
    EXPECT_EQ(Hue(image.At(150 - 60, 150 - 60)), 'r') << "top left, perspective " << perspective;
    EXPECT_EQ(Hue(image.At(150 + 60, 150 - 60)), 'g') << "top right";
    EXPECT_EQ(Hue(image.At(150 - 60, 150 + 60)), 'b') << "bottom left";
    EXPECT_EQ(Hue(image.At(150 + 60, 150 + 60)), 'w') << "bottom right";
  }
}

// A bitmap that is not there: the material's own colour (blue), and a note naming the bitmap,
// the material and where it was looked for; the picture is still written.
TEST_F(CliRender, AMissingBitmapDrawsTheMaterialsColourAndSaysSo) {
  Export(QuadScene("Lost", ""), "lost");
  const CliResult r = Render({"lost.zrf", "--view", "front", "--size", "300x300", "--texture-root", "maps"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "tarvold render: lost.zrf: the bitmap \"missing.ppm\" of the material \"Lost\" was not found "
            "(looked in ., textures, maps): drawn in the material's colour\n");
  const Image image = ReadPng(dir.file("lost.png"));
  EXPECT_EQ(Hue(image.At(150, 150)), 'b');
}

// A node scaled by -1 along x mirrors: its faces are wound the other way in the file, so that
// their fronts still face the front view; culled there, the quad would vanish. Seen from the
// back, its culled back faces do vanish.
TEST_F(CliRender, AMirroredNodesFacesAreNotCulled) {
  WriteFile(dir.file("quad.ppm"), QuadrantsPpm());
  Export(QuadScene("Textured", R"(, "transform": {"scale": [-1, 1, 1]})"), "mirror");
  ASSERT_EQ(Render({"mirror.zrf", "--view", "front", "--size", "300x300"}).status, 0);
  Image image = ReadPng(dir.file("mirror.png"));
  // Mirrored in x: the red quarter is now at the top right.
  EXPECT_EQ(Hue(image.At(150 + 90, 150 - 90)), 'r');
  EXPECT_EQ(Hue(image.At(150 - 90, 150 + 90)), 'w');
  const Rgb background = image.At(295, 5);
  ASSERT_EQ(Render({"mirror.zrf", "--view", "back", "--size", "300x300"}).status, 0);
  image = ReadPng(dir.file("mirror.png"));
  EXPECT_EQ(image.At(150 - 90, 150 - 90), background);
  EXPECT_EQ(image.At(150 + 90, 150 + 90), background);
}

// An OBJ file is Y-up: the exporter turns it upright (its +Y to the host's +Z), and the top view
// looks down on what was its +Y side: the green quad above, not the red one below.
TEST_F(CliRender, TheTopViewOfAYUpSourceExportedUprightShowsItsTop) {
  WriteFile(dir.file("two.mtl"), "newmtl Top\nKd 0 1 0\nnewmtl Bottom\nKd 1 0 0\n");
  WriteFile(dir.file("two.obj"),
            "mtllib two.mtl\n"
            "v -1 1 1\nv 1 1 1\nv 1 1 -1\nv -1 1 -1\n"
            "v -1 -1 1\nv -1 -1 -1\nv 1 -1 -1\nv 1 -1 1\n"
            "vn 0 1 0\nvn 0 -1 0\n"
            "usemtl Top\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n"
            "usemtl Bottom\nf 5//2 6//2 7//2\nf 5//2 7//2 8//2\n");
  const CliResult e = Tarvold({"export", "two.obj", "-o", "two.zrf", "--no-prefs", "--format", "binary", "-q"}, dir);
  ASSERT_EQ(e.status, 0) << e.err;
  ASSERT_EQ(Render({"two.zrf", "--view", "top", "--size", "200x200"}).status, 0);
  EXPECT_EQ(Hue(ReadPng(dir.file("two.png")).At(100, 100)), 'g');
}

// The same file and options give the same bytes, a PNG file.
TEST_F(CliRender, TheSameFileGivesTheSameBytesTwice) {
  const fs::path examples = fs::path(TARVOLD_SOURCE_DIR) / "examples";
  fs::copy_file(examples / "showroom.zrf", dir.file("showroom.zrf"));
  fs::create_directories(dir.file("textures"));
  fs::copy_file(examples / "textures" / "crate.bmp", dir.file("textures/crate.bmp"));
  ASSERT_EQ(Render({"showroom.zrf", "-o", "a.png", "--frame-all", "--wireframe", "--normals", "-q"}).status, 0);
  const CliResult r = Render({"showroom.zrf", "-o", "b.png", "--frame-all", "--wireframe", "--normals", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  const std::string a = ReadFile(dir.file("a.png"));
  EXPECT_EQ(a.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(a, ReadFile(dir.file("b.png")));
}

// A damaged file is refused with the message tarvold info gives, exit 2, and no picture.
TEST_F(CliRender, ADamagedFileIsRefusedAsInfoRefusesIt) {
  const std::string whole = ReadFile((fs::path(TARVOLD_SOURCE_DIR) / "examples" / "showroom.zrf").string());
  WriteFile(dir.file("cut.zrf"), whole.substr(0, whole.size() / 2));
  const CliResult info = Tarvold({"info", "cut.zrf"}, dir);
  const CliResult r = Render({"cut.zrf"});
  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(info.err.rfind("tarvold info: ", 0), 0u) << info.err;
  EXPECT_EQ(r.err, "tarvold render: " + info.err.substr(std::string("tarvold info: ").size()));
  EXPECT_FALSE(fs::exists(dir.file("cut.png")));
}

TEST_F(CliRender, BadSizesAreRefused) {
  for (const char* size : {"800", "0x600", "16x8193", "x600", "800x", "8e2x600", "-800x600"}) {
    const CliResult r = Render({"any.zrf", "--size", size});
    EXPECT_EQ(r.status, 2) << size;
    EXPECT_NE(r.err.find("--size: '" + std::string(size) + "' is not WIDTHxHEIGHT"), std::string::npos) << r.err;
  }
}

// examples/showroom.zrf, which the README renders, is what exporting its scene writes.
TEST_F(CliRender, TheShippedShowroomModelIsTheExportOfItsScene) {
  const fs::path examples = fs::path(TARVOLD_SOURCE_DIR) / "examples";
  const CliResult r = Tarvold(
      {"export", (examples / "showroom.scene.json").string(), "-o", "s.zrf", "--no-prefs", "--format", "binary", "-q"},
      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.file("s.zrf")), ReadFile((examples / "showroom.zrf").string()))
      << "refresh it: tarvold export examples/showroom.scene.json -o examples/showroom.zrf --no-prefs --format binary";
}

// export --preview draws every model of a batch beside it as tarvold render draws it with the
// export's axes and units, and the dependency file counts the pictures among its outputs.
TEST_F(CliRender, ExportPreviewDrawsEachModelBesideIt) {
  WriteFile(dir.file("quad.ppm"), QuadrantsPpm());
  WriteFile(dir.file("quad.scene.json"), QuadScene("Textured", ""));
  WriteFile(dir.file("cube.scene.json"), R"({"version": 1, "nodes": [{"name": "Cube", "object": {"type": "box"}}]})");
  const CliResult r =
      Tarvold({"export", "cube.scene.json", "quad.scene.json", "--output-dir", "out", "--depfile", "out/deps.d",
               "--no-prefs", "--format", "binary", "--d3d", "--units", "meters", "--preview"},
              dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("cube.scene.json: drew out/cube.png (800x600, iso view)\n"), std::string::npos) << r.out;
  // quad.ppm lies beside the scene, not beside the model: the game would not find it there.
  EXPECT_NE(r.err.find("out/quad.zrf: the bitmap \"quad.ppm\" of the material \"Textured\" was not found"),
            std::string::npos)
      << r.err;
  for (const char* model : {"cube", "quad"}) {
    const std::string png = std::string("out/") + model + ".png";
    ASSERT_EQ(
        Render({std::string("out/") + model + ".zrf", "-o", "again.png", "--d3d", "--units", "meters", "-q"}).status,
        0);
    EXPECT_EQ(ReadFile(dir.file(png)), ReadFile(dir.file("again.png"))) << png;
  }
  const std::string deps = ReadFile(dir.file("out/deps.d"));
  EXPECT_NE(deps.find("out/cube.zrf out/cube.png: cube.scene.json\n"), std::string::npos) << deps;
  EXPECT_NE(deps.find("out/quad.zrf out/quad.png: quad.scene.json"), std::string::npos) << deps;

  // The text form is drawn too.
  const CliResult text =
      Tarvold({"export", "cube.scene.json", "-o", "t.zrf", "--no-prefs", "--format", "text", "--preview"}, dir);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(ReadFile(dir.file("t.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// docs/showroom.png, the README's picture, is what the README's command draws.
TEST_F(CliRender, TheReadmesPictureIsWhatItsCommandDraws) {
  const fs::path examples = fs::path(TARVOLD_SOURCE_DIR) / "examples";
  const CliResult r = Render({(examples / "showroom.zrf").string(), "-o", "showroom.png", "--view", "iso", "-q"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ReadFile(dir.file("showroom.png")) ==
              ReadFile((fs::path(TARVOLD_SOURCE_DIR) / "docs" / "showroom.png").string()))
      << "refresh it: tarvold render examples/showroom.zrf -o docs/showroom.png --view iso";
}
