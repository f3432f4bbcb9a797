// tarvold info: a readable summary of model files (either form), or the same as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "records/geoobject.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/info/bounds.h"
#include "tools/info/info_json.h"
#include "tools/info/names.h"
#include "tools/info/node_tree.h"
#include "tools/info/record_kinds.h"
#include "tools/read_model.h"

namespace {

// RunInfo hands this text to CLI11 as the footer of the help. The exit statuses at its end
// describe what RunInfo returns, so the two must change together.
constexpr const char* kInfoHelp =
    "Reads model files (.zrf) in either form, binary (beginning with ZRI) or text (ZRA), and\n"
    "prints a summary of each, the same for both forms of one export: the model\n"
    "type, the frame range, the materials with their texture maps, and the node tree with the kind\n"
    "of every record and the vertex and face counts of the meshes (for the physics set-up: the\n"
    "world's gravity and collision groups, each collection's solver type, rigid bodies and\n"
    "disabled pairs, each constraint solver's constraints and the bodies of every constraint and\n"
    "dashpot). Numbers in brackets are positions in the file, counted from 0 (a mesh's material is\n"
    "the material of that number); the constraints of a constraint solver stand under it as\n"
    "[solver.constraint]. Last the model's size: the bounding box of all meshes in the world\n"
    "(each mesh's vertices through its transform and those of the records above it), then each\n"
    "mesh's in its node's space and in the world, in the file's units (three decimals). The file\n"
    "does not say whether it was exported in Direct3D axes (--d3d: Y up) or the host's (Z up), nor\n"
    "its unit: tarvold export -v says which unit it wrote and what it took the scene's unit to be.\n"
    "--json prints the same as one JSON document (its schema is in docs/exporting.md).\n"
    "\n"
    "FILE \"-\" reads the standard input.\n"
    "\n"
    "A damaged file is refused with one message naming the byte offset (the line, in the text\n"
    "form) and what was being read; the other files are still summarised.\n"
    "\n"
    "Exit status: 0 printed, 1 the summary could not be written, 2 bad arguments or a model\n"
    "file that cannot be read.";

// A fraction as a whole percentage, rounded half away from zero; whatever a damaged file holds
// (1e30, NaN) prints as a number or "nan", never through an int it does not fit in.
std::string Percent(float fraction) {
  // The largest float, about 3.4e38, times 100 has 41 digits; with a sign, the percent sign and
  // the ending zero it still fits in 64 bytes.
  char text[64];
  // The rounding is done before printing because "%.0f" alone usually rounds ties to even: 0.125
  // gives 12.5, which std::round makes 13 where printf would print 12.
  std::snprintf(text, sizeof text, "%.0f%%", std::round(double(fraction) * 100.0) + 0.0);  // + 0.0: no "-0%"
  return text;
}

// Two spaces a level. The depth must not be negative, as the cast to size_t would turn it into a
// huge length; callers here start at 1 and only add.
std::string Indent(int depth) { return std::string(size_t(depth) * 2, ' '); }

// Prints one line for each map and recurses into the maps nested in it, one level deeper. The cast
// relies on the list holding nothing but ZR_Texture records.
void PrintTextures(const ZR_TextureList& list, int depth) {
  for (const ZR_Object* r = list.head; r; r = r->next) {
    const auto* t = static_cast<const ZR_Texture*>(r);
    std::string line = Indent(depth) + SlotName(t->slot) + ": ";
    // A slot counts as empty only when both name and class are missing or empty. Its line ends
    // there, and the continue also skips its nested maps.
    if ((!t->name || t->name->empty()) && (!t->className || t->className->empty())) {
      std::printf("%s(empty map slot)\n", line.c_str());
      continue;
    }
    // The name can still be null here, when only the class is set, so the pointer itself is passed
    // on rather than the string.
    line += Quoted(t->name);
    if (t->className && !t->className->empty()) line += " (" + *t->className + ")";
    if (t->bitmap && !t->bitmap->empty()) line += ", bitmap " + *t->bitmap;
    line += ", amount " + Percent(t->amount);
    std::printf("%s\n", line.c_str());
    PrintTextures(t->textures, depth + 1);
  }
}

// The index starts again at 0 in every list, so a sub-material's number is its place within its
// parent. Maps and sub-materials go two levels deeper, which is four columns, the width of "[0] ",
// so they line up under the material's name.
void PrintMaterials(const ZR_MaterialList& list, int depth) {
  int index = 0;
  for (const ZR_Object* r = list.head; r; r = r->next, ++index) {
    const auto* m = static_cast<const ZR_Material*>(r);
    std::string line = Indent(depth) + "[" + std::to_string(index) + "] " + Quoted(m->name);
    std::string kind = m->className ? *m->className : std::string();
    // ShadingName may return null, and the shading is then left out. With class "A" and shading
    // "B" the line ends in "(A, B)", without a class in "(B)", and with neither it has no
    // brackets.
    if (const char* shading = ShadingName(m->shading)) kind += (kind.empty() ? "" : ", ") + std::string(shading);
    if (!kind.empty()) line += " (" + kind + ")";
    if (m->subMaterials.count > 0) line += ", " + Plural(m->subMaterials.count, "sub-material", "sub-materials");
    std::printf("%s\n", line.c_str());
    PrintTextures(m->textures, depth + 2);
    PrintMaterials(m->subMaterials, depth + 2);
  }
}

// Levels deeper than this are not indented further; their lines say their level instead.
constexpr int kMaxIndentedLevel = 32;

void PrintNode(const TreeNode& node, int level, const MaterialTable& materials) {
  // Level 40, for example, is indented by 64 spaces, as level 32 is, and its line then begins with
  // "(level 40) ".
  std::string line = Indent(std::min(level, kMaxIndentedLevel));
  if (level > kMaxIndentedLevel) line += "(level " + std::to_string(level) + ") ";
  // A member of 0 or more marks an entry within a record: index 7 with member 2 prints as "[7.2]",
  // while a negative member prints just "[7]".
  line += "[" + std::to_string(node.index) + (node.member >= 0 ? "." + std::to_string(node.member) : "") + "] " +
          ZR_TypeName(node.record->type) + " " + Quoted(node.record->name);
  // A type without an entry among the record kinds gives null; its line then shows only the type
  // name and the record's name.
  const RecordKind* kind = FindRecordKind(node.record->type);
  const std::string summary = kind ? kind->summary(*node.record, materials) : std::string();
  if (!summary.empty()) line += ": " + summary;
  // The cast holds only if missingParent is set solely on records that are ZR_GeoObject, a rule
  // BuildTree has to keep.
  if (node.missingParent)
    line += " (parent " + Quoted(static_cast<const ZR_GeoObject*>(node.record)->parentName) + " is not in the file)";
  std::printf("%s\n", line.c_str());
}

// Depth first, each record before its children; a stack of its own, as a file may hold a
// chain of parents as long as its records.
void PrintTree(const std::vector<TreeNode>& nodes, const std::vector<size_t>& roots, const MaterialTable& materials) {
  std::vector<std::pair<size_t, int>> pending;  // node and level, the next one last
  // Pushed in reverse, so that the first root is popped first. With roots 0 and 3, and 1 and 2 as
  // children of 0, the stack gives 0, 1, 2, 3.
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) pending.push_back({*root, 1});
  // Visited nodes are not recorded, so the loop ends only if the child links form no cycle.
  while (!pending.empty()) {
    // Taken by value: the pop and the pushes below would invalidate a reference into the vector.
    const auto [at, level] = pending.back();
    pending.pop_back();
    PrintNode(nodes[at], level, materials);
    const std::vector<size_t>& children = nodes[at].children;
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back({*child, level + 1});
  }
}

void PrintInfo(const std::string& path, const ZR_ModelFile& model) {
  std::printf("File:       %s (%lld bytes, %s form, format version %d)\n", path.c_str(),
              static_cast<long long>(model.fileSize), model.textForm ? "text" : "binary", model.formatVersion);
  std::printf("Model type: %s (%d)\n", ModelTypeName(model.modelType), model.modelType);
  if (model.comment) std::printf("Comment:    %s\n", model.comment->c_str());
  const ZR_Scene& scene = model.scene;
  std::printf("Scene:      %s\n", scene.fileName && !scene.fileName->empty() ? scene.fileName->c_str() : "(unsaved)");
  std::printf("Frames:     %d to %d, %d frames per second, %d ticks per frame\n", scene.firstFrame, scene.lastFrame,
              scene.frameSpeed, scene.ticksPerFrame);
  std::printf("Colours:    background 0x%06x, ambient 0x%06x\n", scene.background, scene.ambient);

  std::printf("Materials:  %d\n", model.materials.count);
  PrintMaterials(model.materials, 1);

  const MeshTotals totals = CountMeshes(model.objects);
  std::printf("Objects:    %d\n", model.objects.count);
  // BuildTree fills this with positions in the vector it returns, so the two belong together. The
  // nodes point to their records, so the model must outlive them.
  std::vector<size_t> roots;
  const std::vector<TreeNode> nodes = BuildTree(model.objects, roots);
  PrintTree(nodes, roots, TopMaterials(model.materials));
  std::printf("Meshes:     %s, %s, %s\n", Plural(totals.meshes, "mesh", "meshes").c_str(),
              Plural(totals.vertices, "vertex", "vertices").c_str(), Plural(totals.faces, "face", "faces").c_str());
  const ModelBounds bounds = ComputeBounds(model.objects);
  // Without meshes there is no box to print. The return leaves the function, so a section that
  // must print for every model belongs above it.
  if (bounds.meshes.empty()) return;
  std::printf("Size:       %s in the file's units (world: %s)\n", SizeText(bounds.whole).c_str(),
              BoxText(bounds.whole).c_str());
  for (const MeshBounds& m : bounds.meshes)
    std::printf("  [%d] \"%s\": node space %s; world %s\n", m.index, m.name.c_str(), BoxText(m.node).c_str(),
                BoxText(m.world).c_str());
}

}  // namespace

int RunInfo(int argc, char** argv) {
  CLI::App app("Summarise model files.", "tarvold info");
  app.footer(kInfoHelp);
  std::vector<std::string> inputs;
  bool json = false, quiet = false;
  app.add_option("FILE", inputs, "The model files to read, binary or text (- for the standard input)")->required();
  app.add_flag("--json", json, "Print one JSON document instead of the text summary");
  app.add_flag("-q,--quiet", quiet, "Print nothing but errors: the exit status tells whether every file can be read");
  // A value means the command ends here with that status, before any file is read.
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) return *status;

  // This only ever changes from kExitOk to kExitUsage, so one unreadable file decides the result
  // even when later ones are read well.
  int status = kExitOk;
  Json entries = Json::array();
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    const std::string shown = input == "-" ? "(standard input)" : input;
    // Declared inside the loop, so each file starts with an empty model and nothing carries over
    // from the one before.
    ZR_ModelFile model;
    std::string error;
    if (!ReadModelForCommand(input, model, error)) {
      // Errors go to stderr even with --json, which keeps stdout a single JSON document; there the
      // failed file gets an entry of its own, in input order.
      std::fprintf(stderr, "tarvold info: %s\n", error.c_str());
      if (json) entries.push_back(UnreadableJson(shown, error));
      status = kExitUsage;
      continue;
    }
    // Tested only after the read, since --quiet must still try every file to set the status. It
    // also wins over --json.
    if (quiet) continue;
    if (json) {
      entries.push_back(ModelJson(shown, model));
    } else {
      if (i > 0) std::printf("\n");
      PrintInfo(shown, model);
    }
  }
  if (json && !quiet) std::fputs(InfoDocument(entries).c_str(), stdout);
  // Output is buffered and the printf results above are not checked, so a failed write shows only
  // here: fflush reports the last of it, ferror an earlier failure. Either one replaces the status
  // with kExitFailed, even after an unreadable file.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "tarvold info: the summary could not be written to the standard output\n");
  return kExitFailed;
}
