// tarvold convert: a model file back to a scene file that exports to the same model.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_driver.h"
#include "format/output_file.h"
#include "format/settings.h"
#include "host/scene/scene.h"
#include "host/scene_api.h"
#include "host/shell/plugin_loader.h"
#include "host/writers/interchange_writer.h"
#include "records/geoobject.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/convert/gltf_file.h"
#include "tools/convert/mesh_json.h"
#include "tools/convert/scene_from_model.h"
#include "tools/convert/undo_d3d.h"
#include "tools/read_model.h"
#include "win32/host_hooks.h"

namespace {

// The footer of the command's help. The exit statuses it promises are the ones RunConvert returns,
// so a change to either has to be made in both places.
constexpr const char* kConvertHelp =
    "Reads model files (.zrf, either form; - for the standard input) and writes each as a scene\n"
    "file (.scene.json, docs/scene-files.md) that tarvold export turns into the same model again,\n"
    "byte for byte in the form the model file is in (with --format binary for a binary file; with\n"
    "--d3d for a model exported with --d3d, given to convert too):\n"
    "the nodes of the records with their transforms, hierarchy and user properties, meshes with\n"
    "smoothing groups that give the file's normals, materials and texture maps, lights, cameras,\n"
    "attachment points, data tags and the physics set-up.\n"
    "\n"
    "A model file does not hold everything its scene held (docs/exporting.md, \"From a model file\n"
    "back to a scene\"): what cannot come back is named in one line per thing. The scene is\n"
    "exported again once written and compared with the model file; a difference is reported with\n"
    "the first byte that differs (--no-check leaves that out).\n"
    "\n"
    "-o OUT.gltf or OUT.glb writes glTF 2 instead (through tinygltf): the nodes with their\n"
    "transforms turned to glTF's Y up, meshes with the file's normals, texture coordinates and\n"
    "vertex colours, materials with their diffuse colour and bitmap (referenced by its name),\n"
    "lights, cameras, and attachment points and data tags as node extras (\"tarvold\":\n"
    "\"attachment\" or \"dataTag\", and their user properties), which tarvold export reads back;\n"
    "what glTF does not take is named (docs/interchange-files.md). -o OUT.obj, .fbx or .dae writes\n"
    "that glTF through Assimp's exporters (OBJ, FBX, COLLADA), its node extras as flat metadata.\n"
    "\n"
    "Exit status: 0 written, 1 a scene file could not be written (or, with --strict, it does not\n"
    "export to the same bytes), 2 bad arguments or a model file that cannot be read.";

// Gives the tail of a message: a colon and the platform's reason when the error holds one, else
// nothing, so that a caller can append it without asking first.
std::string Because(const SystemError& error) { return error ? ": " + SystemErrorText(error) : std::string(); }

// Writes text to path in one go, or says on stderr why not. Write, Finish and CommitOutputs run in
// that order, each only when the step before it succeeded, so text that was cut short does not
// reach the commit. Whichever step failed, the reason is read from the same OutputFile.
bool WriteWhole(const std::string& path, const std::string& text) {
  OutputFile out;
  if (!out.Open(path)) {
    std::fprintf(stderr, "tarvold convert: %s: cannot be opened for writing%s\n", path.c_str(),
                 Because(out.Failure()).c_str());
    return false;
  }
  if (out.Write(text.data(), text.size()) && out.Finish() && CommitOutputs({&out})) return true;
  std::fprintf(stderr, "tarvold convert: %s: could not be written in full%s\n", path.c_str(),
               Because(out.Failure()).c_str());
  return false;
}

// Reads a file as raw bytes; without the binary mode some platforms would turn CR LF into LF and
// the comparison in Check would find differences that are not there. A file that cannot be opened
// gives an empty string, just as an empty file does.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The scene exported again in the model's form: empty when it is the same, else what differs.
std::string Check(const std::string& sceneText, const std::string& sceneName, const ZR_ModelFile& model,
                  const std::string& modelBytes, bool d3d) {
  // The scene is loaded from the text just written, not from the JSON in memory, so that the
  // comparison also covers what writing and parsing do to it.
  std::string error;
  auto scene = host::LoadSceneText(sceneText, sceneName, &error);
  if (!scene) return "the scene file cannot be loaded: " + error;
  // The exporter works on the host's current scene, so this has to come before ExportTo; the
  // current scene is set back to none once the exporter is gone and before the scene itself is
  // destroyed.
  scene->MakeCurrent();
  // The settings start from the defaults of ExportSettings, not from saved preferences, and take
  // from the model file what shows in its bytes: the form, the model type and the comment. The
  // comment is copied only when the model holds one, since its pointer can be null.
  ExportSettings settings;
  settings.outputFormat = int32_t(model.textForm ? OutputFormat::Text : OutputFormat::Binary);
  settings.modelType = model.modelType;
  settings.direct3DFormat = d3d;
  if (model.commentLength > 0 && model.comment) settings.comment = model.comment;
  // A folder of its own for the export, named so that runs side by side never share one.
  std::error_code ec;
  std::random_device random;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) /
                                    ("tarvold-convert-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(dir, ec);
  const std::string path = (dir / "check.zrf").string();
  bool exported = false;
  {
    // The exporter lives in a block of its own, so that it is destroyed while the scene it worked
    // on is still the current one.
    ExportDriver exporter;
    exporter.settings = settings;
    ExportTarget target = ExportTarget::File(path);
    target.messages = ExportTarget::Messages::Reported;
    exported = exporter.ExportTo(scene->GetTime(), false, target, exporter.lastReport);
  }
  host::SetCurrentScene(nullptr);
  const std::string again = exported ? ReadWhole(path) : std::string();
  // The bytes are in memory by now, so the folder can go before the results are looked at; that
  // way none of the returns below leaves it behind.
  std::filesystem::remove_all(dir, ec);
  if (!exported) return "the scene file does not export";
  if (again == modelBytes) return {};
  // Finds the first place where the two differ. When one is the beginning of the other the loop
  // stops at the shorter one's length, so at is then the size of that one and still a valid place
  // to report.
  size_t at = 0;
  while (at < again.size() && at < modelBytes.size() && again[at] == modelBytes[at]) ++at;
  if (model.textForm) {
    const size_t line = 1 + size_t(std::count(modelBytes.begin(), modelBytes.begin() + long(at), '\n'));
    return "exported again it differs from the model file from line " + std::to_string(line);
  }
  return "exported again it differs from the model file from byte " + std::to_string(at) + " (of " +
         std::to_string(modelBytes.size()) + ")";
}

}  // namespace

// Handles the model files one after another: read, check the meshes, build the scene, turn it into
// text or glTF, write, compare. A file that fails is reported and skipped while the others go on,
// and status keeps the highest exit status met, so an unreadable model (2) outranks a failed write
// (1).
int RunConvert(int argc, char** argv) {
  CLI::App app("Convert model files back to scene files.", "tarvold convert");
  app.footer(kConvertHelp);
  std::vector<std::string> inputs;
  std::string output, outputDir;
  bool quiet = false, noCheck = false, strict = false, d3d = false;
  app.add_option("MODEL", inputs, "The model files to read, binary or text (- for the standard input)")->required();
  app.add_option("-o,--output", output,
                 "The file to write (one model file): a scene file (.scene.json), or glTF (.gltf, .glb)")
      ->type_name("OUT");
  app.add_option("--output-dir", outputDir,
                 "The folder that receives NAME.scene.json for each NAME.zrf (made when missing)")
      ->type_name("DIR");
  app.add_flag("--d3d", d3d,
               "The model was exported with --d3d: its records are turned back to the host's axes (Z up), so "
               "that the scene exported with --d3d gives the model again");
  app.add_flag("--no-check", noCheck, "Do not export the scene again to compare it with the model file");
  app.add_flag("--strict", strict, "Fail when the scene does not export to the same bytes");
  app.add_flag("-q,--quiet", quiet, "Print nothing on success (what cannot come back is still named)");
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) return *status;
  // The two are equal when both options are given and when neither is, so this one test refuses
  // both cases.
  if (output.empty() == outputDir.empty()) {
    std::fprintf(stderr, "tarvold convert: give -o OUT (one model file) or --output-dir DIR\n");
    return kExitUsage;
  }
  if (!output.empty() && inputs.size() > 1) {
    std::fprintf(stderr, "tarvold convert: -o names one scene file: give --output-dir DIR for several model files\n");
    return kExitUsage;
  }
  // Check runs the exporter, which looks for the physics plug-in module in this folder, so the
  // path has to be set before the first model is handled.
  win32::SetModuleSearchPath(host::ProgramFolder());
  if (!outputDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(outputDir, ec);
    if (ec) {
      std::fprintf(stderr, "tarvold convert: %s: the folder cannot be made: %s\n", outputDir.c_str(),
                   ec.message().c_str());
      return kExitFailed;
    }
  }

  int status = kExitOk;
  for (const std::string& input : inputs) {
    std::string target = output;
    if (target.empty()) {
      // The standard input has no file name to take, so its scene is called model.scene.json. For
      // another input the folder and the last extension are dropped: parts/crate.zrf gives
      // crate.scene.json in the output folder.
      std::string stem = input == "-" ? "model" : std::filesystem::path(input).stem().string();
      target = (std::filesystem::path(outputDir) / (stem + ".scene.json")).string();
    }
    ZR_ModelFile model;
    std::string error, bytes;
    // bytes receives the file's content beside the parsed model; Check compares the second export
    // with it at the end.
    if (!ReadModelForCommand(input, model, error, &bytes)) {
      std::fprintf(stderr, "tarvold convert: %s\n", error.c_str());
      status = std::max(status, kExitUsage);
      continue;
    }
    // A mesh whose corners name what it does not hold makes no scene (nor glTF).
    std::string unusable;
    int index = 0;
    // Stops at the first mesh with a problem. The index counts records of every type from 0, so a
    // mesh that follows two other records is named as object 2.
    for (const ZR_Object* r = model.objects.head; r && unusable.empty(); r = r->next, ++index)
      if (r->type == ZRID_GEOMOBJECT)
        if (const std::string p = MeshProblem(static_cast<const ZR_GeoObject*>(r)->mesh); !p.empty())
          unusable = "*GEOMOBJECT \"" + r->name.value_or("") + "\" (object " + std::to_string(index) + "): " + p;
    if (!unusable.empty()) {
      std::fprintf(stderr, "tarvold convert: %s: %s\n", input == "-" ? "(standard input)" : input.c_str(),
                   unusable.c_str());
      status = std::max(status, kExitUsage);
      continue;
    }
    std::vector<std::string> undone, notes;
    // Has to come before SceneFromModel, as it changes the model's records in place. The bytes
    // read from the file are left alone, and Check exports with the Direct3D setting on to arrive
    // at them again.
    if (d3d) UndoDirect3D(model, undone);
    const nlohmann::ordered_json scene = SceneFromModel(model, notes);
    std::string extension = std::filesystem::path(target).extension().string();
    // Lower case makes OUT.GLB and out.glb the same. The cast is needed because tolower is
    // undefined for a negative char, which a name with bytes above 127 can hold.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    bool interchange = false;
    for (const host::WritableFormat& f : host::WritableFormats()) interchange |= extension == f.extension;
    // The formats of WritableFormats are made from binary glTF, so they count as glb and, through
    // it, as gltf: they take the glTF branch below and are not compared with the model file.
    const bool glb = extension == ".glb" || interchange, gltf = glb || extension == ".gltf";
    if (!gltf && extension != ".json") {
      const bool known = extension == ".obj" || extension == ".fbx" || extension == ".dae";
      std::fprintf(
          stderr, "tarvold convert: %s: %s\n", target.c_str(),
          known
              ? ("this build writes no " + extension + " files (it is made without Assimp)").c_str()
              : "the output is a scene file (.scene.json), glTF (.gltf, .glb), OBJ, FBX or COLLADA (.obj, .fbx, .dae)");
      // Ending the whole run here skips no other model: names built for --output-dir end in .json,
      // so only -o can lead here, and -o takes a single model file.
      return kExitUsage;
    }
    std::string text;
    if (gltf) {
      if (!GltfWriterBuilt()) {
        std::fprintf(stderr, "tarvold convert: %s: this build writes no glTF (tinygltf was not found)\n",
                     target.c_str());
        return kExitUsage;
      }
      notes.clear();  // what a scene file cannot take; glTF's own losses follow
      bool made = false;
      try {
        made = GltfBytes(model, scene, glb, text, notes);
      } catch (const std::exception& e) {
        // tinygltf's JSON takes UTF-8 texts only.
        std::fprintf(stderr, "tarvold convert: %s: the glTF could not be made (it takes UTF-8 texts only): %s\n",
                     target.c_str(), e.what());
        status = std::max(status, kExitUsage);
        continue;
      }
      if (!made) {
        std::fprintf(stderr, "tarvold convert: %s: the glTF could not be made\n", target.c_str());
        status = std::max(status, kExitFailed);
        continue;
      }
    } else {
      try {
        text = scene.dump() + "\n";
      } catch (const nlohmann::ordered_json::type_error&) {
        // A scene file is UTF-8: the model's texts that are not (an old code page) are written
        // with U+FFFD for their bytes, and export as other texts.
        text = scene.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        notes.push_back("texts that are not UTF-8 are written with U+FFFD in the scene file");
      }
    }
    // The notes of UndoDirect3D are added only now, as the glTF branch clears the list before it
    // fills it with its own. They go in front, because that step came first.
    notes.insert(notes.begin(), undone.begin(), undone.end());
    const std::string shown = input == "-" ? "(standard input)" : input;
    for (const std::string& note : notes)
      std::fprintf(stderr, "tarvold convert: %s: not given back as it stands: %s\n", shown.c_str(), note.c_str());
    if (interchange) {
      std::string error;
      // For these formats text holds the binary glTF made above, which the writer turns into the
      // format that the target's extension names.
      if (!host::WriteInterchangeFile(text, target, error)) {
        std::fprintf(stderr, "tarvold convert: %s: %s\n", target.c_str(), error.c_str());
        status = std::max(status, kExitFailed);
        continue;
      }
    } else if (!WriteWhole(target, text)) {
      status = std::max(status, kExitFailed);
      continue;
    }
    // An empty check stands for the same bytes and also for no comparison at all, with --no-check
    // or a glTF output. --strict therefore fails a run only on a comparison that was made, and the
    // line printed below asks for noCheck and gltf again before it claims the same bytes.
    std::string check = noCheck || gltf ? std::string() : Check(text, target, model, bytes, d3d);
    if (!check.empty()) {
      std::fprintf(stderr, "tarvold convert: %s: %s\n", target.c_str(), check.c_str());
      if (strict) status = std::max(status, kExitFailed);
    }
    if (!quiet)
      std::printf("Wrote %s (%d records%s)\n", target.c_str(), model.objects.count,
                  noCheck || gltf ? ""
                  : check.empty() ? ", it exports to the same bytes"
                                  : ", it exports to other bytes");
  }
  // Lines still in the buffer may fail to be written, to a full disk for example; flushing here
  // lets the exit status tell of it.
  if (std::fflush(stdout) != 0) return kExitFailed;
  return status;
}
