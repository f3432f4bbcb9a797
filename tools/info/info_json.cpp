/*
 * Turns a model that was read into one JSON entry, and a list of such entries into the final
 * document. ModelJson puts together the scene settings, the materials with their nested maps, a
 * flat list of nodes, the mesh totals and the bounds. Nodes refer to their parents by index in the
 * object list instead of being nested. InfoDocument wraps the entries, readable or not, with the
 * schema version and is where they become text.
 */
#include "tools/info/info_json.h"

#include "tools/info/bounds.h"
#include "tools/info/names.h"
#include "tools/info/node_tree.h"

namespace {

// Calls itself for the maps inside a map; a texture without any gets an empty array, which ends
// the recursion.
Json TexturesJson(const ZR_TextureList& list) {
  Json maps = Json::array();
  for (const ZR_Object* r = list.head; r; r = r->next) {
    const auto* t = static_cast<const ZR_Texture*>(r);
    // An absent bitmap and an empty one both become null, while an empty name stays an empty
    // string.
    maps.push_back({{"slot", SlotName(t->slot)},
                    {"name", TextOrNull(t->name)},
                    {"class", TextOrNull(t->className)},
                    {"bitmap", t->bitmap && !t->bitmap->empty() ? Json(*t->bitmap) : Json()},
                    {"amount", TextFloat(t->amount)},
                    {"maps", TexturesJson(t->textures)}});
  }
  return maps;
}

Json MaterialsJson(const ZR_MaterialList& list) {
  Json materials = Json::array();
  // Counts within this list only, so the numbering starts again at 0 in each "subMaterials". A
  // mesh's "material" number refers to the outermost list.
  int index = 0;
  for (const ZR_Object* r = list.head; r; r = r->next, ++index) {
    const auto* m = static_cast<const ZR_Material*>(r);
    // Null for a shading number without a name; it must be tested before a Json is made of it,
    // since a null character pointer is no valid text.
    const char* shading = ShadingName(m->shading);
    materials.push_back({{"index", index},
                         {"name", TextOrNull(m->name)},
                         {"class", TextOrNull(m->className)},
                         {"shading", shading ? Json(shading) : Json()},
                         {"maps", TexturesJson(m->textures)},
                         {"subMaterials", MaterialsJson(m->subMaterials)}});
  }
  return materials;
}

Json NodesJson(const ZR_ObjectList& objects) {
  std::vector<size_t> roots;
  const std::vector<TreeNode> tree = BuildTree(objects, roots);
  Json nodes = Json::array();
  for (const TreeNode& node : tree) {
    if (node.member >= 0) continue;  // a solver's constraint: in its solver's entry
    const RecordKind* kind = FindRecordKind(node.record->type);
    // The pointer stays good for the loop because the tree no longer changes once built.
    const TreeNode* parent = node.parent < 0 ? nullptr : &tree[size_t(node.parent)];
    // A parent that is a constraint carries its solver's index. An object under the second
    // constraint of the solver at index 4 gets "parent" 4 and, below, "parentConstraint" 1.
    Json entry = {{"index", node.index},
                  {"type", node.record->type},
                  {"typeName", ZR_TypeName(node.record->type)},
                  {"kind", kind ? Json(kind->name) : Json()},
                  {"name", TextOrNull(node.record->name)},
                  {"parent", parent ? Json(parent->index) : Json()}};
    // Under a constraint: the solver's index, and the constraint's position in its list.
    if (parent && parent->member >= 0) entry["parentConstraint"] = parent->member;
    // Adds the members that belong to the record's kind, so it has to run before the entry is
    // moved into the array. A type without a kind keeps just the common members.
    if (kind) kind->details(*node.record, entry);
    nodes.push_back(std::move(entry));
  }
  return nodes;
}

// The whole model's box and each mesh's, in node space and in the world.
Json BoundsJson(const ZR_ObjectList& objects) {
  const ModelBounds bounds = ComputeBounds(objects);
  Json meshes = Json::array();
  for (const MeshBounds& m : bounds.meshes)
    meshes.push_back({{"index", m.index}, {"name", m.name}, {"node", BoxJson(m.node)}, {"world", BoxJson(m.world)}});
  return {{"world", BoxJson(bounds.whole)}, {"meshes", meshes}};
}

}  // namespace

Json ModelJson(const std::string& path, const ZR_ModelFile& model) {
  // Counts geometry objects with or without vertices, so "meshes" can report a higher count than
  // "bounds" has entries.
  const MeshTotals totals = CountMeshes(model.objects);
  const ZR_Scene& scene = model.scene;
  return {{"file", path},
          {"bytes", model.fileSize},
          {"form", model.textForm ? "text" : "binary"},
          {"formatVersion", model.formatVersion},
          {"modelType", model.modelType},
          {"modelTypeName", ModelTypeName(model.modelType)},
          {"comment", TextOrNull(model.comment)},
          {"scene",
           {{"fileName", TextOrNull(scene.fileName)},
            {"firstFrame", scene.firstFrame},
            {"lastFrame", scene.lastFrame},
            {"frameSpeed", scene.frameSpeed},
            {"ticksPerFrame", scene.ticksPerFrame},
            {"background", scene.background},
            {"ambient", scene.ambient}}},
          {"materials", MaterialsJson(model.materials)},
          {"nodes", NodesJson(model.objects)},
          {"meshes", {{"count", totals.meshes}, {"vertices", totals.vertices}, {"faces", totals.faces}}},
          {"bounds", BoundsJson(model.objects)}};
}

// Has "error" in place of the model's members, which is how a reader of the document tells the two
// sorts of entry apart.
Json UnreadableJson(const std::string& path, const std::string& error) { return {{"file", path}, {"error", error}}; }

std::string InfoDocument(const Json& files) {
  const Json document = {{"schemaVersion", kInfoSchemaVersion}, {"files", files}};
  // Indents by two spaces and keeps non-ASCII characters as they are. With the library's default
  // error handler, dump would throw on a name that is not valid UTF-8.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
