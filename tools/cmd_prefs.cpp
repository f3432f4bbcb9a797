// tarvold prefs: prints the saved preferences; with option flags it sets them through the
// plug-in's own preferences dialog, as a user would, and presses OK so that the dialog saves.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "format/settings.h"
#include "host/scene/scene.h"
#include "host/shell/plugin_loader.h"
#include "plugin/config_file.h"
#include "plugin/plugin.h"
#include "plugin/resource.h"
#include "tools/choice_option.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/scoped_hook.h"
#include "win32/host_hooks.h"

namespace {

namespace fs = std::filesystem;

// format and units start at 0, which does not tell a given flag from a missing one, so FillDialog
// reads them only when the parser has counted the flag. The optional values carry that state
// themselves: an empty one leaves its check box alone.
struct PrefsOptions {
  std::string configDir;
  std::string pluginDir;
  int32_t format = 0;
  int32_t units = 0;
  std::optional<bool> d3d, worldSpace, copyTextures, removeScaling;
  std::string subfolder;
  bool quiet = false;
};

// A check box the run turns on (flag on) or off (flag off); the last of the two wins.
void AddSwitch(CLI::App& app, const char* on, const char* off, const char* label, std::optional<bool>& value) {
  // Both callbacks keep a reference to value and run during the parse, so the options the switches
  // write to must outlive the call that parses the command line.
  app.add_flag_callback(
      on, [&value] { value = true; }, std::string("Check \"") + label + "\"");
  app.add_flag_callback(
      off, [&value] { value = false; }, std::string("Clear \"") + label + "\"");
}

void AddOptions(CLI::App& app, PrefsOptions& o) {
  AddConfigDirOption(app, o.configDir);
  app.add_option("--plugin-dir", o.pluginDir,
                 "Folder holding the plug-in module TarvoldMax.dlu (default: the folder of this program)")
      ->type_name("DIR");
  AddChoice(app, "--format", FormatChoices(), "text|binary|both", "Export Data As: text, binary or both", o.format);
  AddSwitch(app, "--d3d", "--no-d3d", "Export Data In Direct3D Format", o.d3d);
  AddSwitch(app, "--world-space", "--no-world-space", "Export Data in World Space Coordinates", o.worldSpace);
  AddChoice(app, "--units", UnitChoices(), "UNIT",
            "Export Data in the following Units: generic (Max Generic), inches, feet, centimeters, meters or miles",
            o.units);
  AddSwitch(app, "--remove-scaling", "--keep-scaling", "Remove Scaling from TM & Place in Vertex Data",
            o.removeScaling);
  AddSwitch(app, "--copy-textures", "--no-copy-textures", "Copy Textures to ZRF Folder", o.copyTextures);
  app.add_option("--texture-subfolder", o.subfolder,
                 "Optional Subfolder Path for the copied textures, below the model file's folder (neither "
                 "absolute nor with ..), at most 259 characters (\"\" clears it)")
      ->type_name("DIR");
  app.add_flag("-q,--quiet", o.quiet, "Print nothing on success (warnings and errors are still shown)");
  app.footer(
      "Without option flags the saved preferences are printed (the defaults when none are saved).\n"
      "With flags the plug-in's Preferences dialog is opened, the controls are set as given (the\n"
      "others keep their saved values) and OK is pressed: the dialog saves the file, and the saved\n"
      "preferences are printed. tarvold export reads the same file; its flags change one run only.\n"
      "Exit status: 0 when done, 1 when the plug-in cannot be loaded, the file cannot be saved or\n"
      "the listing cannot be written, 2 for a bad command line.\n");
}

// Decides between printing and saving, so each flag of AddOptions that changes a preference must
// be listed here; one left out would be parsed and then ignored when given alone. --config-dir,
// --plugin-dir and --quiet change no preference and are left out. The names must match the
// registered ones, since CLI11 throws when asked to count an option it does not know.
bool AnySetting(const CLI::App& app) {
  for (const char* flag :
       {"--format", "--d3d", "--no-d3d", "--world-space", "--no-world-space", "--units", "--remove-scaling",
        "--keep-scaling", "--copy-textures", "--no-copy-textures", "--texture-subfolder"})
    if (app.count(flag)) return true;
  return false;
}

// Prints the listing; false (said on stderr) when the standard output does not take it.
bool Print(const std::string& path, const ExportSettings& s, const char* state) {
  const char* on[] = {"off", "on"};
  std::printf("file               %s%s\n", path.c_str(), state);
  std::printf("format             %s\n", ChoiceName(FormatChoices(), s.outputFormat));
  std::printf("d3d                %s\n", on[s.direct3DFormat]);
  std::printf("world-space        %s\n", on[s.worldSpace]);
  std::printf("copy-textures      %s\n", on[s.copyTextures]);
  std::printf("texture-subfolder  %s\n", s.textureSubfolder.empty() ? "(none)" : s.textureSubfolder.c_str());
  std::printf("remove-scaling     %s\n", on[s.removeScaling]);
  std::printf("units              %s\n", ChoiceName(UnitChoices(), s.units));
  // printf may only fill a buffer, so a full disk or closed output can show up as late as the
  // flush; ferror also catches a write that failed earlier.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  // Kept before the next library call can change errno. A value of 0 leaves the reason out of the
  // message.
  const int error = errno;
  std::fprintf(stderr, "tarvold prefs: the preferences could not be written to the standard output%s%s\n",
               error ? ": " : "", error ? std::strerror(error) : "");
  return false;
}

// Prints the file's preferences, or the defaults (with a warning for a file that is not used);
// quiet prints only the warning.
int Show(const std::string& path, bool quiet) {
  ExportSettings settings;
  std::error_code ec;
  // Quiet: a warning only; otherwise the listing, which must reach the standard output.
  auto listing = [&](const ExportSettings& shown, const char* state) {
    // With quiet set, Print is never called, so the run cannot fail on the standard output.
    return quiet || Print(path, shown, state) ? kExitOk : kExitFailed;
  };
  // The error code keeps exists from throwing; a path whose state cannot be determined counts as
  // not there.
  if (!fs::exists(path, ec)) return listing(settings, " (none saved: the defaults)");
  std::string why;
  if (!ReadSettingsFile(path, settings, &why)) {
    std::fprintf(stderr, "tarvold prefs: %s: not used: %s\n", path.c_str(), why.c_str());
    // Fresh settings rather than the variable handed to the reader, so that nothing a failed read
    // may have left in it is shown as a default. A file that is not used is still no failure: the
    // status is that of the listing.
    return listing(ExportSettings(), " (not used: the defaults)");
  }
  return listing(settings, "");
}

// Sets a check box to on by clicking it when it shows the other state.
bool SetCheck(HWND dialog, int id, bool on) {
  if ((IsDlgButtonChecked(dialog, id) == BST_CHECKED) == on) return true;
  return win32::ClickButton(dialog, id);
}

// The user's work in the dialog: every control the flags name, then OK. Returns false (with
// *problem) when a control could not be set.
bool FillDialog(HWND dialog, const CLI::App& app, const PrefsOptions& o, std::string* problem) {
  if (app.count("--format")) {
    // Any value other than Binary and Text presses the button for both.
    const int id = o.format == int32_t(OutputFormat::Binary) ? IDC_BINARY
                   : o.format == int32_t(OutputFormat::Text) ? IDC_TEXT
                                                             : IDC_BOTH;
    if (!win32::ClickButton(dialog, id)) {
      *problem = "the format buttons do not respond";
      return false;
    }
  }
  // Copy Textures is not in this table because it also governs the subfolder box, so it is handled
  // after that box has its text.
  const struct {
    const std::optional<bool>& value;
    int id;
  } checks[] = {{o.d3d, IDC_DIRECT3D}, {o.worldSpace, IDC_WORLD_SPACE}, {o.removeScaling, IDC_REMOVE_SCALING}};
  for (const auto& c : checks)
    if (c.value && !SetCheck(dialog, c.id, *c.value)) {
      *problem = "check box " + std::to_string(c.id) + " does not respond";
      return false;
    }
  // The flag is counted instead of testing the text, because an empty text is a valid request that
  // clears the box.
  if (app.count("--texture-subfolder")) {
    // The box takes typing only while "Copy Textures to ZRF Folder" is checked.
    const bool copying = IsDlgButtonChecked(dialog, IDC_COPY_TEXTURES) == BST_CHECKED;
    // Worked through for a cleared check box: the first click checks it, the text goes in, and the
    // second click clears it again, so that setting a subfolder alone does not switch copying on.
    // With the box already checked both clicks are skipped. A failure part way leaves the box as
    // it is, which does no harm since the caller then cancels the dialog.
    if ((!copying && !win32::ClickButton(dialog, IDC_COPY_TEXTURES)) ||
        !win32::TypeText(dialog, IDC_SUBFOLDER, o.subfolder) ||
        (!copying && !win32::ClickButton(dialog, IDC_COPY_TEXTURES))) {
      *problem = "the subfolder box does not take the text";
      return false;
    }
  }
  // Comes after the subfolder, whose step restores the box to its saved state; the flag then has
  // the last word. With --no-copy-textures and a subfolder, the text is typed first and the box
  // cleared afterwards.
  if (o.copyTextures && !SetCheck(dialog, IDC_COPY_TEXTURES, *o.copyTextures)) {
    *problem = "the copy check box does not respond";
    return false;
  }
  if (app.count("--units") && !win32::PickComboItem(dialog, IDC_UNITS, o.units)) {
    *problem = "the units box has no entry " + std::to_string(o.units);
    return false;
  }
  return true;
}

// Drives the plug-in from loading to reading back the saved file, and returns the exit status.
// RunPrefs must have made its scene current with configDir before this, and path must be the
// settings path taken from that scene.
int Set(const CLI::App& app, const PrefsOptions& o, const std::string& configDir, const std::string& path) {
  std::error_code ec;
  // Made before the dialog opens, since the save goes into this folder. A folder that already
  // exists is not an error.
  fs::create_directories(configDir, ec);
  if (ec) {
    std::fprintf(stderr, "tarvold prefs: cannot create the configuration folder %s: %s\n", configDir.c_str(),
                 ec.message().c_str());
    return kExitFailed;
  }
  const std::string pluginDir = o.pluginDir.empty() ? host::ProgramFolder() : o.pluginDir;
  host::PluginLoader loader;
  std::string error;
  // The utility is opened only once the folder has loaded; whichever step fails leaves its reason
  // in error.
  if (!loader.LoadPluginFolder(pluginDir, &error) || !loader.OpenUtility(kExporterClassID, &error)) {
    std::fprintf(stderr, "tarvold prefs: %s\n", error.c_str());
    return kExitFailed;
  }
  HWND page = loader.RollupPage("Export");
  // These tell the failures apart afterwards: no dialog came up, a control refused its value, or
  // OK was pressed without success. result starts at 0, which is not IDOK, so it counts as a
  // failed save until the dialog reports otherwise.
  bool opened = false, filled = false;
  INT_PTR result = 0;
  std::string problem;
  // The plug-in says on the debugger output why a save failed.
  std::string saveProblem;
  bool clicked;
  {
    // Both hook objects end with this block, before CloseUtility runs. Their callbacks write to
    // the locals above by reference, so those must be declared outside the block.
    const ScopedHook debug(win32::SetDebugSink, [&saveProblem](const char* text) {
      std::string line = text ? text : "";
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      // A test for the beginning of the line; other debugger output is ignored, and the last
      // matching line is the one reported.
      if (line.rfind("could not save the preferences", 0) == 0) saveProblem = line;
    });
    // Called with the modal dialog while the click on Preferences below is still in progress, so
    // all the work on the controls has to happen in here.
    const ScopedHook driver(win32::SetModalDriver, [&](HWND dialog) {
      opened = true;
      filled = FillDialog(dialog, app, o, &problem);
      // Cancel after a failed control keeps a half-filled dialog from being saved.
      win32::ClickButton(dialog, filled ? IDOK : IDCANCEL);
      win32::DialogEnded(dialog, &result);
    });
    // Without the rollup page nothing is clicked, and the run ends with the message that the
    // dialog did not open.
    clicked = page && win32::ClickButton(page, IDC_PREFERENCES);
  }
  loader.CloseUtility();
  if (!clicked || !opened) {
    std::fprintf(stderr, "tarvold prefs: the plug-in's Preferences dialog did not open\n");
    return kExitFailed;
  }
  if (!filled) {
    std::fprintf(stderr, "tarvold prefs: %s; nothing was saved\n", problem.c_str());
    return kExitFailed;
  }
  if (result != IDOK) {
    // Used when the plug-in gave no reason of its own.
    if (saveProblem.empty()) saveProblem = "could not save the preferences to " + path;
    std::fprintf(stderr, "tarvold prefs: %s\n", saveProblem.c_str());
    return kExitFailed;
  }
  // Reads the file back, so the listing shows what was saved and not merely what the flags asked
  // for.
  return Show(path, o.quiet);
}

}  // namespace

int RunPrefs(int argc, char** argv) {
  CLI::App app("Show or set the saved export preferences (the plug-in's Preferences dialog).", "tarvold prefs");
  PrefsOptions options;
  AddOptions(app, options);
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) return *status;
  // Both subfolder checks come before anything is loaded or created, so a bad value ends with
  // status 2 and leaves the saved file untouched.
  if (options.subfolder.size() > kMaxSubfolderLength) {
    std::fprintf(stderr, "tarvold prefs: --texture-subfolder: %zu characters; the preferences keep at most %zu\n",
                 options.subfolder.size(), kMaxSubfolderLength);
    return kExitUsage;
  }
  if (const std::string problem = TextureSubfolderProblem(options.subfolder); !problem.empty()) {
    std::fprintf(stderr, "tarvold prefs: --texture-subfolder: %s\n", problem.c_str());
    return kExitUsage;
  }

  const std::string configDir = ConfigDir(options.configDir);
  std::string error;
  // An empty scene is enough here: it carries the configuration folder. It must be current before
  // SettingsPath is asked, and it lives until this function returns, so it is still there while
  // Set runs the plug-in.
  std::unique_ptr<host::Scene> scene = host::LoadSceneText(R"({"version": 1})", "(no scene)", &error);
  if (!scene) {
    std::fprintf(stderr, "tarvold prefs: %s\n", error.c_str());
    return kExitFailed;
  }
  scene->SetConfigDir(configDir);
  scene->MakeCurrent();
  const std::string path = SettingsPath();
  // Printing alone does not load the plug-in and does not create the folder.
  if (!AnySetting(app)) return Show(path, options.quiet);
  return Set(app, options, configDir, path);
}
