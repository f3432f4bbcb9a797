/*
 * Decides how a record is described from its type number. MakeKinds joins the rows of RecordTypes
 * to the summary and details functions in kDescriptions by their InfoKind, and FindRecordKind
 * searches the result. The functions here cast the record without a check, so they have to be
 * chosen by that record's own type. TextOrNull and TextFloat are conversions shared with the other
 * writers; TextFloat is what makes both file forms yield equal numbers.
 */
#include "tools/info/record_kinds.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "format/numbers.h"
#include "model/record_types.h"
#include "records/camera.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/userdata.h"
#include "tools/info/names.h"
#include "tools/info/physics_kinds.h"

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Null for a number outside 0 to 3; the summary then says just "light", and the JSON gives the
// number itself.
const char* LightTypeName(int32_t type) {
  static constexpr const char* kTypes[] = {"omni", "spot", "directional", "ambient"};
  return type >= 0 && type <= 3 ? kTypes[type] : nullptr;
}

std::string MeshSummary(const ZR_Object& record, const MaterialTable& materials) {
  const ZR_Mesh& mesh = static_cast<const ZR_GeoObject&>(record).mesh;
  std::string text = Plural(mesh.vertexCount, "vertex", "vertices") + ", " + Plural(mesh.faceCount, "face", "faces");
  if (mesh.texVertexCount > 0) text += ", " + Plural(mesh.texVertexCount, "texture vertex", "texture vertices");
  // Lists channel numbers, not a count: channels 2 and 3 read "map channels 2, 3".
  if (!mesh.channels.empty()) {
    text += ", map channels";
    for (size_t i = 0; i < mesh.channels.size(); ++i)
      text += (i ? ", " : " ") + std::to_string(mesh.channels[i].channel);
  }
  if (mesh.colorVertexCount > 0) text += ", " + Plural(mesh.colorVertexCount, "vertex colour", "vertex colours");
  // Any negative reference means no material; the JSON turns it into null.
  if (mesh.materialRef < 0) {
    text += ", no material";
  } else {
    text += ", material [" + std::to_string(mesh.materialRef) + "]";
    // A reference past the end of the table keeps its number but gets no name: with two materials,
    // 3 prints as "material [3]".
    if (size_t(mesh.materialRef) < materials.size()) text += " " + Quoted(materials[size_t(mesh.materialRef)]->name);
  }
  return text;
}

void MeshDetails(const ZR_Object& record, Json& entry) {
  const auto& object = static_cast<const ZR_GeoObject&>(record);
  const ZR_Mesh& mesh = object.mesh;
  Json channels = Json::array();
  for (const ZR_MapChannel& c : mesh.channels) channels.push_back(c.channel);
  entry["parentName"] = TextOrNull(object.parentName);
  entry["mesh"] = {{"vertices", mesh.vertexCount},
                   {"faces", mesh.faceCount},
                   {"textureVertices", mesh.texVertexCount},
                   {"colourVertices", mesh.colorVertexCount},
                   {"mapChannels", channels},
                   {"material", mesh.materialRef < 0 ? Json() : Json(mesh.materialRef)}};
}

std::string LightSummary(const ZR_Object& record, const MaterialTable&) {
  const auto& light = static_cast<const ZR_Light&>(record);
  const char* type = LightTypeName(light.lightType);
  std::string text = type ? std::string(type) + " light" : "light";
  if (light.hasTarget) text += " with target " + Quoted(light.targetTM.name);
  if (!light.useLight) text += ", off";
  return text;
}

void LightDetails(const ZR_Object& record, Json& entry) {
  const auto& light = static_cast<const ZR_Light&>(record);
  const char* type = LightTypeName(light.lightType);
  // "type" is a string for a known light and a number otherwise, so a reader has to accept both.
  entry["light"] = {{"type", type ? Json(type) : Json(light.lightType)},
                    {"target", light.hasTarget ? TextOrNull(light.targetTM.name) : Json()},
                    {"on", light.useLight != 0}};
}

std::string CameraSummary(const ZR_Object& record, const MaterialTable&) {
  const auto& camera = static_cast<const ZR_Camera&>(record);
  char fov[64];
  // The angle is stored in radians: 0.785398 prints as 45.0.
  std::snprintf(fov, sizeof fov, "%.1f", double(camera.fov) * kDegreesPerRadian);
  std::string text = camera.hasTarget ? "target camera (target " + Quoted(camera.targetTM.name) + ")" : "free camera";
  return text + ", field of view " + fov + " degrees";
}

void CameraDetails(const ZR_Object& record, Json& entry) {
  const auto& camera = static_cast<const ZR_Camera&>(record);
  // The angle is first cut to the text form's decimals, then converted: 0.785398 radians is about
  // 44.99999 degrees, which rounds to 45.
  entry["camera"] = {{"target", camera.hasTarget ? TextOrNull(camera.targetTM.name) : Json()},
                     // Three decimals: the text form's six decimals of radians make more of degrees.
                     {"fieldOfView", std::round(TextFloat(camera.fov) * kDegreesPerRadian * 1000.0) / 1000.0}};
}

int64_t UserDataLines(const ZR_Object& record) {
  const auto& node = static_cast<const ZR_UserDataNode&>(record);
  if (!node.userData || node.userData->empty()) return 0;
  int64_t lines = 1;
  // Stops before the last character, so a final line break does not start another line: "a\nb" and
  // "a\nb\n" both count 2. Writing i + 1 avoids subtracting from an unsigned size.
  for (size_t i = 0; i + 1 < node.userData->size(); ++i)
    if ((*node.userData)[i] == '\n') ++lines;
  return lines;
}

std::string UserDataSummary(const ZR_Object& record, const MaterialTable&) {
  const int64_t lines = UserDataLines(record);
  return lines == 0 ? "no user data" : Plural(lines, "line", "lines") + " of user data";
}

void UserDataDetails(const ZR_Object& record, Json& entry) { entry["userDataLines"] = UserDataLines(record); }

// One row per kind of description; the record types name theirs (model/record_types.h).
struct Description {
  // The key that ties a row to the record types; several types may share one description.
  InfoKind info;
  std::string (*summary)(const ZR_Object& record, const MaterialTable& materials);
  void (*details)(const ZR_Object& record, Json& entry);
};

// A new InfoKind needs a row here. Without one its record types are dropped by MakeKinds,
// FindRecordKind returns null for them and their JSON "kind" is null.
constexpr Description kDescriptions[] = {
    {InfoKind::Mesh, MeshSummary, MeshDetails},       {InfoKind::Light, LightSummary, LightDetails},
    {InfoKind::Camera, CameraSummary, CameraDetails}, {InfoKind::UserData, UserDataSummary, UserDataDetails},
    {InfoKind::World, WorldSummary, WorldDetails},    {InfoKind::Collection, CollectionSummary, CollectionDetails},
    {InfoKind::Solver, SolverSummary, SolverDetails}, {InfoKind::Joint, JointSummary, JointDetails},
};

// The kind of every record type that has a description.
std::vector<RecordKind> MakeKinds() {
  std::vector<RecordKind> kinds;
  for (const RecordType& row : RecordTypes())
    for (const Description& d : kDescriptions)
      if (d.info == row.info) kinds.push_back({row.type, row.kind, d.summary, d.details});
  return kinds;
}

}  // namespace

MaterialTable TopMaterials(const ZR_MaterialList& list) {
  // Keeps the list's order, since a mesh's material reference is a position in this table. The
  // pointers are borrowed, so the table must not outlive the model's materials.
  MaterialTable table;
  for (const ZR_Object* r = list.head; r; r = r->next) table.push_back(static_cast<const ZR_Material*>(r));
  return table;
}

MeshTotals CountMeshes(const ZR_ObjectList& objects) {
  MeshTotals totals;
  for (const ZR_Object* r = objects.head; r; r = r->next) {
    // The other record types share the list; this check is also what makes the cast below valid.
    if (r->type != ZRID_GEOMOBJECT) continue;
    const ZR_Mesh& mesh = static_cast<const ZR_GeoObject*>(r)->mesh;
    totals.vertices += mesh.vertexCount;
    totals.faces += mesh.faceCount;
    ++totals.meshes;
  }
  return totals;
}

const RecordKind* FindRecordKind(int32_t type) {
  // Built on the first call and never changed afterwards, so the returned pointers stay valid for
  // the rest of the run.
  static const std::vector<RecordKind> kinds = MakeKinds();
  for (const RecordKind& kind : kinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

// Only an absent text becomes null; an empty one stays "".
Json TextOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

double TextFloat(float f) {
  // Room for the longest float at six decimals: a sign, 39 digits, the point and 6 more make 47.
  char text[64];
  char* end = FormatFloat6(text, f);
  float v = 0;
  // Reading the printed digits back drops what the text form cannot hold, so a binary file's float
  // ends up equal to its text twin. If the text does not parse, v keeps its 0.
  std::from_chars(text, end, v, std::chars_format::fixed);
  return v;
}
