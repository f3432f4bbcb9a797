// A stand-in host with the plug-in module loaded from a plug-in folder, for the tests of the
// module. Each test loads its own copy of the module (a fresh file in a fresh folder), so the
// module's state (settings, configLoaded) starts as after a host start.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/scene/scene.h"
#include "host/shell/plugin_loader.h"
#include "tests/support/test_support.h"
#include "win32/host_hooks.h"

namespace plugin_test {

constexpr Class_ID kExporterClass(0x6dd06f4c, 0x7289ef69);
constexpr Interface_ID kExportOps(0x71ce5c97, 0x58de01d4);

// Resource numbers, as the module's resource script has them.
enum : int {
  kPanelTemplate = 101,
  kPrefsTemplate = 102,
  kMiscTemplate = 103,
  kExportScene = 1001,
  kExportSelected = 1003,
  kPreferences = 1004,
  kText = 1006,
  kBinary = 1456,
  kBoth = 1457,
  kDirect3D = 1004,
  kWorldSpace = 1005,
  kCopyTextures = 1011,
  kSubfolder = 1012,
  kUnits = 1020,
  kRemoveScaling = 1021,
  kUserData = 1490,
  // A control without an ID of its own (-1 in the script) holds 0xFFFF: a template's ID is 16 bits.
  kNoID = 0xFFFF,
};

constexpr const char* kEmptyScene = R"({"version": 1})";

// Two top-level meshes: A, selected, moves along x by one unit a frame (160 ticks a frame);
// B is not selected. The time slider stands at frame 5.
constexpr const char* kMovingScene = R"({"version": 1,
  "scene": {"ticksPerFrame": 160, "currentFrame": 5},
  "nodes": [
    {"name": "A", "selected": true,
     "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]},
     "transform": {"keys": [{"frame": 0, "position": [0,0,0]}, {"frame": 20, "position": [20,0,0]}]}},
    {"name": "B",
     "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]]}}
  ]})";

// The bytes of a configuration file: the 16 fixed bytes, then the 260-byte subfolder field when
// there is a subfolder.
inline std::string ConfigBytes(int32_t version, int32_t format, char d3d, char world, char copy, int32_t units,
                               char scaling, const std::string& subfolder = "") {
  std::string b = I32(version) + I32(format) + d3d + world + copy + I32(units) + scaling;
  if (!subfolder.empty()) b += subfolder + std::string(260 - subfolder.size(), '\0');
  return b;
}

// A rectangle of a dialog template, in dialog units.
struct DialogUnits {
  short x, y, cx, cy;
};

// Expects the live control (or dialog, for its client area) to have the template's place and
// size, mapped to pixels by its dialog's units as the platform maps them.
inline void ExpectPlaced(HWND control, DialogUnits u) {
  const RECT want = win32::DialogUnitsToPixels(GetParent(control), RECT{u.x, u.y, u.x + u.cx, u.y + u.cy});
  const RECT got = win32::ClientRectInParent(control);
  EXPECT_EQ(got.left, want.left);
  EXPECT_EQ(got.top, want.top);
  EXPECT_EQ(got.right, want.right);
  EXPECT_EQ(got.bottom, want.bottom);
}
inline void ExpectClientSize(HWND dialog, short cx, short cy) {
  const RECT want = win32::DialogUnitsToPixels(dialog, RECT{0, 0, cx, cy});
  const RECT got = win32::ClientArea(dialog);
  EXPECT_EQ(got.right - got.left, want.right - want.left);
  EXPECT_EQ(got.bottom - got.top, want.bottom - want.top);
}
inline void ExpectFont(HWND dialog, const std::string& typeface, int points) {
  std::string face;
  int size = 0;
  ASSERT_TRUE(win32::DialogFont(dialog, &face, &size));
  EXPECT_EQ(face, typeface);
  EXPECT_EQ(size, points);
}

// Runs the preferences dialog's modal loop with a driver while it lives.
class ModalDriverScope {
 public:
  explicit ModalDriverScope(win32::ModalDriver driver) : old(win32::SetModalDriver(std::move(driver))) {}
  ~ModalDriverScope() { win32::SetModalDriver(std::move(old)); }

 private:
  win32::ModalDriver old;
};

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(BinaryPath(host::kExporterModule), pluginDir.file(host::kExporterModule));
    std::error_code ec;
    if (std::filesystem::exists(BinaryPath(host::kPhysicsModule), ec))
      std::filesystem::copy_file(BinaryPath(host::kPhysicsModule), pluginDir.file(host::kPhysicsModule));
    UseScene(kEmptyScene);
    std::string error;
    ASSERT_TRUE(loader.LoadPluginFolder(pluginDir.path(), &error)) << error;
  }
  void TearDown() override { loader.CloseUtility(); }

  // Replaces the scene (before the utility is opened).
  void UseScene(const std::string& json) {
    scene = SceneFromJson(json);
    ASSERT_TRUE(scene);
    scene->SetConfigDir(configDir.path());
  }

  const host::PluginModule& Module() const { return *loader.FindModule(host::kExporterModule); }
  HINSTANCE ModuleHandle() const { return Module().handle; }
  ClassDesc* Desc() const { return loader.FindClass(0x1020, kExporterClass); }
  std::string ConfigPath() const { return configDir.file("TarvoldMax.cfg"); }

  void OpenPanel() {
    std::string error;
    ASSERT_TRUE(loader.OpenUtility(kExporterClass, &error)) << error;
  }
  HWND ExportPage() const { return loader.RollupPage("Export"); }

  // Clicks "Preferences..." on the panel; driver acts in the dialog as the user.
  void Preferences(const std::function<void(HWND)>& driver) {
    ModalDriverScope scope([&](HWND dialog) { driver(dialog); });
    ASSERT_TRUE(win32::ClickButton(ExportPage(), kPreferences));
  }

  // The scripted "export" (filename, frame, selected): its boolean result.
  bool ScriptExport(const char* fileName, int frame, bool selected) {
    FPValue result;
    std::string error;
    EXPECT_TRUE(loader.CallFunction(kExportOps, "export",
                                    {FPValue::String(fileName), FPValue::Int(frame), FPValue::Bool(selected)}, &result,
                                    &error))
        << error;
    EXPECT_EQ(result.type, TYPE_BOOL);
    return result.b != 0;
  }

  TempDir pluginDir;
  TempDir configDir;
  TempDir outDir;
  MessageCapture messages;
  std::unique_ptr<host::Scene> scene;
  host::PluginLoader loader;  // after the scene: closes the utility before the scene goes
};

}  // namespace plugin_test
