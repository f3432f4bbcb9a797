// tarvold export: runs the export driver on scene files and writes the model files. One scene
// is exported in this process (a model file of the interchange formats in a copy of it, so that
// a reader that crashes on it is the file's failure); several (or any number into an output
// folder) form a batch whose scenes are exported by worker processes (tools/export/batch.h).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "export/file_names.h"
#include "format/pieces.h"
#include "format/settings.h"
#include "host/scene/catalogue.h"
#include "host/scene/scene.h"
#include "host/scene_api.h"
#include "host/shell/plugin_loader.h"
#include "tools/choice_option.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/export/batch.h"
#include "tools/export/depfile.h"
#include "tools/export/information.h"
#include "tools/export/plan.h"
#include "tools/export/report.h"
#include "tools/export/scene_export.h"
#include "tools/export/settings_used.h"
#include "tools/export/standard_input.h"
#include "tools/export/worker.h"
#include "tools/platform/platform.h"
#include "tools/preview.h"
#include "win32/host_hooks.h"
#include "win32/paths.h"

namespace fs = std::filesystem;

namespace {

// The values of one command line, as AddOptions binds them. The scenes, the output names, the
// dependency file and the preview flag come from OutputRequest, so copying an ExportOptions into
// an OutputRequest gives PlanOutputs just that part. Several defaults only fill the field: whether
// the user gave the option is asked of the CLI::App, or of the optional, so that a saved
// preference is not overwritten by a default.
struct ExportOptions : OutputRequest {
  int jobs = 1;
  int frame = 0;
  bool selected = false;
  // The 0 here, and the one of units, is not a choice by itself: ApplyOptions copies the field
  // only when the option was given.
  int32_t format = 0;
  // The optional switches have three states: on, off, and empty for neither flag given, which
  // leaves the saved preference as it is.
  std::optional<bool> d3d;
  std::optional<bool> worldSpace;
  int32_t units = 0;
  std::optional<bool> removeScaling;
  std::optional<bool> copyTextures;
  std::string textureSubfolder;
  std::string textureRoot;
  std::string comment;
  std::string configDir;
  std::string pluginDir;
  bool noPrefs = false;
  bool strict = false;
  std::string strictKinds;  // --strict=KINDS; "all" for --strict alone
  bool verbose = false;
  bool quiet = false;
  int32_t up = 0;  // host::UpAxis
  // Stands for no unit given. LoaderFor passes a unit on only when the option is on the command
  // line, so the -1 does not reach the loader.
  int32_t sourceUnits = -1;
  double scale = 1.0;
  unsigned readTimeout = 60;
  uint64_t maxMemory = platform::PhysicalMemory() / 2;
  std::set<std::string> kinds;  // of --strict
  // Below 0 the process is no worker. From 0 on it is the index of the worker's first scene in the
  // scene list of its own command line, which can be shorter than the batch's list.
  int job = -1;                 // a batch's worker: exports scene number job and reports to the batch
  int jobCount = 1;             // and the jobCount - 1 scenes after it
};

// --source-units: the unit of the file's lengths.
const Choices& SourceUnitChoices() {
  // Static, because AddChoice needs the map to outlive the parse.
  static const Choices choices{{"inches", UNITS_INCHES},
                               {"feet", UNITS_FEET},
                               {"miles", UNITS_MILES},
                               {"millimeters", UNITS_MILLIMETERS},
                               {"centimeters", UNITS_CENTIMETERS},
                               {"meters", UNITS_METERS}};
  return choices;
}

// --up: which axis of a model file's scene points up.
const Choices& UpChoices() {
  // Static for the same reason as the map of the source units. The values are stored as int32_t
  // and turned back into host::UpAxis in LoaderFor.
  static const Choices choices{{"y", int32_t(host::UpAxis::Y)}, {"z", int32_t(host::UpAxis::Z)}};
  return choices;
}

// The footer of the help. The marker @KINDS@ has to stay in it: AddOptions puts the list of kinds
// in its place, and replace would throw if find did not meet it.
constexpr const char* kExportHelp =
    "Options that are not given keep the values of the saved preferences (the Preferences dialog),\n"
    "unless --no-prefs is given or TARVOLD_NO_PREFS=1 is set: then they start from the defaults, so\n"
    "that the same command writes the same bytes on every machine. -v prints the settings used.\n"
    "The flags change the settings of this run only.\n"
    "\n"
    "Several scenes, or -o DIR/ or --output-dir DIR, make a batch: each scene is exported in a\n"
    "process of its own, -j N at a time, with one line per scene and a summary; a scene that fails\n"
    "does not stop the others. --depfile FILE writes what make or ninja needs to know: each model\n"
    "file depends on its scene file, on every file its reader opened (an OBJ's .mtl, a glTF's .bin)\n"
    "and on every bitmap its materials name; a missing one is listed as the folder that would hold it.\n"
    "\n"
    "SCENE - reads the scene from the standard input: a scene description, or a model file of a\n"
    "format whose reader knows it by its content (binary glTF, FBX, OBJ, STL, PLY, COLLADA, ...),\n"
    "exported as that file would be; -o - writes the model (text or binary, one form) to the\n"
    "standard output.\n"
    "\n"
    "--preview draws each model written (the binary file in the both form) as MODEL.png beside it, as\n"
    "tarvold render draws it, in the export's axes and units; the pictures are outputs of the dependency file.\n"
    "\n"
    "Messages of the exporter print as \"Title: text\" on stderr. A bitmap that cannot be copied is\n"
    "listed in a \"Quorvex Information\" message (missing, a folder, or a file name another bitmap\n"
    "took first) and the export stands; a copy that fails on writing fails the export. --strict\n"
    "makes every information message and warning fail the export, --strict=KINDS those of the\n"
    "kinds named (separated by commas):\n"
    "@KINDS@"
    "An export that fails leaves the model files that were there as they were.\n"
    "\n"
    "Exit status: 0 when every model file was written, 1 when an export failed (in a batch: any\n"
    "scene), 2 for a bad command line or a scene or model file that cannot be read (a damaged\n"
    "model file that crashes Assimp, which reads it in a process of its own, or whose reading\n"
    "takes longer than --read-timeout, too). Ctrl-C or\n"
    "SIGTERM ends the run by that signal, and the model files that were there stay as they were.\n"
    "What an export writes, its messages and batches: docs/exporting.md.\n";

// An option of the preferences that the run can turn on (flag "on") or off (flag "off").
void AddSwitch(CLI::App& app, const std::string& on, const std::string& off, const std::string& label,
               std::optional<bool>& value) {
  // Both flags write to the same optional through a reference, so it has to live until the parse
  // is over. When neither is given, no callback sets it and it stays empty.
  app.add_flag_callback(
      on, [&value] { value = true; }, label);
  app.add_flag_callback(
      off, [&value] { value = false; }, "Turn " + on + " off (the last of the two wins)");
}

// Binds every option of the command to a field of o, which must outlive the parse. It runs twice
// in a batch: for the command line itself, and in OptionsAlone, which compares the two apps option
// by option. What is added, and in which order, must therefore not depend on the values in o.
void AddOptions(CLI::App& app, ExportOptions& o) {
  app.add_option("SCENE", o.scenes,
                 "The scenes to export: scene description files (*.scene.json), or model files of the formats "
                 "Assimp reads (glTF .gltf/.glb, FBX, OBJ, COLLADA .dae, 3DS and more; tarvold formats lists "
                 "them); - reads the standard input, a scene description or a model file known by its content")
      ->required();
  app.add_option("-o,--output", o.output,
                 "The model file to write (default: the scene file's name with the extension .zrf, beside it); "
                 "- writes it to the standard output; a folder (ending in / or existing) receives every scene's "
                 "model");
  app.add_option("--output-dir", o.outputDir,
                 "The folder that receives every scene's model file, named after its scene (created when "
                 "missing)")
      ->type_name("DIR");
  app.add_option("--base-dir", o.baseDir,
                 "With --output-dir: each scene's model goes into the folder below the output folder that its "
                 "scene's folder is below DIR (OBJ/spider.obj and FBX/spider.fbx of DIR give OUT/OBJ/spider.zrf "
                 "and OUT/FBX/spider.zrf)")
      ->type_name("DIR");
  // 0 is let through on purpose: RunExport puts the number of processors in its place. The number
  // has two meanings, scenes at a time in a batch and threads for the meshes of a single scene.
  app.add_option("-j,--jobs", o.jobs,
                 "Export up to N scenes of a batch at a time, each in a process of its own (default 1; 0: one "
                 "per processor; on Windows the scenes run one after the other). A single scene's large meshes "
                 "are written on up to N threads (default, and 0: one per processor, or TARVOLD_THREADS); a "
                 "batch's workers share the processors")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--depfile", o.depfile,
                 "Write a make/ninja dependency file: the model files depend on the scene file, every file "
                 "its reader opened (.mtl, .bin) and every bitmap it names; a missing file is listed as the "
                 "folder that would hold it")
      ->type_name("FILE");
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
                 "receives the copied textures (neither absolute nor with ..; missing folders are created)")
      ->type_name("DIR");
  app.add_option("--texture-root", o.textureRoot,
                 "The folder that relative bitmap file names are found in (default: the current folder)")
      ->type_name("DIR");
  app.add_option("--comment", o.comment, "A comment for the model file's header")->type_name("TEXT");
  AddChoice(app, "--up", UpChoices(), "y|z",
            "Model files only: the axis that points up in the file (default: Y, or what an FBX file's axis "
            "settings say); y turns the model upright, as the host is Z-up, z takes it as it stands",
            o.up);
  AddChoice(app, "--source-units", SourceUnitChoices(), "UNIT",
            "The unit of the input's lengths: inches, feet, miles, millimeters, centimeters or meters, in place "
            "of the file's own (default: the file's; metres for model files without one: OBJ, STL, PLY, 3DS, ...)",
            o.sourceUnits);
  app.add_option("--scale", o.scale,
                 "Multiply the input's lengths by FACTOR (a positive number) before --units converts them; with "
                 "--units generic nothing is converted, so it needs another --units")
      ->type_name("FACTOR")
      ->check(CLI::PositiveNumber);
  app.add_option("--read-timeout", o.readTimeout,
                 "Model files only: the seconds the reading of one file may take (default 60; 0: no limit); a "
                 "file whose reading takes longer fails as damaged (exit 2)")
      ->type_name("SECONDS")
      ->check(CLI::NonNegativeNumber);
  // The transform reads the units in steps of 1024, so 512M becomes 536870912 bytes. A plain
  // number is taken as bytes, and 0 passes through as no limit.
  app.add_option("--max-memory", o.maxMemory,
                 "The memory one export may take, such as 4G or 512M (default: half the machine's memory; 0: no "
                 "limit): a scene whose meshes would need more (a mesh used by many nodes gives each its own) is "
                 "refused before it is built, and a model file's reading and export in a process of its own "
                 "fail when they need more (exit 2)")
      ->type_name("SIZE")
      ->transform(CLI::AsSizeValue(false));
  AddConfigDirOption(app, o.configDir);
  app.add_option("--plugin-dir", o.pluginDir,
                 "Folder of the host's plug-in modules, where the physics plug-in module havokplugins.dlu "
                 "is looked for (default: the folder of this program)")
      ->type_name("DIR");
  app.add_flag("--preview", o.preview,
               "Draw each model file written as a preview picture MODEL.png beside it (see tarvold render)");
  app.add_flag("--no-prefs", o.noPrefs, "Start from the default settings, not the saved preferences");
  // The braces give the text that the flag stands for when it has no value: --strict alone stores
  // "all", --strict=missing-bitmap stores that kind. As a flag it does not take the next word as
  // its value, so a scene name may follow it directly.
  app.add_flag("--strict{all}", o.strictKinds,
               "Fail the export (exit 1) on every information message or warning, such as a bitmap that "
               "cannot be copied; --strict=KINDS on those of the kinds named (missing-bitmap, bitmap-collision, "
               "unmapped-texture, dropped-data, ...; the list is below)")
      ->type_name("[=KINDS]");
  auto* verbose = app.add_flag("-v,--verbose", o.verbose,
                               "Print the settings used (form, units and factor, every option) and each file "
                               "written with its size, on stderr");
  app.add_flag("-q,--quiet", o.quiet, "Print nothing on success (messages are still shown)")->excludes(verbose);
  // The empty group keeps this option and --job-count out of the help; they are meant for the
  // command lines that RunExport builds for its workers.
  app.add_option("--job", o.job,
                 "A batch's worker process: exports scene N of the list (and those after it, --job-count in "
                 "all) and reports to the batch")
      ->group("");
  app.add_option("--job-count", o.jobCount, "With --job: the scenes the worker exports, one after another")
      ->check(CLI::PositiveNumber)
      ->group("");
  std::string help = kExportHelp;
  // The 7 is the length of the marker @KINDS@ and has to change with it.
  help.replace(help.find("@KINDS@"), 7, InformationKindsHelp("  "));
  app.footer(help);
}

// Lays the given options over the settings that the run starts from, preferences or defaults.
// Options without an optional are asked for with count, not by comparing with the field's default,
// so that a value given on the command line replaces the saved one even when it equals that
// default. Options that are not settings, such as --frame or --up, go into the job or the loader
// instead.
void ApplyOptions(const CLI::App& app, const ExportOptions& o, ExportSettings& s) {
  if (app.count("--format")) s.outputFormat = o.format;
  if (o.d3d) s.direct3DFormat = *o.d3d;
  if (o.worldSpace) s.worldSpace = *o.worldSpace;
  if (app.count("--units")) s.units = o.units;
  if (o.removeScaling) s.removeScaling = *o.removeScaling;
  if (o.copyTextures) s.copyTextures = *o.copyTextures;
  if (app.count("--texture-subfolder")) s.textureSubfolder = o.textureSubfolder;
  if (app.count("--texture-root")) s.textureRoot = o.textureRoot;
  if (app.count("--comment")) s.comment = o.comment;
}

// The scenes of the exports: a scene or model file (the host chooses the loader).
SceneLoader LoaderFor(const CLI::App& app, const ExportOptions& o, const ExportSettings& settings) {
  // Reads the number of threads and the copyTextures setting as they are at this moment, so
  // RunExport calls SetWorkThreads and ApplyOptions first.
  host::LoadOptions options;
  // A texture file that is not there is named once: by the bitmap copy when there is one.
  options.noteMissingTextures = !settings.copyTextures;
  // The axis and the unit are set only when given; otherwise the defaults of LoadOptions stand and
  // the loader can go by what the file says. The scale needs no such test, as its default of 1
  // changes nothing.
  if (app.count("--up")) options.up = host::UpAxis(o.up);
  if (app.count("--source-units")) options.sourceUnits = o.sourceUnits;
  options.scale = o.scale;
  options.threads = WorkThreads();
  // The options are captured by value, because the loader is used long after this function has
  // returned.
  return [options](const std::string& path, std::string* error, std::string* information) {
    return host::LoadScene(path, options, error, information);
  };
}

// Gathers what the export of one scene needs, the same way for a single scene, for a worker and
// for a scene of a batch exported in this process; batch tells the first case from the other two.
SceneJob MakeJob(const CLI::App& app, const ExportOptions& o, const ExportSettings& settings, const std::string& scene,
                 const std::string& output, bool batch) {
  SceneJob job;
  job.scene = scene;
  job.output = output;
  // Left unset without --frame, which means the scene's current frame; a 0 set here would ask for
  // frame 0 instead.
  if (app.count("--frame")) job.frame = o.frame;
  job.selected = o.selected;
  job.strict = o.strict;
  job.strictKinds = o.kinds;
  job.batch = batch;
  job.settings = settings;
  job.configDir = ConfigDir(o.configDir);
  job.readTimeout = o.readTimeout;
  job.memoryBudget = o.maxMemory;
  return job;
}

// The preview picture of a model file: its name with the extension .png.
std::string PreviewName(const std::string& model) { return fs::path(model).replace_extension(".png").string(); }

// Draws the preview of every model that was written; kExitFailed when one could not be.
int WritePreviews(const ExportOptions& o, const OutputPlan& plan, const ExportSettings& settings,
                  const std::vector<SceneResult>& results) {
  // results, plan.outputs and the scenes share one order, so index i means the same scene in all
  // three. Scenes that failed are passed over, as they have no new model to draw. A picture that
  // fails makes the status a failure, but the remaining ones are still drawn.
  int status = kExitOk;
  for (size_t i = 0; i < results.size(); ++i) {
    if (results[i].status != kExitOk) continue;
    PreviewRequest request;
    request.model = plan.outputs[i];
    request.output = PreviewName(plan.outputs[i]);
    // The reader is told how the model was written, with the axes, the space of the vertices and
    // the texture folders taken from the run's settings, so that the picture matches the export.
    request.reading.direct3D = settings.direct3DFormat;
    request.reading.worldSpace = settings.worldSpace;
    request.reading.textureSubfolder = settings.textureSubfolder;
    request.reading.textureRoot = settings.textureRoot;
    request.options.unitName = UnitLabel(settings.units);
    request.options.title = fs::path(request.model).filename().string();
    std::vector<std::string> messages;
    const PreviewResult result = WritePreview(request, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "tarvold export: %s\n", m.c_str());
    if (result != PreviewResult::Written) {
      status = kExitFailed;
      continue;
    }
    if (!o.quiet)
      std::printf("%s: drew %s (%dx%d, %s view)\n", o.scenes[i].c_str(), request.output.c_str(), request.options.width,
                  request.options.height, render::ViewName(request.options.view));
  }
  return status;
}

// Makes one rule per scene, also for scenes that failed, and collects the files that were really
// written. Relies on results and plan.outputs having the order of the scenes, and on the previews
// having been drawn already, since their names are among the files handed to MarkUpToDate.
int WriteDependencyFile(const std::string& path, const ExportOptions& o, const OutputPlan& plan, int32_t format,
                        const std::vector<SceneResult>& results) {
  std::vector<DependencyRule> rules;
  std::vector<std::string> written;
  for (size_t i = 0; i < o.scenes.size(); ++i) {
    // Every file the export read or looked for: the loader's, then the bitmaps.
    std::vector<std::string> read;
    // Each name is kept once, where it is first met: a bitmap used by two materials, or two
    // missing files that stand for the same folder, give a single entry. The comparison is made
    // after DependencyOf, as different files can lead to one name.
    for (const auto* files : {&results[i].inputs, &results[i].lookedFor, &results[i].bitmaps})
      for (const std::string& file : *files)
        if (const std::string name = DependencyOf(file); std::find(read.begin(), read.end(), name) == read.end())
          read.push_back(name);
    std::vector<std::string> targets = ModelFiles(plan.outputs[i], format);
    if (o.preview) targets.push_back(PreviewName(plan.outputs[i]));
    // A scene from the standard input has no file that make could look at, so its rule gets an
    // empty name for the scene.
    rules.push_back({targets, o.scenes[i] == kStandardStream ? "" : o.scenes[i], read});
    for (const WrittenFile& f : results[i].files) written.push_back(f.path);
    if (o.preview && results[i].status == kExitOk) written.push_back(PreviewName(plan.outputs[i]));
  }
  std::string why;
  const std::optional<std::string> text = DepfileText(rules, &why);
  // Both steps report through why: the text may be impossible to make, or the file impossible to
  // write. MarkUpToDate runs only when both have succeeded.
  if (text && WriteDepfile(path, *text, &why)) {
    MarkUpToDate(written);
    return kExitOk;
  }
  std::fprintf(stderr, "tarvold export: %s: the dependency file could not be written: %s\n", path.c_str(), why.c_str());
  return kExitFailed;
}

// A single scene: in this process, or a model file of the interchange formats in a copy of it
// where there can be one (Assimp crashes on some damaged files).
int ExportOne(const SceneJob& asked, const ExportOptions& o, const SceneLoader& load, SceneResult& result) {
  // The standard input is exported from a file that holds it, as that file would be.
  SceneJob job = asked;
  // Declared outside the if because job.scene becomes the path of what it holds: it has to live
  // until the export is over. asked keeps the name "-", which the verbose lines below still use.
  StandardInputScene input;
  if (job.scene == kStandardStream) {
    std::string error;
    if ((result.status = input.Read(&error)) != kExitOk) {
      std::fprintf(stderr, "tarvold export: %s\n", error.c_str());
      return result.status;
    }
    job.scene = input.Path();
  }
  bool inCopy = false;
  if (ReadByInterchangeLoader(job.scene)) {
    // Named, so that it lives until ExportInCopy has returned; an unnamed result would be
    // destroyed at the end of this line, before the copy is made.
    const platform::CopyInput told = input.TellCopies();
    inCopy = ExportInCopy(job, load, result);
  }
  // ExportInCopy gives false when the scene was not exported in a copy, and the export then takes
  // place in this process, as it does for scene description files.
  if (!inCopy) result = ExportScene(job, load);
  // Comes before the result is used for any output, so that the lines below print the names as
  // Rename leaves them.
  input.Rename(result);
  if (platform::TerminationRequested()) return kExitFailed;  // ended from outside: nothing more is said
  // The exporter's messages come out first, on success and on failure alike, so the line with the
  // failure is the last one.
  std::fputs(result.messages.c_str(), stderr);
  if (result.status != kExitOk) {
    std::fprintf(stderr, "tarvold export: %s\n", result.failure.c_str());
    return result.status;
  }
  if (o.verbose) std::fputs(VerboseLines(asked.scene, asked.settings.units, result).c_str(), stderr);
  // With the model on the standard output, the line goes to stderr.
  if (!o.quiet) std::fprintf(asked.output == kStandardStream ? stderr : stdout, "%s\n", WroteLine(result).c_str());
  return kExitOk;
}

// A batch's worker: exports its scenes one after another, each planned alone (the batch has
// planned them all), and reports each to the batch as it ends.
int RunWorker(const CLI::App& app, const ExportOptions& o, const ExportSettings& settings, int32_t format,
              const SceneLoader& load) {
  platform::EndWithParent();
  int status = kExitOk;
  // The end is cut to the length of the list: with 10 scenes, --job 4 --job-count 3 exports scenes
  // 4, 5 and 6, while --job 8 --job-count 3 stops after scene 9. The loop also ends before the
  // next scene once a termination has been asked for.
  const size_t end = std::min(o.scenes.size(), size_t(o.job) + size_t(std::max(o.jobCount, 1)));
  for (size_t i = size_t(o.job); i < end && !platform::TerminationRequested(); ++i) {
    OutputRequest request = o;
    // The request keeps the output folder and base folder of the whole command and only its list
    // of scenes is cut to one, so that outputs[0] is this scene's model file.
    request.scenes = {o.scenes[i]};
    OutputPlan plan;
    std::string error;
    if (!PlanOutputs(request, format, plan, &error)) {
      std::fprintf(stderr, "tarvold export: %s\n", error.c_str());
      return kExitUsage;
    }
    // Each result goes to the batch over the standard output, so nothing else may be printed there
    // by a worker. The status returned is that of the last scene; the others are known from their
    // reports.
    status = ExportAndReport(MakeJob(app, o, settings, o.scenes[i], plan.outputs[0], true), load, stdout);
  }
  return status;
}

}  // namespace

// The words of the command line but its scenes, for a batch's workers: each is given its own
// scenes alone (after "--"), so that a long batch does not hand every worker every name to
// parse. Only where those words, with a scene, parse to the same options as the whole line;
// else nothing, and each worker gets the whole line and the number of its first scene.
std::optional<std::vector<std::string>> OptionsAlone(const CLI::App& parsed, int argc, char** argv) {
  // SCENE's results are the names in the order they were given, which lets one pass over the words
  // take them out by position.
  const std::vector<std::string>& scenes = parsed.get_option("SCENE")->results();
  std::vector<std::string> words;
  size_t next = 0;
  for (int a = 1; a < argc; ++a) {
    // A word equal to the next scene is taken for that scene, even when it is an option's value.
    // In --comment a.obj -v a.obj b.obj the first a.obj is removed, leaving --comment -v a.obj,
    // which no longer parses to the same options; the second parse below is there to notice that.
    if (next < scenes.size() && argv[a] == scenes[next])
      ++next;
    else
      words.emplace_back(argv[a]);
  }
  // A scene that was not met word for word, or an empty list, leaves nothing to build on, and the
  // workers then get the whole line.
  if (next != scenes.size() || scenes.empty()) return std::nullopt;
  CLI::App again;
  ExportOptions unused;
  AddOptions(again, unused);
  // Where options can begin with a slash, this keeps a path such as /models/a.obj from being read
  // as one.
  again.allow_windows_style_options(false);
  std::vector<std::string> args = words;
  args.insert(args.end(), {"--", scenes.front()});
  // CLI11 takes a vector of arguments in reverse order, last word first.
  std::reverse(args.begin(), args.end());
  try {
    again.parse(args);
  } catch (const CLI::Error&) {
    return std::nullopt;
  }
  // Both apps have the same options in the same order (hidden ones have no name to look up).
  const std::vector<const CLI::Option*> before = parsed.get_options();
  const std::vector<CLI::Option*> after = again.get_options();
  // The loop below indexes both lists with the same i, so they must have the same length.
  if (before.size() != after.size()) return std::nullopt;
  for (size_t i = 0; i < before.size(); ++i) {
    const bool scene = before[i] == parsed.get_option("SCENE");
    // The texts as given are compared, not the converted values. For SCENE the expected result is
    // the single scene added above; any other option has to hold just what it held in the full
    // command line, including nothing when it was not given.
    if (after[i]->results() != (scene ? std::vector<std::string>{scenes.front()} : before[i]->results()))
      return std::nullopt;
  }
  return words;
}

// Runs in three parts: read and check the command line, merge it with the preferences, and plan
// the output names; then a worker leaves for RunWorker; the rest exports one scene or a batch and
// afterwards draws the previews and writes the dependency file. The checks come before the first
// export, so a bad command line writes nothing.
int RunExport(int argc, char** argv) {
  CLI::App app("Export scene description files or model files to Tarvold model files (.zrf).", "tarvold export");
  ExportOptions options;
  AddOptions(app, options);
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) return *status;
  options.strict = app.count("--strict") > 0;
  // The kinds are parsed only when --strict was given; otherwise the set stays empty and the text
  // is not looked at.
  if (std::string problem; options.strict && !ParseInformationKinds(options.strictKinds, options.kinds, &problem)) {
    std::fprintf(stderr, "tarvold export: %s\n", problem.c_str());
    return kExitUsage;
  }

  // Words such as inf and nan can be read as numbers, but no length could be scaled by them.
  if (!std::isfinite(options.scale)) {
    std::fprintf(stderr, "tarvold export: --scale: %g is not a finite number\n", options.scale);
    return kExitUsage;
  }
  if (const std::string problem = TextureSubfolderProblem(options.textureSubfolder); !problem.empty()) {
    std::fprintf(stderr, "tarvold export: --texture-subfolder: %s\n", problem.c_str());
    return kExitUsage;
  }

  const bool worker = options.job >= 0;
  if (app.count("--jobs")) {
    // hardware_concurrency may give 0 when the number is unknown, so at least one processor is
    // assumed.
    const int processors = std::max(1, int(std::thread::hardware_concurrency()));
    const int n = options.jobs == 0 ? processors : options.jobs;
    // A worker takes its share of the processors: with 16 processors and -j 4 each worker gets 4
    // threads, and with 8 processors and -j 16 the division gives 0, which is raised to 1. Any
    // other process takes N itself. Without --jobs the number of threads is left as it is.
    SetWorkThreads(worker ? std::max(1, processors / n) : n);
  }
  const StartingSettings start = ReadStartingSettings(ConfigDir(options.configDir), options.noPrefs);
  // The order matters from here on: the starting settings, the options over them, then the loader
  // and the form, which both read the merged settings.
  ExportSettings settings = start.settings;
  ApplyOptions(app, options, settings);
  const SceneLoader load = LoaderFor(app, options, settings);
  const int32_t format = settings.outputFormat;
  // Looks at the merged units, so units saved in the preferences are enough for --scale and
  // --units need not be given again.
  if (app.count("--scale") && settings.units == int32_t(ExportUnits::MaxGeneric)) {
    std::fprintf(stderr,
                 "tarvold export: --scale changes lengths through the unit conversion, and --units generic "
                 "converts nothing: give --units (for example --units meters)\n");
    return kExitUsage;
  }
  // Has to stand before the scene is looked up by this index just below. A worker's index comes
  // from the batch, not from a user, so there is no message.
  if (worker && size_t(options.job) >= options.scenes.size()) return kExitUsage;
  // A batch's worker plans the file of its own scene alone: the batch has planned them all.
  OutputRequest request = options;
  if (worker) request.scenes = {options.scenes[size_t(options.job)]};
  OutputPlan plan;
  std::string error;
  // The checks run from left to right and stop at the first that fails, each leaving its text in
  // error. The dependency file belongs to the batch process, so a worker does not check it.
  if (!PlanOutputs(request, format, plan, &error) || !(error = StandardOutputProblem(options, settings)).empty() ||
      (!worker && !(error = DepfileClash(options, plan, format)).empty())) {
    // One line per problem.
    for (size_t at = 0, end; at <= error.size(); at = end + 1) {
      end = std::min(error.find('\n', at), error.size());
      std::fprintf(stderr, "tarvold export: %s\n", error.substr(at, end - at).c_str());
    }
    return kExitUsage;
  }
  // The exporter asks the physics plug-in module for what only it knows, as the host's
  // plug-ins are loaded: from the plug-in folder. A batch's workers get the same arguments.
  win32::SetModuleSearchPath(options.pluginDir.empty() ? host::ProgramFolder() : options.pluginDir);
  // Ctrl-C, SIGTERM and the like end the run once the files in hand are put in place or
  // dropped, and a batch's workers with it.
  const platform::TerminationGuard guard;
  // A worker leaves here, after the search path and the termination guard are set, which it needs
  // too, but before the warning and the list of settings, which would otherwise be printed by
  // every worker as well as by the batch.
  if (worker) return RunWorker(app, options, settings, format, load);

  if (!start.warning.empty()) {
    std::fprintf(stderr, "tarvold export: %s\n", start.warning.c_str());
    // The strict check of the preferences is made here, before any scene is exported, so that this
    // failure leaves nothing written.
    if (options.strict && options.kinds.count("preferences")) {
      std::fprintf(stderr,
                   "tarvold export: --strict: the warning (preferences) fails the export; nothing was written\n");
      return kExitFailed;
    }
  }
  if (options.verbose) {
    const std::vector<std::pair<std::string, std::string>> more = {
        {"frame", app.count("--frame") ? std::to_string(options.frame) : "(the scene's current frame)"},
        {"selected", options.selected ? "on" : "off"},
        {"strict", options.strict ? options.strictKinds : "off"}};
    std::fprintf(stderr, "tarvold export: %s", SettingsListing(settings, start.origin, more).c_str());
  }

  // One result per scene in the order of the command line; the previews and the dependency file
  // pair them with the scenes and the planned outputs by index.
  std::vector<SceneResult> results(options.scenes.size());
  int status = kExitOk;
  if (!plan.batch) {
    status = ExportOne(MakeJob(app, options, settings, options.scenes[0], plan.outputs[0], false), options, load,
                       results[0]);
  } else {
    std::error_code ec;
    // create_directories also gives false for a folder that is already there, so is_directory is
    // asked first and only a folder that is really missing is made.
    if (!plan.folder.empty() && !fs::is_directory(plan.folder, ec) && !fs::create_directories(plan.folder, ec)) {
      std::fprintf(stderr, "tarvold export: the output folder %s cannot be created: %s\n", plan.folder.c_str(),
                   ec.message().c_str());
      return kExitFailed;
    }
    BatchPlan batch;
    batch.scenes = options.scenes;
    batch.jobs = options.jobs == 0 ? std::max(1, int(std::thread::hardware_concurrency())) : options.jobs;
    batch.units = settings.units;
    batch.quiet = options.quiet;
    batch.verbose = options.verbose;
    const std::optional<std::vector<std::string>> optionWords = OptionsAlone(app, argc, argv);
    // Builds the command line of a worker that exports count scenes from first on. For first 4 and
    // count 2, with the options alone, it says --job 0 --job-count 2 and ends with the two names
    // after "--", since the index then counts in the worker's own short list; with the whole line
    // it says --job 4 --job-count 2. The references it captures are valid because RunBatch is
    // called within the same block.
    batch.workerArguments = [&](size_t first, size_t count) {
      std::vector<std::string> args{"export", "--job", optionWords ? std::string("0") : std::to_string(first),
                                    "--job-count", std::to_string(count)};
      if (optionWords) {
        const std::vector<std::string>& scenes = app.get_option("SCENE")->results();
        args.insert(args.end(), optionWords->begin(), optionWords->end());
        args.push_back("--");
        args.insert(args.end(), scenes.begin() + std::ptrdiff_t(first), scenes.begin() + std::ptrdiff_t(first + count));
      } else {
        for (int a = 1; a < argc; ++a) args.push_back(argv[a]);
      }
      return args;
    };
    // Exports scene i without a worker process, for when the batch runs it here. The output was
    // planned with the others, so the plan is used as it stands.
    batch.inProcess = [&](size_t i) {
      return ExportScene(MakeJob(app, options, settings, options.scenes[i], plan.outputs[i], true), load);
    };
    size_t clashes = 0;
    results = RunBatch(batch, clashes);
    // A run ended from outside stops here, without previews or a dependency file.
    if (platform::TerminationRequested()) return kExitFailed;
    // Any failed scene makes the batch's status 1, also one whose own status was 2.
    for (const SceneResult& r : results)
      if (r.status != kExitOk) status = kExitFailed;
    // The clashes are known only when the batch is over and its model files are in place, so
    // --strict can change the exit status here but not hold the files back.
    if (clashes > 0 && options.strict && options.kinds.count("bitmap-collision")) {
      std::fprintf(stderr,
                   "tarvold export: --strict: %zu information message%s (bitmap-collision) of the batch (its model "
                   "files stay)\n",
                   clashes, clashes == 1 ? "" : "s");
      status = kExitFailed;
    }
  }
  // The previews come before the dependency file, which counts the pictures among the files
  // written. Neither step lowers or replaces an earlier failure: a status of 2 from a single scene
  // stays 2, and only a run that was fine so far becomes 1.
  if (options.preview && !worker && WritePreviews(options, plan, settings, results) != kExitOk)
    status = status == kExitOk ? kExitFailed : status;
  // Written after failed exports too, from whatever their results hold.
  if (!options.depfile.empty() && WriteDependencyFile(options.depfile, options, plan, format, results) != kExitOk)
    status = status == kExitOk ? kExitFailed : status;
  return status;
}
