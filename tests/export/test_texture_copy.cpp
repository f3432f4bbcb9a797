// Copying the bitmaps of an export's materials next to its model file, with real files in a
// temporary folder. The platform's file calls are counted on their way through.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "export/export_driver.h"
#include "export/texture_copy.h"
#include "format/settings.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {
// One set of counts serves the whole program, so a check on it means something only after a reset:
// SetUp zeroes it for each test of the fixture, and tests that look at several rounds or exports
// zero it again themselves.
struct FileCalls {
  int find = 0, create = 0, copy = 0;
  int Total() const { return find + create + copy; }
} calls;

// RTLD_NEXT starts the search after the object that holds this code, so it finds the platform's
// own function. A plain call by name would bind to the counting function again and never end. F
// has to match the real signature exactly, because the cast checks nothing.
template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

// The export layer's calls bind to these, which count them and pass them on to the platform.
extern "C" HANDLE FindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data) {
  // Counted before the call is passed on, so a call that fails counts as well.
  ++calls.find;
  // Being static, the lookup runs on the first call only, and later calls reuse the pointer.
  static auto next = Next<HANDLE (*)(LPCSTR, LPWIN32_FIND_DATAA)>("FindFirstFileA");
  return next(name, data);
}
extern "C" BOOL CreateDirectoryA(LPCSTR name, void* security) {
  ++calls.create;
  static auto next = Next<BOOL (*)(LPCSTR, void*)>("CreateDirectoryA");
  return next(name, security);
}
extern "C" BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  // The copy itself still happens, which lets a test check both the number of calls and the
  // contents that arrive.
  ++calls.copy;
  static auto next = Next<BOOL (*)(LPCSTR, LPCSTR, BOOL)>("CopyFileA");
  return next(from, to, failIfExists);
}

namespace {

// A temporary folder with bitmaps in art/ and a models/ folder, a scene whose materials use the
// bitmaps, and settings with copying on.
struct TextureCopy : ::testing::Test {
  // exportSettings is a global, so it is saved whole here and put back in TearDown; otherwise one
  // test's options would leak into the next. Resetting it to the defaults first makes a test
  // depend only on the options it sets itself.
  void SetUp() override {
    saved = exportSettings;
    exportSettings = ExportSettings();
    exportSettings.copyTextures = true;
    fs::create_directories(dir.file("art"));
    fs::create_directories(dir.file("models"));
    // Each file's contents spell out its own name, so a check of the contents tells which bitmap
    // arrived, not merely that some file did.
    for (const char* name : {"wood.bmp", "stone.png", "inner.png", "other.png", "disabled.png", "sub.png"})
      WriteFile(dir.file("art/") + name, std::string("pixels of ") + name);
    // Zeroed last, so file calls made while preparing the folders do not count.
    calls = FileCalls();
  }
  void TearDown() override { exportSettings = saved; }

  std::string Art(const std::string& name) const { return dir.file("art/" + name); }
  std::string Model(const std::string& name) const { return dir.file("models/" + name); }

  // Loads the scene (maps and materials as JSON text, with ART/ standing for the art folder).
  void Load(std::string maps, std::string materials) {
    // Every ART/ is replaced, with the search starting over each time: ART/wood.bmp becomes the
    // temporary folder's art/wood.bmp. The loop ends because the inserted path ends in lower-case
    // art/; a temporary path that itself held ART/ would keep it going.
    for (std::string* s : {&maps, &materials})
      for (size_t at; (at = s->find("ART/")) != std::string::npos;) s->replace(at, 4, dir.file("art/"));
    // The two texts are the insides of JSON arrays, so several entries are joined by commas. The
    // assignment destroys the scene loaded before, and Copy only adds to exporter.materialList, so
    // a test that loads again clears that list before the next Copy.
    scene = SceneFromJson(R"({"version": 1, "maps": [)" + maps + R"(], "materials": [)" + materials + "]}");
    ASSERT_TRUE(scene);
  }
  // Copies for the named materials, as an export that wrote models/car.zrf would.
  void Copy(std::initializer_list<const char*> names, const std::string& model = "") {
    // The materials enter the list in the order of the names given, not in scene order. A name
    // that no material has is passed over silently.
    for (const char* name : names)
      for (Mtl* m : scene->materials)
        if (m->GetName() == name) exporter.materialList.Add(m);
    // Set by hand, since no ExportTo runs here. The target folder is worked out from the folder
    // part of this name, so models/car.zrf sends the bitmaps to models/ or a subfolder of it.
    exporter.modelFileName = model.empty() ? Model("car.zrf") : model;
    exporter.modelWritten = true;
    exporter.CopyTextures();
  }

  ExportSettings saved;
  // Members are destroyed in reverse order: the exporter goes before the scene whose materials it
  // was given, and the folder outlasts both.
  TempDir dir;
  std::unique_ptr<host::Scene> scene;
  ExportDriver exporter;
  // Gathers messages for the whole test, so a test with several rounds that expects exactly one
  // message clears it in between.
  MessageCapture capture;
};

// A path as a JSON string's contents (backslashes escaped).
std::string Json(const std::string& path) {
  // Only backslashes are handled: models\tex comes out with its backslash doubled. A quote or
  // control character in the path would still break the JSON.
  std::string out;
  for (char c : path) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// Both texts are single array entries without brackets, so a test can append another entry after a
// comma. The ART/ in the first still has to be replaced before the scene is read.
const char* kWood = R"({"name": "Wood", "file": "ART/wood.bmp"})";
const char* kWoodMaterial = R"({"name": "M", "maps": {"diffuse": {"map": "Wood"}}})";

TEST_F(TextureCopy, IntoANewSubfolder) {
  exportSettings.textureSubfolder = "tex";
  Load(kWood, kWoodMaterial);
  Copy({"M"});
  EXPECT_EQ(ReadFile(Model("tex/wood.bmp")), "pixels of wood.bmp");
  // The folder is one level deep and missing, so exactly one call makes it.
  EXPECT_EQ(calls.create, 1);
  EXPECT_EQ(calls.copy, 1);
  EXPECT_TRUE(capture.messages.empty());
}

TEST_F(TextureCopy, EmptySubfolderMeansTheModelsFolder) {
  Load(kWood, kWoodMaterial);
  Copy({"M"});
  EXPECT_EQ(ReadFile(Model("wood.bmp")), "pixels of wood.bmp");
  // SetUp already made models/, so there is nothing to create.
  EXPECT_EQ(calls.create, 0);
  EXPECT_TRUE(capture.messages.empty());
}

TEST_F(TextureCopy, SubfolderOfSeveralLevels) {
  // All three spellings must come down to tex and then maps: either separator splits, empty parts
  // between or after separators drop out, and a leading separator does not turn the subfolder into
  // an absolute path.
  const char* subfolders[] = {"tex/maps", "tex\\maps\\", "/tex//maps"};
  for (const char* sub : subfolders) {
    // Without this, the second and third spellings would find the folders and the copy left by the
    // first, and would pass without doing anything.
    fs::remove_all(Model("tex"));
    exportSettings.textureSubfolder = sub;
    Load(kWood, kWoodMaterial);
    exporter.materialList.Clear();
    Copy({"M"});
    EXPECT_EQ(ReadFile(Model("tex/maps/wood.bmp")), "pixels of wood.bmp") << sub;
  }
  EXPECT_TRUE(capture.messages.empty());
}

// The bitmap already lies where its copy would go. No copy call may be made, and no message
// either: this is neither a failure nor a clash of names.
TEST_F(TextureCopy, NeverOntoItself) {
  exportSettings.textureSubfolder = "tex";
  fs::create_directories(Model("tex"));
  // These contents differ from those of art/wood.bmp, so the last check would also notice if that
  // bitmap had been copied here.
  WriteFile(Model("tex/wood.bmp"), "already here");
  // The same file named with doubled and backslash separators is still the same file.
  const std::string names[] = {Model("tex/wood.bmp"), dir.file("models//tex/wood.bmp"),
                               dir.file("models\\tex\\wood.bmp")};
  for (const std::string& name : names) {
    // Zeroed for each spelling, so that a failure points at the name that caused it.
    calls = FileCalls();
    Load(R"({"name": "Wood", "file": ")" + Json(name) + "\"}", kWoodMaterial);
    exporter.materialList.Clear();
    Copy({"M"});
    EXPECT_EQ(calls.copy, 0) << name;
  }
  EXPECT_EQ(ReadFile(Model("tex/wood.bmp")), "already here");
  EXPECT_TRUE(capture.messages.empty());
}

// Two materials name the same bitmap, and each use makes its own copy call; an earlier copy from
// the same source is not a reason to skip. The older file has to give way, which a copy told to
// fail on an existing target would not allow.
TEST_F(TextureCopy, UsedTwiceIsCopiedTwiceOverAnOlderCopy) {
  WriteFile(Model("wood.bmp"), "an older copy");
  Load(kWood, std::string(kWoodMaterial) + R"(, {"name": "N", "maps": {"bump": {"map": "Wood"}}})");
  Copy({"M", "N"});
  EXPECT_EQ(calls.copy, 2);
  EXPECT_EQ(ReadFile(Model("wood.bmp")), "pixels of wood.bmp");
}

// The target's name is what follows the last separator, and a backslash must count as one here
// too. Otherwise the whole source path would be taken for the file name.
TEST_F(TextureCopy, SourceWithBackslashesGivesItsLastComponent) {
  std::string file = Art("wood.bmp");
  std::replace(file.begin(), file.end(), '/', '\\');
  Load(R"({"name": "Wood", "file": ")" + Json(file) + "\"}", kWoodMaterial);
  Copy({"M"});
  EXPECT_EQ(ReadFile(Model("wood.bmp")), "pixels of wood.bmp");
}

// The copy walks from each listed material through its enabled slots into sub-maps and
// sub-materials. Each bitmap sits at a different point of that walk, so the files that turn up in
// models/ show which branches are followed.
TEST_F(TextureCopy, WhichMapsAreVisited) {
  Load(R"({"name": "Wood", "file": "ART/wood.bmp"},
          {"name": "Disabled", "file": "ART/disabled.png"},
          {"name": "Inner", "file": "ART/inner.png"},
          {"name": "Mask", "class": "other", "classId": [1536, 0], "className": "Mask", "subMaps": ["Inner"]},
          {"name": "Other", "file": "ART/other.png"},
          {"name": "Sub", "file": "ART/sub.png"},
          {"name": "Stone", "file": "ART/stone.png", "subMaps": [null, "Sub"]},
          {"name": "Empty"})",
       R"({"name": "Std", "maps": {"diffuse": {"map": "Wood"}, "opacity": {"map": "Disabled", "enabled": false},
                                    "bump": {"map": "Mask"}, "specular": {"map": "Stone"},
                                    "reflection": {"map": "Empty"}}},
          {"name": "Child", "maps": {"diffuse": {"map": "Wood"}}},
          {"name": "Toon", "class": "other", "classId": [4660, 1], "className": "Toon",
           "maps": {"diffuse": {"map": "Other"}}, "subMaterials": [null, "Child"]})");
  // Child is left out on purpose: it can be reached only through Toon's sub-materials, past the
  // null one. That shows a material of another class is entered for its children while its own
  // maps are ignored.
  Copy({"Std", "Toon"});
  struct Case {
    const char* file;
    bool copied;
  };
  const Case cases[] = {
      {"wood.bmp", true},       // an enabled slot
      {"stone.png", true},      // another enabled slot
      {"sub.png", true},        // a sub-map of a copied bitmap, past an empty sub-map slot
      {"disabled.png", false},  // a disabled slot
      {"inner.png", true},      // inside a map of another class: the model file names it too
      {"other.png", false},     // a material of another class
  };
  // Existence cannot show that wood.bmp was copied twice, which is why the calls are counted as
  // well.
  for (const Case& k : cases) EXPECT_EQ(fs::exists(Model(k.file)), k.copied) << k.file;
  // Wood twice (Std, then Toon's sub-material Child), inner, stone, sub; the empty bitmap has no
  // file.
  EXPECT_EQ(calls.copy, 5);
  // The bitmap without a file is skipped silently, not reported as missing.
  EXPECT_TRUE(capture.messages.empty());
}

TEST_F(TextureCopy, OptionOffMakesNoFileCall) {
  exportSettings.copyTextures = false;
  // A subfolder is set so that a folder made needlessly would show up too.
  exportSettings.textureSubfolder = "tex";
  Load(kWood, kWoodMaterial);
  Copy({"M"});
  // The total includes the find calls, so the source is not even looked for.
  EXPECT_EQ(calls.Total(), 0);
  EXPECT_FALSE(fs::exists(Model("tex")));
}

TEST_F(TextureCopy, BitmapsThatCannotBeCopiedAreListedOnce) {
  // A plain file with the folder's name makes creating anything below it fail. It plays no part in
  // the first half, where the subfolder is empty.
  WriteFile(Model("in the way"), "a file where a folder should be");
  Load(R"({"name": "Gone", "file": "ART/missing.tga"}, {"name": "Wood", "file": "ART/wood.bmp"})",
       R"({"name": "A", "maps": {"diffuse": {"map": "Gone"}, "bump": {"map": "Wood"}}},
          {"name": "B", "maps": {"diffuse": {"map": "Gone"}}})");
  Copy({"A", "B"});
  // The other bitmap is still copied, and the export is not undone.
  EXPECT_EQ(ReadFile(Model("wood.bmp")), "pixels of wood.bmp");
  // Gone is used by both A and B, yet there is one message and it names the file once.
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].caption, "Quorvex Information");
  EXPECT_EQ(capture.messages[0].text,
            "1 bitmap could not be copied:\n" + Art("missing.tga") + ": the file was not found");

  // A subfolder that cannot be made: each bitmap is listed with the reason.
  capture.messages.clear();
  exportSettings.textureSubfolder = "in the way/tex";
  exporter.materialList.Clear();
  Copy({"A"});
  ASSERT_EQ(capture.messages.size(), 1u);
  // The missing bitmap is given this reason as well, not its own: when the folder cannot be made,
  // that is what is reported for every bitmap meant for it.
  const std::string reason = ": the folder " + Model("in the way/tex") + " could not be created";
  const std::string& text = capture.messages[0].text;
  // rfind with position 0 can match only at the start of the text, so this checks a prefix.
  EXPECT_EQ(text.rfind("2 bitmaps could not be copied:\n" + Art("missing.tga") + reason, 0), 0u) << text;
  EXPECT_NE(text.find("\n" + Art("wood.bmp") + reason), std::string::npos) << text;
}

// Three maps want the name wood.bmp in models/. A gets it, A2 is the same file spelled with a
// doubled slash, and B is a different file, so only B is refused and A's copy is not overwritten.
TEST_F(TextureCopy, ANameTakenByAnotherBitmapKeepsTheFirst) {
  fs::create_directories(dir.file("art/b"));
  WriteFile(Art("b/wood.bmp"), "other wood");
  Load(R"({"name": "A", "file": "ART/wood.bmp"}, {"name": "A2", "file": "ART//wood.bmp"},
          {"name": "B", "file": "ART/b/wood.bmp"})",
       R"({"name": "M", "maps": {"diffuse": {"map": "A"}, "bump": {"map": "B"}, "specular": {"map": "A2"}}})");
  Copy({"M"});
  EXPECT_EQ(ReadFile(Model("wood.bmp")), "pixels of wood.bmp");
  // The same file named another way is no collision; a different file is reported.
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].text, "1 bitmap could not be copied:\n" + Art("b/wood.bmp") +
                                          ": not copied: " + Model("wood.bmp") + " is the copy of " + Art("wood.bmp") +
                                          ", a bitmap of the same name");
  EXPECT_EQ(exporter.lastReport.bitmapsNotCopied, 1);
  // A clash of names counts as a bitmap not copied, but not as a write error, since no write was
  // tried and failed.
  EXPECT_EQ(exporter.lastReport.bitmapWriteErrors, 0);
}

TEST_F(TextureCopy, WhatCouldNotBeCopiedIsToldApart) {
  struct Case {
    const char* label;
    // The fixture is passed in as an argument, so the entries need no captures.
    std::function<void(const TextureCopy&)> arrange;
    // Compared as a prefix, so the last entry can stop before the target's path.
    const char* reason;  // the text after the source's name
    bool writeError;
  } cases[] = {
      {"missing source", [](const TextureCopy& t) { fs::remove(t.Art("wood.bmp")); }, "the file was not found", false},
      {"source is a folder",
       [](const TextureCopy& t) {
         fs::remove(t.Art("wood.bmp"));
         fs::create_directory(t.Art("wood.bmp"));
       },
       "it is a folder, not a file", false},
      {"a folder stands at the target", [](const TextureCopy& t) { fs::create_directory(t.Model("wood.bmp")); },
       "it could not be copied to ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Written anew for each case, because the first two arrangements remove the source.
    WriteFile(Art("wood.bmp"), "pixels of wood.bmp");
    c.arrange(*this);
    capture.messages.clear();
    Load(kWood, kWoodMaterial);
    exporter.materialList.Clear();
    // CopyTextures is called without an export around it, so the report is cleared here to let the
    // counts below belong to this case alone.
    exporter.lastReport = ExportReport();
    Copy({"M"});
    ASSERT_EQ(capture.messages.size(), 1u);
    const std::string prefix = "1 bitmap could not be copied:\n" + Art("wood.bmp") + ": " + c.reason;
    EXPECT_EQ(capture.messages[0].text.rfind(prefix, 0), 0u) << capture.messages[0].text;
    EXPECT_EQ(exporter.lastReport.bitmapsNotCopied, 1);
    EXPECT_EQ(exporter.lastReport.bitmapWriteErrors, c.writeError ? 1 : 0);
    // remove_all is needed because either path may now be a folder. After the second case the
    // source is one, and writing the bitmap for the third would fail.
    fs::remove_all(Art("wood.bmp"));
    fs::remove_all(Model("wood.bmp"));
  }
}

TEST_F(TextureCopy, RelativeNamesAreFoundBelowTheTextureRoot) {
  exportSettings.textureRoot = dir.path();
  Load(R"({"name": "Wood", "file": "art/wood.bmp"})", kWoodMaterial);
  Copy({"M"});
  EXPECT_EQ(ReadFile(Model("wood.bmp")), "pixels of wood.bmp");
  // The report names the copy in models/, not the source.
  EXPECT_EQ(exporter.lastReport.copiedBitmaps, std::vector<std::string>{Model("wood.bmp")});
  EXPECT_TRUE(capture.messages.empty());

  // BitmapSource is called directly, since drive and server names cannot be real files in the
  // temporary folder. The root goes only in front of relative names, and a separator is added only
  // where the root lacks one: /work and /work/ both give a single slash. A leading slash, a
  // leading double backslash or a drive letter makes a name absolute, and an empty root leaves the
  // name as it is.
  struct Case {
    const char* stored;
    const char* root;
    const char* source;
  } cases[] = {
      {"art/wood.bmp", "", "art/wood.bmp"},
      {"art/wood.bmp", "/work", "/work/art/wood.bmp"},
      {"wood.bmp", "/work/", "/work/wood.bmp"},
      {"art\\wood.bmp", "C:\\work\\", "C:\\work\\art\\wood.bmp"},
      {"/abs/wood.bmp", "/work", "/abs/wood.bmp"},
      {"\\\\server\\wood.bmp", "/work", "\\\\server\\wood.bmp"},
      {"D:\\art\\wood.bmp", "/work", "D:\\art\\wood.bmp"},
  };
  for (const Case& c : cases) EXPECT_EQ(BitmapSource(c.stored, c.root), c.source) << c.stored << " under " << c.root;
}

TEST_F(TextureCopy, TheNamedBitmapsAreListedWithoutCopying) {
  exportSettings.copyTextures = false;
  Load(R"({"name": "Wood", "file": "ART/wood.bmp"}, {"name": "Inner", "file": "ART/inner.png"},
          {"name": "Mask", "class": "other", "classId": [1536, 0], "className": "Mask", "subMaps": ["Inner", "Wood"]},
          {"name": "Disabled", "file": "ART/disabled.png"})",
       R"({"name": "M", "maps": {"diffuse": {"map": "Wood"}, "bump": {"map": "Mask"},
                                  "opacity": {"map": "Disabled", "enabled": false}}})");
  Copy({"M"});
  // The list is filled even with copying off. Wood is reached twice, directly and through Mask,
  // but is listed once, at its first use; the disabled slot adds nothing.
  EXPECT_EQ(exporter.lastReport.bitmaps, (std::vector<std::string>{Art("wood.bmp"), Art("inner.png")}));
  EXPECT_EQ(calls.Total(), 0);
}

// A destination that is not empty ends in a separator, so a file name can be appended directly.
// The model's folder keeps the separators it was written with, while the subfolder's parts are
// joined with kPathSeparator. An empty result means the current folder.
TEST_F(TextureCopy, ModelNameWithoutAFolderMeansTheCurrentFolder) {
  EXPECT_EQ(TextureDestination("car.zrf", ""), "");
  EXPECT_EQ(TextureDestination("car.zrf", "tex"), std::string("tex") + kPathSeparator);
  EXPECT_EQ(TextureDestination("C:\\models\\car.zrf", "tex\\maps"),
            std::string("C:\\models\\tex") + kPathSeparator + "maps" + kPathSeparator);
  EXPECT_EQ(TextureDestination("/m/car.zrf", ""), "/m/");
}

// Whole exports: copying follows only a model file that this export wrote.
struct TextureCopyExport : TextureCopy {
  // Load has no place for nodes, so the scene is built here with a box that uses the material,
  // giving the export something to write.
  void SetUp() override {
    TextureCopy::SetUp();
    std::string json = R"({"version": 1, "maps": [)" + std::string(kWood) + R"(], "materials": [)" + kWoodMaterial +
                       R"(], "nodes": [{"name": "Box", "material": "M", "object": {"type": "box"}}]})";
    // One replacement is enough, as the text holds a single ART/.
    json.replace(json.find("ART/"), 4, dir.file("art/"));
    scene = SceneFromJson(json);
    ASSERT_TRUE(scene);
  }
};

TEST_F(TextureCopyExport, CopiesAfterAWrittenModel) {
  exportSettings.textureSubfolder = "tex";
  // CopyTextures is not called by the test: the export has to start the copying itself once the
  // model is written.
  ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(Model("car.zrf")), exporter.lastReport));
  EXPECT_TRUE(fs::exists(Model("car.zrf")));
  EXPECT_EQ(ReadFile(Model("tex/wood.bmp")), "pixels of wood.bmp");
}

TEST_F(TextureCopyExport, NoCopyAfterACancelledOrFailedWrite) {
  // A first export names models/car.zrf, without copying.
  exportSettings.copyTextures = false;
  ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(Model("car.zrf")), exporter.lastReport));
  exportSettings.copyTextures = true;
  // The name is not given (a cancelled save dialog): the earlier name must not receive the
  // bitmaps.
  ExportTarget cancelled;
  // Returning false stands for a dialog closed without a name.
  cancelled.askName = [](std::string&) { return false; };
  // Not zeroed again before the second failing export, so the last count covers both of them.
  calls = FileCalls();
  EXPECT_FALSE(exporter.ExportTo(0, false, cancelled, exporter.lastReport));
  EXPECT_EQ(calls.copy, 0);
  EXPECT_FALSE(fs::exists(Model("wood.bmp")));
  // A file that cannot be opened.
  EXPECT_FALSE(
      exporter.ExportTo(0, false, ExportTarget::File(dir.file("no such folder/car.zrf")), exporter.lastReport));
  EXPECT_EQ(calls.copy, 0);
  EXPECT_FALSE(fs::exists(dir.file("no such folder")));
}

}  // namespace

namespace {

// The command line: a shippable folder holding the model and its bitmaps, and the message for a
// bitmap that could not be copied on stderr, with the export still a success.
TEST(TextureCopyCli, ModelFolderHoldsTheBitmaps) {
  TempDir dir;
  fs::create_directories(dir.file("art"));
  WriteFile(dir.file("art/wood.bmp"), "wood pixels");
  const std::string scene = R"({"version": 1,
    "maps": [{"name": "Wood", "file": ")" +
                            dir.file("art/wood.bmp") + R"("},
             {"name": "Gone", "file": ")" +
                            dir.file("art/gone.tga") + R"("}],
    "materials": [{"name": "M", "maps": {"diffuse": {"map": "Wood"}, "bump": {"map": "Gone"}}}],
    "nodes": [{"name": "Box", "material": "M", "object": {"type": "box"}}]})";
  WriteFile(dir.file("crate.scene.json"), scene);
  // The single quotes keep each path whole for the shell. Messages go to err.txt to be compared,
  // and standard output is discarded.
  const std::string command = BinaryPath("tarvold") + " export --config-dir '" + dir.file("config") +
                              "' --copy-textures --texture-subfolder tex/maps '" + dir.file("crate.scene.json") +
                              "' -o '" + dir.file("ship/crate.zrf") + "' 2>'" + dir.file("err.txt") + "' >/dev/null";
  // The model's folder has to be there, since an export into a missing folder fails; tex/maps
  // below it is left for the copying to create.
  fs::create_directories(dir.file("ship"));
  const int status = std::system(command.c_str());
  // std::system returns a wait status, from which the exit code must be extracted. It is 0
  // although gone.tga is missing.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(dir.file("ship/crate.zrf")));
  EXPECT_EQ(ReadFile(dir.file("ship/tex/maps/wood.bmp")), "wood pixels");
  // The whole of stderr is compared, so any further output there fails the test as well.
  EXPECT_EQ(ReadFile(dir.file("err.txt")), "Quorvex Information: 1 bitmap could not be copied:\n" +
                                               dir.file("art/gone.tga") + ": the file was not found\n");
}

}  // namespace
