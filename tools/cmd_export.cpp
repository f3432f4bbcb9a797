// tarvold export: runs the export driver on a scene file and writes the model file.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "export/exporter.h"
#include "format/settings.h"
#include "host/scene/scene.h"
#include "plugin/config_file.h"
#include "plugin/plugin.h"
#include "tools/choice_option.h"
#include "tools/commands.h"
#include "win32/paths.h"
#include "win32/host_hooks.h"

// The user's configuration folder, shared with tarvold prefs.
std::string DefaultConfigDir() {
#if defined(_WIN32)
  // The user's application data, as Windows programs keep their settings.
  const char* appData = std::getenv("APPDATA");
  if (appData && *appData) return std::string(appData) + kPathSeparator + "tarvold";
#endif
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + kPathSeparator + "tarvold";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + kPathSeparator + ".config" + kPathSeparator + "tarvold";
  return ".";
}

namespace {

struct ExportOptions {
  std::string scene;
  std::string output;
  int frame = 0;
  bool selected = false;
  int32_t format = 0;
  std::optional<bool> d3d;
  std::optional<bool> worldSpace;
  int32_t units = 0;
  std::optional<bool> removeScaling;
  std::optional<bool> copyTextures;
  std::string textureSubfolder;
  std::string comment;
  std::string configDir;
  bool quiet = false;
};

// The scene file's name with the extension ".zrf": "cars/red.scene.json" gives "cars/red.zrf".
std::string DefaultOutputName(const std::string& scene) {
  const char* separator = LastPathSeparator(scene.c_str());
  const size_t fileStart = separator ? size_t(separator - scene.c_str()) + 1 : 0;
  std::string stem = scene;
  const std::string sceneSuffix = ".scene.json";
  if (stem.size() - fileStart > sceneSuffix.size() && stem.ends_with(sceneSuffix)) {
    stem.resize(stem.size() - sceneSuffix.size());
  } else {
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > fileStart) stem.resize(dot);
  }
  return stem + ".zrf";
}

// An option of the preferences that the run can turn on (flag "on") or off (flag "off").
void AddSwitch(CLI::App& app, const std::string& on, const std::string& off, const std::string& label,
               std::optional<bool>& value) {
  app.add_flag_callback(on, [&value] { value = true; }, label);
  app.add_flag_callback(off, [&value] { value = false; }, "Turn " + on + " off (the last of the two wins)");
}

void AddOptions(CLI::App& app, ExportOptions& o) {
  app.add_option("SCENE", o.scene, "The scene description file (*.scene.json) to export")->required();
  app.add_option("-o,--output", o.output,
                 "The model file to write (default: the scene file's name with the extension .zrf)");
  app.add_option("--frame", o.frame,
                 "Export the scene at this frame (time = frame x ticks per frame; default: the scene's "
                 "current frame)");
  app.add_flag("--selected", o.selected,
               "Export Selected: only the selected nodes, wherever they stand in the hierarchy");
  AddChoice(app, "--format", FormatChoices(), "text|binary|both",
            "Export Data As: text, binary or both (both writes OUT in binary and a text copy named with "
            "\"_txt\" before the extension)",
            o.format);
  AddSwitch(app, "--d3d", "--no-d3d", "Export Data In Direct3D Format", o.d3d);
  AddSwitch(app, "--world-space", "--no-world-space",
            "Export Data in World Space Coordinates (mesh vertices in world space instead of node space)",
            o.worldSpace);
  AddChoice(app, "--units", UnitChoices(), "UNIT",
            "Export Data in the following Units: generic (Max Generic, no scaling), inches, feet, "
            "centimeters, meters or miles",
            o.units);
  AddSwitch(app, "--remove-scaling", "--keep-scaling", "Remove Scaling from TM & Place in Vertex Data",
            o.removeScaling);
  AddSwitch(app, "--copy-textures", "--no-copy-textures",
            "Copy Textures to ZRF Folder (the bitmaps the exported materials use, next to the model file)",
            o.copyTextures);
  app.add_option("--texture-subfolder", o.textureSubfolder,
                 "Optional Subfolder Path (for example maps/wood) below the model file's folder that "
                 "receives the copied textures")
      ->type_name("DIR");
  app.add_option("--comment", o.comment, "A comment for the model file's header")->type_name("TEXT");
  app.add_option("--config-dir", o.configDir,
                 "Folder of the saved preferences (default: $XDG_CONFIG_HOME/tarvold, else "
                 "~/.config/tarvold)")
      ->type_name("DIR");
  app.add_flag("-q,--quiet", o.quiet, "Print nothing on success (messages are still shown)");
  app.footer(
      "Options that are not given keep the values of the saved preferences (the Preferences dialog).\n"
      "The flags change the settings of this run only.\n"
      "Messages of the exporter print as \"Title: text\" on stderr.\n"
      "Exit status: 0 when every model file was written, 1 when the export failed, 2 for a bad\n"
      "command line or a scene file that cannot be read.\n");
}

void ApplyOptions(const CLI::App& app, const ExportOptions& o, ExportSettings& s) {
  if (app.count("--format")) s.outputFormat = o.format;
  if (o.d3d) s.direct3DFormat = *o.d3d;
  if (o.worldSpace) s.worldSpace = *o.worldSpace;
  if (app.count("--units")) s.units = o.units;
  if (o.removeScaling) s.removeScaling = *o.removeScaling;
  if (o.copyTextures) s.copyTextures = *o.copyTextures;
  if (app.count("--texture-subfolder")) s.textureSubfolder = o.textureSubfolder;
  if (app.count("--comment")) s.comment = o.comment;
}

// The settings of the module while it lives; restored when the run ends.
class SettingsForThisRun {
 public:
  SettingsForThisRun() : saved(exportSettings), savedScale(unitScale) {}
  ~SettingsForThisRun() {
    exportSettings = saved;
    unitScale = savedScale;
  }

 private:
  ExportSettings saved;
  double savedScale;
};

// Answers the exporter's save dialog with the output name while it lives.
class SaveDialogAnswer {
 public:
  explicit SaveDialogAnswer(const std::string& name) {
    previous = win32::SetSaveDialogHandler([name](OPENFILENAMEA& ofn) {
      if (!ofn.lpstrFile || name.size() + 1 > ofn.nMaxFile) return false;
      name.copy(ofn.lpstrFile, name.size());
      ofn.lpstrFile[name.size()] = '\0';
      return true;
    });
  }
  ~SaveDialogAnswer() { win32::SetSaveDialogHandler(std::move(previous)); }

 private:
  win32::SaveDialogHandler previous;
};

void PrintSummary(const ExportReport& report, int32_t format) {
  std::string files;
  for (size_t i = 0; i < report.writtenFiles.size(); ++i) {
    if (i) files += " and ";
    files += report.writtenFiles[i];
  }
  std::printf("Wrote %s (%s, %d record%s, %d material%s)\n", files.c_str(), ChoiceName(FormatChoices(), format),
              report.recordCount, report.recordCount == 1 ? "" : "s", report.materialCount,
              report.materialCount == 1 ? "" : "s");
}

}  // namespace

int RunExport(int argc, char** argv) {
  CLI::App app("Export a scene description file to a Tarvold model file (.zrf).", "tarvold export");
  app.allow_windows_style_options(false);  // "/path" is a file name on Windows too
  ExportOptions options;
  AddOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitOk : kExitUsage;  // --help exits with 0
  }

  std::string error;
  std::unique_ptr<host::Scene> scene = host::LoadSceneFile(options.scene, &error);
  if (!scene) {
    std::fprintf(stderr, "tarvold export: %s\n", error.c_str());
    return kExitUsage;
  }
  scene->SetConfigDir(options.configDir.empty() ? DefaultConfigDir() : options.configDir);
  scene->MakeCurrent();

  TimeValue time = scene->GetTime();
  if (app.count("--frame")) {
    const long long ticks = (long long)options.frame * GetTicksPerFrame();
    if (ticks < std::numeric_limits<TimeValue>::min() || ticks > std::numeric_limits<TimeValue>::max()) {
      std::fprintf(stderr, "tarvold export: frame %d is outside the scene's time range\n", options.frame);
      return kExitUsage;
    }
    time = TimeValue(ticks);
  }
  const std::string output = options.output.empty() ? DefaultOutputName(options.scene) : options.output;

  SettingsForThisRun restore;
  ZR_Exporter& exporter = TheExporter();
  // Saved preferences: LoadSettings() is called here, before the flags are applied.
  if (!exporter.configLoaded) {
    // A missing file means the defaults; a file that is there but not used is worth a word, or
    // the run would silently differ from what the user saved.
    const std::string path = SettingsPath();
    std::error_code ec;
    if (!LoadSettings() && !path.empty() && std::filesystem::exists(path, ec)) {
      ExportSettings unused;
      std::string why;
      ReadSettingsFile(path, unused, &why);
      std::fprintf(stderr, "tarvold export: warning: %s: not used (%s); exporting with the default preferences\n",
                   path.c_str(), why.c_str());
    }
    exporter.configLoaded = true;
  }
  ApplyOptions(app, options, exportSettings);
  const int32_t format = exportSettings.outputFormat;

  bool ok;
  {
    SaveDialogAnswer answer(output);
    ok = exporter.Export(GetActiveWindow(), time, options.selected, nullptr);
  }
  const ExportReport report = exporter.lastReport;
  if (!ok) {
    if (!report.failedFile.empty())
      std::fprintf(stderr, "tarvold export: %s: %s\n", report.failedFile.c_str(), report.failure.c_str());
    else
      std::fprintf(stderr, "tarvold export: %s: the name is too long to be written\n", output.c_str());
    return kExitFailed;
  }
  if (!options.quiet) PrintSummary(report, format);
  return kExitOk;
}
