/*
 * Turns the bytes of a text-form model file into a ZR_ModelFile, and accepts them when the model,
 * written out again, gives the same bytes. ReadModelText puts a ZR_TextIn over the bytes and runs
 * Reader, whose methods call one another as the braces of the file nest: header, scene, materials
 * with their maps, then objects with their meshes, bodies and constraints. They share that one
 * ZR_TextIn, which holds the read position, the indent level and the first failure, so the lines
 * must be asked for in the order they stand. Afterwards WriteText sends the model through a sink
 * stream into Comparer, which finds the first byte that differs. Reader can therefore leave
 * running indexes and narrowed values to that second pass.
 */
#include "model/model_text.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include "format/io.h"
#include "format/stream.h"
#include "havok/collection.h"
#include "havok/dashpot.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/simulation.h"
#include "havok/solver.h"
#include "havok/wheel.h"
#include "model/model_file.h"
#include "records/camera.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/text_in.h"
#include "records/userdata.h"
#include "sdk/maxconst.h"

namespace {

using Names = std::vector<std::string_view>;

// Every line takes at least its line end; a count of lines beyond what remains is refused
// before anything is made for them. A point line ("*MESH_VERTEX\t0\t0.000000\t...") takes at
// least 40 bytes, a corner line ("*MESH_TFACE\t0\t0\t0\t0") 21.
constexpr int64_t kLeastLineBytes = 2;
// Worked from the shortest point line, *MESH_TVERT: 11 bytes of key, a tab, a one-digit index and
// a tab, three numbers of 8 bytes with two tabs between them and the line end make 42, so 40 does
// not refuse a true count. Raising it above the shortest line would.
constexpr int64_t kLeastPointBytes = 40;
// 11 bytes of key, four times a tab and one digit, and the two bytes of the line end: 11 + 8 + 2 =
// 21. Indentation is left out, which keeps the figure a lower bound.
constexpr int64_t kLeastCornerBytes = 21;
// Child bodies nest as deep as the scene's nodes may.
constexpr int kMaxBodyDepth = 1000;

// Sets a text and its stored length together. The length is taken after the move, from the text
// the record now holds, so the two cannot disagree when the record is written again for the
// comparison.
void SetText(std::optional<std::string>& text, int32_t& length, std::optional<std::string> value) {
  text = std::move(value);
  length = StoredLength(text);
}

// Methods return false at the first failure and callers pass it straight up. A list member is
// appended before its fields are read, so a member that fails half-way stays in the model with
// what it had got; nothing here deletes it.
class Reader {
 public:
  explicit Reader(ZR_TextIn& in) : in(in) {}

  bool Model(ZR_ModelFile& m);

 private:
  // least: the fewest bytes of one member's lines.
  bool Count(int32_t n, const char* what, int64_t least = kLeastLineBytes) {
    // The division keeps the test free of overflow, and it comes before the caller makes or
    // resizes anything. With 500 bytes left and 2 bytes per member, 250 passes and 251 is refused,
    // however large the number in the file.
    if (n < 0) return in.FailLineRead(std::string(what) + " " + std::to_string(n) + " is negative");
    if (int64_t(n) > in.Remaining() / least)
      return in.FailLineRead(std::string(what) + " " + std::to_string(n) + " is more than the file has lines for");
    return true;
  }
  bool Name(std::string_view key, ZR_Object& r) {
    std::optional<std::string> v;
    if (!in.TextLine(key, v)) return false;
    r.SetName(v);
    return true;
  }
  // The line is read into a local first, so the record keeps its old text and length when the line
  // is not the expected one.
  bool Text(std::string_view key, std::optional<std::string>& text, int32_t& length) {
    std::optional<std::string> v;
    if (!in.TextLine(key, v)) return false;
    SetText(text, length, std::move(v));
    return true;
  }
  // key, a blank and count values, the first after a blank, the others after tabs.
  bool Numbers(std::string_view key, float* v, int count) {
    // The steps of a chain are not tested one by one: a failure stays in the reader and End
    // reports it. With count 3 the line is the key, a blank, v[0], a tab, v[1], a tab, v[2]; with
    // count 1 it is the key, a blank and the value.
    in.Begin().Lit(key);
    for (int i = 0; i < count; ++i) in.Lit(i ? "\t" : " ").Float(v[i]);
    return in.End();
  }
  // "(  x\ty\tz )" and the same with four values.
  bool Bracketed(float* v, int count) {
    // The two blanks after the bracket come from two places: one stands in this literal, the other
    // is written before value 0 by the loop. Changing either one breaks the match.
    in.Begin().Lit("( ");
    for (int i = 0; i < count; ++i) in.Lit(i ? "\t" : " ").Float(v[i]);
    return in.Lit(" )").End();
  }
  bool Rows(float tm[4][3], bool blankAfterKey) {
    static constexpr const char* kRows[4] = {"*TM_ROW0", "*TM_ROW1", "*TM_ROW2", "*TM_ROW3"};
    for (int r = 0; r < 4; ++r) {
      if (blankAfterKey) {
        if (!Numbers(kRows[r], tm[r], 3)) return false;
      } else if (!in.Begin().Lit(kRows[r]).Lit(" ").Float(tm[r][0]).Tab().Float(tm[r][1]).Tab().Float(tm[r][2]).End()) {
        return false;
      }
    }
    return true;
  }

  bool Header(ZR_ModelFile& m);
  bool Scene(ZR_Scene& s);
  bool MaterialList(ZR_MaterialList& list);
  bool Material(ZR_Material& mat);
  bool TextureList(ZR_TextureList& list);
  bool Texture(ZR_Texture& t);
  bool ObjectList(ZR_ObjectList& list);
  ZR_Object* Record(int index);
  bool NodeTM(ZR_NodeTM& tm);
  bool GeoObject(ZR_GeoObject& g);
  bool Mesh(ZR_Mesh& mesh);
  bool Mapping(const char* const keys[6], std::vector<float>& vertices, int32_t& vertexCount,
               std::vector<int32_t>& faces, int32_t& faceCount);
  bool Light(ZR_Light& l);
  bool Camera(ZR_Camera& c);
  bool UserData(ZR_UserDataNode& u);
  bool Simulation(ZR_HavokSimulation& s);
  bool Collection(ZR_HavokRBCollection& c);
  bool RigidBodyList(ZR_RigidBodyList& list, int depth);
  bool RigidBody(ZR_HavokRigidBody& b, int depth);
  bool PairList(ZR_HavokCollisionPairList& list);
  bool Solver(ZR_HavokConstraintSolver& s);
  bool Joint(ZR_HavokJoint& j);
  bool JointFields(ZR_HavokJoint& j);
  // A list's type line, "{" and its count line ("*COUNT" for the physics lists).
  bool ListHead(const char* typeName, const char* countKey, int32_t& n, const char* what) {
    // The order matters: the count is checked before a caller starts its loop. The read position
    // is left on the first member, and the closing brace is for the caller to read after the last
    // one.
    return in.Key(typeName) && in.Open() && in.IntLine(countKey, n) && Count(n, what);
  }

  ZR_TextIn& in;
  // The nesting of materials and maps together: Material and Texture both raise it on entry and
  // lower it on return, so sub-materials and sub-maps count against one limit.
  int materialDepth = 0;
};

bool Reader::Model(ZR_ModelFile& m) {
  if (!Header(m)) return false;
  {
    TextScope scope(in, "*SCENE");
    if (!in.Key("*SCENE") || !Scene(m.scene)) return false;
  }
  // A scene without objects has neither list, so the file may end here. After a material list it
  // may not, because materials are written for the objects that use them.
  if (in.AtEnd()) return true;
  if (in.Next("*MATERIAL_LIST")) {
    TextScope scope(in, "*MATERIAL_LIST");
    if (!MaterialList(m.materials)) return false;
    if (in.AtEnd()) return in.Fail("the file ends after the material list: the object list is missing");
  }
  // Next has just found that the line is not there, so Key is called for the failure it leaves.
  // Once a material has been read, the object list is the one thing that may follow; before that,
  // either list could have come.
  if (!in.Next("*OBJECT_LIST")) return in.Key(m.materials.head ? "*OBJECT_LIST" : "*MATERIAL_LIST or *OBJECT_LIST");
  if (!ObjectList(m.objects)) return false;
  if (!in.AtEnd()) return in.Fail("more lines follow the object list");
  return true;
}

bool Reader::Header(ZR_ModelFile& m) {
  TextScope scope(in, "file header");
  if (!in.Key("ZRA")) return false;
  if (!in.IntLine("*TARVOLD_ASCIIEXPORT", m.formatVersion)) return false;
  if (m.formatVersion != kFormatVersion)
    return in.FailLineRead("format version " + std::to_string(m.formatVersion) +
                           " is not supported (this reader knows version " + std::to_string(kFormatVersion) + ")");
  m.modelType = 0;
  if (in.Next("*MODEL_TYPE\t")) {
    // The labels are collected from type 1 up to the first type without one, so the index in names
    // is one less than the type: the third label gives index 2 and model type 3. When the line is
    // absent the type stays 0.
    Names names;
    for (int32_t t = 1; ModelTypeLabel(t); ++t) names.push_back(ModelTypeLabel(t));
    int index = 0;
    if (!in.ChoiceLine("*MODEL_TYPE", names, index)) return false;
    m.modelType = index + 1;
  }
  if (in.Next("*COMMENT\t")) {
    if (!Text("*COMMENT", m.comment, m.commentLength)) return false;
    // The line was there, so the model must hold a comment: with none, WriteText would hand no
    // text to WriteHeader and the comparison would fail. The length 7 is the six characters of
    // "(null)" and the ending zero.
    if (!m.comment) m.comment = "(null)", m.commentLength = 7;
  }
  // The text form has no size line, so the value the binary header would carry is worked out: its
  // 15 fixed bytes and the comment's. The comment "(null)" gives 22.
  m.headerSize = 15 + m.commentLength;
  return true;
}

// The *SCENE line has been read by the caller. Each line here is required and in this order; the
// chain stops at the first that fails, leaving the fields after it as they were.
bool Reader::Scene(ZR_Scene& s) {
  return in.Open() && Text("*SCENE_FILENAME", s.fileName, s.fileNameLength) &&
         in.IntLine("*SCENE_FIRSTFRAME", s.firstFrame) && in.IntLine("*SCENE_LASTFRAME", s.lastFrame) &&
         in.IntLine("*SCENE_FRAMESPEED", s.frameSpeed) && in.IntLine("*SCENE_TICKSPERFRAME", s.ticksPerFrame) &&
         in.HexLine("*SCENE_BACKGROUND_STATIC", s.background) && in.HexLine("*SCENE_AMBIENT_STATIC", s.ambient) &&
         in.Close();
}

// Serves the file's own list and the sub-materials of a material alike, so it and Material call
// each other; the depth is counted in Material.
bool Reader::MaterialList(ZR_MaterialList& list) {
  int32_t n = 0;
  if (!ListHead("*MATERIAL_LIST", "*MATERIAL_COUNT", n, "material count")) return false;
  for (int32_t i = 0; i < n; ++i) {
    TextScope scope(in, "material " + std::to_string(i));
    auto* material = new (std::nothrow) ZR_Material;
    if (!material) return in.Fail("out of memory");
    list.Append(material);
    if (!in.Key("*MATERIAL") || !Material(*material)) return false;
  }
  return in.Close();
}

bool Reader::Material(ZR_Material& mat) {
  // The file decides how deep the calls go, so the depth is limited before the stack can run out.
  // The test stands before the increment because a refused material has no Leave object to lower
  // the count again.
  if (materialDepth >= MAX_MTL_NESTING) return in.Fail("materials nested too deeply");
  ++materialDepth;
  // Lowers the depth on each way out of the method, the early returns included. Without it one
  // failed or finished material would leave the count too high for its neighbours.
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{materialDepth};
  int shading = 0, xp = 0, falloff = 0;
  static const Names kShading = {"Constant", "Phong", "Metal", "Blinn", "Other"};
  static const Names kTransparency = {"Filter", "Subtractive", "Additive", "Other"};
  if (!in.Open() || !in.IntLine("*MATERIAL_REF_NO", mat.refNo) || !Name("*MATERIAL_NAME", mat) ||
      !Text("*MATERIAL_CLASS", mat.className, mat.classNameLength) || !in.HexLine("*MATERIAL_AMBIENT", mat.ambient) ||
      !in.HexLine("*MATERIAL_DIFFUSE", mat.diffuse) || !in.HexLine("*MATERIAL_SPECULAR", mat.specular) ||
      !in.FloatLine("*MATERIAL_SHINE", mat.shine) || !in.FloatLine("*MATERIAL_SHINESTRENGTH", mat.shineStrength) ||
      !in.FloatLine("*MATERIAL_TRANSPARENCY", mat.transparency) || !in.FloatLine("*MATERIAL_WIRESIZE", mat.wireSize) ||
      !in.ChoiceLine("*MATERIAL_SHADING", kShading, shading) || !in.FloatLine("*MATERIAL_XP_FALLOFF", mat.xpFalloff) ||
      !in.FloatLine("*MATERIAL_SELFILLUM", mat.selfIllum))
    return false;
  // The order is that of the lines in the file. Each key is compared with the next line once, so a
  // flag line that comes out of turn is left unread and makes the *MATERIAL_FALLOFF line below
  // fail.
  static constexpr std::pair<int32_t, const char*> kFlags[] = {{kMtlTwoSided, "*MATERIAL_TWOSIDED"},
                                                               {kMtlWire, "*MATERIAL_WIRE"},
                                                               {kMtlWireUnits, "*MATERIAL_WIREUNITS"},
                                                               {kMtlFaceMap, "*MATERIAL_FACEMAP"},
                                                               {kMtlSoften, "*MATERIAL_SOFTEN"}};
  // The flags have no number in the text: each bit is set by the presence of its line, so they
  // must start from 0.
  mat.flags = 0;
  for (const auto& [bit, key] : kFlags) {
    // The exact key: "*MATERIAL_WIRE" is also the start of "*MATERIAL_WIREUNITS".
    if (in.Next(std::string(key) + "\r\n")) {
      if (!in.Key(key)) return false;
      mat.flags |= bit;
    }
  }
  if (!in.ChoiceLine("*MATERIAL_FALLOFF", {"In", "Out"}, falloff) ||
      !in.ChoiceLine("*MATERIAL_XP_TYPE", kTransparency, xp))
    return false;
  // This bit has to be in place before the flags are tested below, since a material whose one set
  // flag is the outward falloff counts as a standard one too.
  if (falloff) mat.flags |= kMtlFalloffOut;
  // "Other" stands for the standard material's other shading (and transparency) and for the
  // zeros of materials of other classes: a standard material names one of the two or has flags.
  const bool standard = shading < 4 || xp < 3 || mat.flags != 0;
  // The first four names are taken to be consecutive record types from ZRID_CONSTANT, so "Phong",
  // index 1, gives ZRID_CONSTANT + 1. "Other" with transparency "Filter" gives ZRID_OTHER here and
  // 1 below; "Other" twice with no flags gives 0 and 0.
  mat.shading = shading < 4 ? ZRID_CONSTANT + shading : standard ? ZRID_OTHER : 0;
  mat.xpType = xp < 3 ? xp + 1 : standard ? 4 : 0;
  if (in.Next("*TEXTURE_LIST")) {
    if (!TextureList(mat.textures)) return false;
  }
  if (in.Next("*MATERIAL_LIST")) {
    TextScope scope(in, "sub-materials");
    if (!MaterialList(mat.subMaterials)) return false;
  }
  return in.Close();
}

// Reads the maps of a material and the sub-maps of a map, so it and Texture call each other in the
// same way as MaterialList and Material.
bool Reader::TextureList(ZR_TextureList& list) {
  int32_t n = 0;
  if (!ListHead("*TEXTURE_LIST", "*TEXTURE_COUNT", n, "texture count")) return false;
  for (int32_t i = 0; i < n; ++i) {
    TextScope scope(in, "map " + std::to_string(i));
    auto* texture = new (std::nothrow) ZR_Texture;
    if (!texture) return in.Fail("out of memory");
    list.Append(texture);
    if (!in.Key("*TEXTURE") || !Texture(*texture)) return false;
  }
  return in.Close();
}

bool Reader::Texture(ZR_Texture& t) {
  if (materialDepth >= MAX_MTL_NESTING) return in.Fail("maps nested too deeply");
  ++materialDepth;
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{materialDepth};
  // The position in this list is the slot number stored in the record, so a name may not be moved
  // or put in between without changing what every later one means.
  static const Names kSlots = {"*MAP_AMBIENT",       "*MAP_DIFFUSE",   "*MAP_SPECULAR", "*MAP_SHINE",
                               "*MAP_SHINESTRENGTH", "*MAP_SELFILLUM", "*MAP_OPACITY",  "*MAP_FILTERCOLOR",
                               "*MAP_BUMP",          "*MAP_REFLECT",   "*MAP_REFRACT",  "*MAP_DISPLACEMENT",
                               "*MAP_NAME",          "*MAP_GENERIC",   "MAP_UNKNOWN"};
  static const Names kMapTypes = {"Explicit", "Spherical", "Cylindrical", "Shrinkwrap", "Screen", "UNKNOWN"};
  static const Names kFilters = {"Pyramidal", "SAT", "None"};
  std::optional<std::string> name;
  if (!in.Open() || !in.Begin().Lit("*MAP_NAME").Tab().Text(name, false).End()) return false;
  t.SetName(name);
  if (!in.Begin().Lit("*MAP_CLASS").Tab().Text(t.className, false).End() ||
      !in.Begin().Lit("*BITMAP").Tab().Text(t.bitmap, false).End() || !in.FloatLine("*MAP_AMOUNT", t.amount))
    return false;
  // These two texts were read straight into the record, past SetText, so their lengths are brought
  // into line here. For the second one the same holds.
  t.classNameLength = StoredLength(t.className);
  t.bitmapLength = StoredLength(t.bitmap);
  // The slot line is a key alone.
  bool slotFound = false;
  // The line end is part of what is looked for, because some keys begin others: without it a
  // "*MAP_SHINESTRENGTH" line would match "*MAP_SHINE" first and give slot 3 instead of 4.
  for (size_t i = 0; i < kSlots.size() && !slotFound; ++i) {
    if (in.Next(std::string(kSlots[i]) + "\r\n")) {
      slotFound = in.Key(kSlots[i]);
      t.slot = int32_t(i);
    }
  }
  if (!slotFound) return in.Key("*MAP_AMBIENT ... *MAP_GENERIC (the slot)");
  int mapType = 0, filter = 0;
  if (!in.ChoiceLine("*MAP_TYPE", kMapTypes, mapType) || !in.FloatLine("*UVW_U_OFFSET", t.uOffset) ||
      !in.FloatLine("*UVW_V_OFFSET", t.vOffset) || !in.FloatLine("*UVW_U_TILING", t.uTiling) ||
      !in.FloatLine("*UVW_V_TILING", t.vTiling) || !in.FloatLine("*UVW_ANGLE", t.angle) ||
      !in.FloatLine("*UVW_BLUR", t.blur) || !in.FloatLine("*UVW_BLUR_OFFSET", t.blurOffset) ||
      !in.FloatLine("*UVW_NOUSE_AMT", t.noiseAmount) || !in.FloatLine("*UVW_NOISE_SIZE", t.noiseSize) ||
      !in.IntLine("*UVW_NOISE_LEVEL", t.noiseLevel) || !in.FloatLine("*UVW_NOISE_PHASE", t.noisePhase))
    return false;
  t.mapType = mapType;
  // The line's presence is the value. Next looks without moving on, so the line still has to be
  // taken by Key, or the next field would be compared with it.
  t.invert = in.Next("*BITMAP_INVERT\r\n") ? 1 : 0;
  if (t.invert && !in.Key("*BITMAP_INVERT")) return false;
  t.colorMapEnable = in.Next("*BITMAP_COLORMAP_ENABLE\r\n") ? 1 : 0;
  if (t.colorMapEnable && !in.Key("*BITMAP_COLORMAP_ENABLE")) return false;
  if (!in.ChoiceLine("*BITMAP_FILTER", kFilters, filter) || !in.IntLine("*BITMAP_MAP_CHANNEL", t.mapChannel))
    return false;
  t.filter = filter;
  if (in.Next("*TEXTURE_LIST")) {
    TextScope scope(in, "sub-maps");
    if (!TextureList(t.textures)) return false;
  }
  return in.Close();
}

bool Reader::ObjectList(ZR_ObjectList& list) {
  TextScope scope(in, "*OBJECT_LIST");
  int32_t n = 0;
  if (!ListHead("*OBJECT_LIST", "*OBJECT_COUNT", n, "object count")) return false;
  for (int32_t i = 0; i < n; ++i) {
    // A null record means that none was made and there is nothing to append. A record that failed
    // part-way is appended first and the failure is asked for after that, so the list holds it and
    // it is not lost.
    ZR_Object* record = Record(i);
    if (!record) return false;
    list.Append(record);
    if (!in.Ok()) return false;
  }
  return in.Close();
}

// The record whose type line comes next, read; nullptr when it could not be made. A record
// that fails part-way is returned too, with the failure kept.
ZR_Object* Reader::Record(int index) {
  struct Kind {
    const char* typeName;
    ZR_Object* (*make)();
  };
  // The type line chooses the maker, and the type the new record carries then chooses the method
  // that reads it. The casts give all the lambdas the same return type, which lets them share one
  // function pointer type.
  static const Kind kKinds[] = {
      {"*GEOMOBJECT", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_GeoObject); }},
      {"*CAMERA", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_Camera); }},
      {"*LIGHT", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_Light); }},
      {"*ZRID_ATTACHMENTPT", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_AttachmentPt); }},
      {"*ZRID_DATA_TAG", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_DataTag); }},
      {"*ZRID_HAVOK_SIMOBJECT", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokSimulation); }},
      {"*ZRID_HAVOK_RBCOLLECTION", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokRBCollection); }},
      {"*ZRID_HAVOK_CONSTRAINTSOLVER",
       [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokConstraintSolver); }},
      {"*ZRID_HAVOK_LINEAR_DASHPOT", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokLinearDashpot); }},
      {"*ZRID_HAVOK_ANGULAR_DASHPOT",
       [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokAngularDashpot); }},
  };
  const std::string where = "(object " + std::to_string(index) + ")";
  for (const Kind& k : kKinds) {
    if (!in.Next(std::string(k.typeName) + "\r\n")) continue;
    ZR_Object* record = k.make();
    if (!record) {
      in.Fail("out of memory");
      return nullptr;
    }
    std::string label = std::string(k.typeName) + " " + where;
    TextScope scope(in, label);
    in.Key(k.typeName);
    bool ok = false;
    // The casts below rely on each class setting its own type. The two kinds with user data share
    // one method, and the default case is reached by the two dashpots, the remaining kinds of the
    // table.
    switch (record->type) {
      case ZRID_GEOMOBJECT:
        ok = GeoObject(*static_cast<ZR_GeoObject*>(record));
        break;
      case ZRID_CAMERA:
        ok = Camera(*static_cast<ZR_Camera*>(record));
        break;
      case ZRID_LIGHT:
        ok = Light(*static_cast<ZR_Light*>(record));
        break;
      case ZRID_ATTACHMENTPT:
      case ZRID_DATA_TAG:
        ok = UserData(*static_cast<ZR_UserDataNode*>(record));
        break;
      case ZRID_HAVOK_SIMOBJECT:
        ok = Simulation(*static_cast<ZR_HavokSimulation*>(record));
        break;
      case ZRID_HAVOK_RBCOLLECTION:
        ok = Collection(*static_cast<ZR_HavokRBCollection*>(record));
        break;
      case ZRID_HAVOK_CONSTRAINTSOLVER:
        ok = Solver(*static_cast<ZR_HavokConstraintSolver*>(record));
        break;
      default:
        ok = Joint(*static_cast<ZR_HavokJoint*>(record));
        break;
    }
    (void)ok;
    // The result of the field methods is dropped on purpose: ObjectList asks the reader itself
    // whether something failed, after it has taken the record.
    return record;
  }
  // Begin can fail on the start of the line by itself. That failure says more about the cause, so
  // the general message is given just when there is none yet.
  in.Begin();
  if (in.Ok()) in.Fail("expected a record of the object list (*GEOMOBJECT, *LIGHT, ...)");
  return nullptr;
}

bool Reader::NodeTM(ZR_NodeTM& tm) {
  TextScope scope(in, "*NODE_TM");
  return in.Key("*NODE_TM") && in.Open() && Name("*NODE_NAME", tm) && Rows(tm.tm, false) && in.Close();
}

bool Reader::GeoObject(ZR_GeoObject& g) {
  int32_t shade = 0;
  if (!in.Open() || !Name("*NODE_NAME", g)) return false;
  // The form of an optional line: when it is absent the condition is false and reading goes on;
  // when it is present it must also read well.
  if (in.Next("*NODE_PARENT\t") && !Text("*NODE_PARENT", g.parentName, g.parentNameLength)) return false;
  if (!in.IntLine("*NODE_SHADEVERTS", shade)) return false;
  // A number too large for a byte is cut here, 256 to 0 for example. The record can then no longer
  // write 256, so the comparison in ReadModelText refuses the file.
  g.shadeVertexColors = uint8_t(shade);
  return NodeTM(g.nodeTM) && Mesh(g.mesh) && in.Close();
}

// Reads a block of vertices and a block of faces, for the texture, colour and channel data alike.
// The keys come in file order: vertex count, vertex list, vertex line, face count, face list, face
// line. The index on each line goes into a scratch variable and is not stored; a wrong one shows
// up when the lines are written again.
bool Reader::Mapping(const char* const k[6], std::vector<float>& vertices, int32_t& vertexCount,
                     std::vector<int32_t>& faces, int32_t& faceCount) {
  int32_t index = 0;
  if (!in.IntLine(k[0], vertexCount) || !Count(vertexCount, k[0], kLeastPointBytes)) return false;
  // Three floats per vertex. The product is formed in size_t, since three times a large int32_t
  // count would overflow, and the count has already been held against the bytes left, so the
  // file's size bounds the memory.
  vertices.resize(size_t(vertexCount) * 3);
  if (!in.Key(k[1]) || !in.Open()) return false;
  for (float *v = vertices.data(), *e = v + vertices.size(); v < e; v += 3)
    if (!in.Begin().Lit(k[2]).Tab().Int(index).Tab().Float(v[0]).Tab().Float(v[1]).Tab().Float(v[2]).End())
      return false;
  // The face count stands after the vertex list, so it is checked against what remains at this
  // point, not against what remained before the vertices.
  if (!in.Close() || !in.IntLine(k[3], faceCount) || !Count(faceCount, k[3], kLeastCornerBytes)) return false;
  faces.resize(size_t(faceCount) * 3);
  if (!in.Key(k[4]) || !in.Open()) return false;
  for (int32_t *c = faces.data(), *e = c + faces.size(); c < e; c += 3)
    if (!in.Begin().Lit(k[5]).Tab().Int(index).Tab().Int(c[0]).Tab().Int(c[1]).Tab().Int(c[2]).End()) return false;
  return in.Close();
}

bool Reader::Mesh(ZR_Mesh& mesh) {
  static constexpr const char* kTexture[6] = {"*MESH_NUMTVERTEX", "*MESH_TVERTLIST", "*MESH_TVERT",
                                              "*MESH_NUMTVFACES", "*MESH_TFACELIST", "*MESH_TFACE"};
  static constexpr const char* kColour[6] = {"*MESH_NUMCVERTEX", "*MESH_CVERTLIST", "*MESH_VERTCOL",
                                             "*MESH_NUMCVFACES", "*MESH_CFACELIST", "*MESH_CFACE"};
  TextScope scope(in, "*MESH");
  int32_t index = 0;
  // Both counts stand before both lists, so each is checked before anything is resized. The face
  // count also fixes the sizes of the normals and of the texture and colour faces further down.
  if (!in.Key("*MESH") || !in.Open() || !in.IntLine("*TIMEVALUE", mesh.timeValue) ||
      !in.IntLine("*MESH_NUMVERTEX", mesh.vertexCount) || !Count(mesh.vertexCount, "vertex count", kLeastPointBytes) ||
      !in.IntLine("*MESH_NUMFACES", mesh.faceCount) || !Count(mesh.faceCount, "face count", kLeastCornerBytes))
    return false;
  {
    TextScope list(in, "vertex list");
    mesh.vertices.resize(size_t(mesh.vertexCount) * 3);
    if (!in.Key("*MESH_VERTEX_LIST") || !in.Open()) return false;
    for (float *v = mesh.vertices.data(), *e = v + mesh.vertices.size(); v < e; v += 3)
      if (!in.Begin().Lit("*MESH_VERTEX").Tab().Int(index).Tab().Float(v[0]).Tab().Float(v[1]).Tab().Float(v[2]).End())
        return false;
    if (!in.Close()) return false;
  }
  {
    TextScope list(in, "face list");
    // Four numbers per face: the three corners and the material id at f[3].
    mesh.faces.resize(size_t(mesh.faceCount) * 4);
    if (!in.Key("*MESH_FACE_LIST") || !in.Open()) return false;
    for (int32_t *f = mesh.faces.data(), *e = f + mesh.faces.size(); f < e; f += 4) {
      in.Begin().Lit("*MESH_FACE").Tab().Int4(index).Lit("\tA: ").Int4(f[0]).Lit("\tB: ").Int4(f[1]).Lit("\tC: ");
      if (!in.Int4(f[2]).Lit("\t*MESH_MTLID ").Int(f[3]).End()) return false;
    }
    if (!in.Close()) return false;
  }
  // The texture channel: its faces are the mesh's.
  if (in.Next("*MESH_NUMTVERTEX\t")) {
    TextScope list(in, "texture vertices");
    int32_t faces = 0;
    if (!Mapping(kTexture, mesh.texVertices, mesh.texVertexCount, mesh.texFaces, faces)) return false;
    // The face count of this block is kept nowhere but in the local, so it has to equal the mesh's
    // own. A block without vertices is refused by the same test.
    if (faces != mesh.faceCount || mesh.texVertexCount == 0)
      return in.Fail("the texture faces are not one per face of the mesh");
  }
  mesh.channels.clear();
  mesh.channelVertexTotal = mesh.channelFaceTotal = 0;
  // Reused from channel to channel. Mapping resizes both to the channel's counts and fills them,
  // so nothing of the channel before is appended with the next.
  std::vector<float> vertices;
  std::vector<int32_t> faces;
  while (in.Next("*MESH_MAPPINGCHANNEL\t")) {
    ZR_MapChannel c;
    if (!in.IntLine("*MESH_MAPPINGCHANNEL", c.channel)) return false;
    TextScope list(in, "mapping channel " + std::to_string(c.channel));
    if (!in.Open() || !Mapping(kTexture, vertices, c.vertexCount, faces, c.faceCount) || !in.Close()) return false;
    // The starts are taken before the totals grow, and they count vertices and faces, not array
    // elements. After a first channel of 8 vertices and 12 faces the second starts at vertex 8 and
    // face 12, which is element 24 of channelVertices and element 36 of channelFaces.
    c.firstVertex = mesh.channelVertexTotal;
    c.firstFace = mesh.channelFaceTotal;
    mesh.channelVertices.insert(mesh.channelVertices.end(), vertices.begin(), vertices.end());
    mesh.channelFaces.insert(mesh.channelFaces.end(), faces.begin(), faces.end());
    mesh.channelVertexTotal += c.vertexCount;
    mesh.channelFaceTotal += c.faceCount;
    mesh.channels.push_back(c);
  }
  if (in.Next("*MESH_NUMCVERTEX\t")) {
    TextScope list(in, "colour vertices");
    int32_t colourFaces = 0;
    if (!Mapping(kColour, mesh.colorVertices, mesh.colorVertexCount, mesh.colorFaces, colourFaces)) return false;
    if (colourFaces != mesh.faceCount || mesh.colorVertexCount == 0)
      return in.Fail("the colour faces are not one per face of the mesh");
  }
  // Twelve floats per face: the face's own normal at 0 to 2, then corner c at 3 * c, so corner 3
  // fills 9 to 11. A mesh without faces has no normals block, and none is looked for.
  mesh.normals.resize(size_t(mesh.faceCount) * 12);
  if (mesh.faceCount > 0) {
    TextScope list(in, "normals");
    if (!in.Key("*MESH_NORMALS") || !in.Open()) return false;
    float* n = mesh.normals.data();
    for (int32_t f = 0; f < mesh.faceCount; ++f, n += 12) {
      if (!in.Begin()
               .Lit("*MESH_FACENORMAL")
               .Tab()
               .Int(index)
               .Tab()
               .Float(n[0])
               .Tab()
               .Float(n[1])
               .Tab()
               .Float(n[2])
               .End())
        return false;
      // The corner lines stand one tab deeper than their face line.
      ++in.level;
      for (int c = 1; c <= 3; ++c)
        in.Begin()
            .Lit("*MESH_VERTEXNORMAL")
            .Tab()
            .Int(index)
            .Tab()
            .Float(n[3 * c])
            .Tab()
            .Float(n[3 * c + 1])
            .Tab()
            .Float(n[3 * c + 2])
            .End();
      // The level goes back before the failure is asked for, so no return leaves it raised. That
      // is why the three corner lines are read without testing each one.
      --in.level;
      if (!in.Ok()) return false;
    }
    if (!in.Close()) return false;
  }
  return in.IntLine("*BACKFACE_CULL", mesh.backfaceCull) && in.IntLine("*MATERIAL_REF", mesh.materialRef) && in.Close();
}

bool Reader::Light(ZR_Light& l) {
  static const Names kTypes = {"Omni", "Target", "Directional", "Free"};
  static const Names kShadows = {"Off", "Mapped", "Raytraced"};
  if (!in.Open() || !Name("*NODE_NAME", l) || !NodeTM(l.nodeTM)) return false;
  // The first transform is the light's own. A second one directly after it belongs to the target,
  // and its presence is the sole sign of a target in the text.
  l.hasTarget = in.Next("*NODE_TM\r\n") ? 1 : 0;
  if (l.hasTarget && !NodeTM(l.targetTM)) return false;
  int type = 0, shadows = 0, shape = 0;
  l.lightType = 3;  // ambient lights have no type line
  if (in.Next("*LIGHT_TYPE\t")) {
    if (!in.ChoiceLine("*LIGHT_TYPE", kTypes, type)) return false;
    // Number 3 is the ambient light, which has no name in the list, so "Free" at index 3 becomes
    // 4. The indexes 0 to 2 are the stored types as they are.
    l.lightType = type == 3 ? 4 : type;
  }
  if (!in.ChoiceLine("*LIGHT_SHADOWS", kShadows, shadows) || !in.IntLine("*LIGHT_USELIGHT", l.useLight) ||
      !in.ChoiceLine("*LIGHT_SPOTSHAPE", {"Rect", "Circle"}, shape) || !in.HexLine("*LIGHT_COLOR", l.color) ||
      !in.FloatLine("*LIGHT_INTENS", l.intensity) || !in.FloatLine("*LIGHT_ASPECT", l.aspect))
    return false;
  l.shadows = shadows;
  l.spotShape = shape;
  // Which lines follow depends on the type: an omni light, 0, has no hotspot and falloff, and a
  // directional one, 2, has no attenuation range. An ambient light has both pairs. The type must
  // be settled before this point.
  if (l.lightType != 0 && (!in.FloatLine("*LIGHT_HOTSPOT", l.hotspot) || !in.FloatLine("*LIGHT_FALLOFF", l.falloff)))
    return false;
  if (l.lightType != 2 &&
      (!in.FloatLine("*LIGHT_ATTNSTART", l.attenStart) || !in.FloatLine("*LIGHT_ATTNEND", l.attenEnd)))
    return false;
  int32_t farAttenuation = 0;
  if (!in.FloatLine("*LIGHT_TDIST", l.targetDistance) || !in.IntLine("*USE FAR ATTENUATION = ", farAttenuation))
    return false;
  l.useFarAttenuation = uint32_t(farAttenuation);
  return in.Close();
}

bool Reader::Camera(ZR_Camera& c) {
  int type = 0;
  if (!in.Open() || !Name("*NODE_NAME", c) || !in.ChoiceLine("*CAMERA_TYPE", {"Free", "Target"}, type) ||
      !NodeTM(c.nodeTM))
    return false;
  // The index of the name is the flag: "Free" gives 0 and "Target" gives 1. It must be set before
  // the next line, as it decides whether a second transform is expected.
  c.hasTarget = type;
  if (c.hasTarget && !NodeTM(c.targetTM)) return false;
  if (!in.FloatLine("*CAMERA_HITHER", c.hither) || !in.FloatLine("*CAMERA_YON", c.yon) ||
      !in.FloatLine("*CAMERA_NEAR", c.nearRange) || !in.FloatLine("*CAMERA_FAR", c.farRange) ||
      !in.FloatLine("*CAMERA_FOV", c.fov) || !in.FloatLine("*CAMERA_TDIST", c.targetDistance))
    return false;
  // The text form has no line for manual clipping: the planes are 0 without it.
  c.manualClip = c.hither != 0.0f || c.yon != 0.0f ? 1 : 0;
  return in.Close();
}

bool Reader::UserData(ZR_UserDataNode& u) {
  if (!in.Open() || !Name("*NODE_NAME", u) || !NodeTM(u.nodeTM)) return false;
  u.userData.reset();
  u.userDataLength = 0;
  if (in.Next("USER DATA\t")) {
    std::string text;
    // The chain stops at Ok instead of End because the text begins on this line and may run over
    // several. TextUntilClose takes it from there, and the closing brace is still left for Close.
    if (!in.Begin().Lit("USER DATA\t").Ok() || !in.TextUntilClose(text)) return false;
    SetText(u.userData, u.userDataLength, std::move(text));
  }
  return in.Close();
}

bool Reader::Simulation(ZR_HavokSimulation& s) {
  int32_t drag = 0, deactivator = 0, subspace = 0;
  const bool ok = in.Open() && Name("*NODE_NAME", s) &&
                  in.Begin()
                      .Lit("*GRAVITY\t")
                      .Float(s.gravity[0])
                      .Lit(" ")
                      .Float(s.gravity[1])
                      .Lit(" ")
                      .Float(s.gravity[2])
                      .End() &&
                  in.FloatLine("*WORLDSCALE", s.worldScale) && in.FloatLine("*SIMTOLERANCE", s.tolerance) &&
                  in.IntLine("*RESOLVER", s.resolver) && in.IntLine("*INCLUDE_DRAG", drag) &&
                  in.FloatLine("*LINEAR_DRAG", s.linearDrag) && in.FloatLine("*ANGULAR_DRAG", s.angularDrag) &&
                  in.IntLine("*INCLUDE_DEACTIVATOR", deactivator) && in.FloatLine("*SHORTFREQ", s.shortFrequency) &&
                  in.FloatLine("*LONGFREQ", s.longFrequency) && in.IntLine("*USE_FAST_SUBSPACE", subspace) &&
                  in.FloatLine("*UPDATES_PER_TIMESTEP", s.updatesPerTimeStep) &&
                  in.IntLine("*NUM_COLLISION_PAIRS", s.collisionPairCount) && in.Close();
  // The flags are stored whether or not the chain succeeded. The locals start at 0, so a flag
  // whose line was not reached is 0.
  s.includeDrag = uint8_t(drag);
  s.includeDeactivator = uint8_t(deactivator);
  s.useFastSubspace = uint8_t(subspace);
  return ok;
}

bool Reader::Collection(ZR_HavokRBCollection& c) {
  int32_t bodies = 0;
  if (!in.Open() || !Name("*NODE_NAME", c) || !in.IntLine("*NUM_DISABLED_PAIRS", c.pairCount) ||
      !in.IntLine("*SOLVER_TYPE", c.solverType) || !in.IntLine("*COUNT", bodies) || !Count(bodies, "body count"))
    return false;
  if (bodies > 0) {
    if (!RigidBodyList(c.rigidBodies, 0)) return false;
    // The number of bodies stands twice in the file, in the collection and at the head of its
    // list, and the two must agree. With 0 in the collection no list is looked for at all.
    if (c.rigidBodies.count != bodies)
      return in.Fail("the collection counts " + std::to_string(bodies) + " bodies, its list " +
                     std::to_string(c.rigidBodies.count));
  }
  if (in.Next("*ZRID_HAVOK_DIS_COLLISION_PAIRS\r\n") && !PairList(c.disabledPairs)) return false;
  return in.Close();
}

// The depth is that of the bodies in this list: 0 for the collection's own, one more for each
// level of children.
bool Reader::RigidBodyList(ZR_RigidBodyList& list, int depth) {
  TextScope scope(in, "*ZRID_HAVOK_RIGIDBODY_LIST");
  int32_t n = 0;
  if (!ListHead("*ZRID_HAVOK_RIGIDBODY_LIST", "*COUNT", n, "body count")) return false;
  for (int32_t i = 0; i < n; ++i) {
    TextScope member(in, "rigid body " + std::to_string(i));
    auto* body = new (std::nothrow) ZR_HavokRigidBody;
    if (!body) return in.Fail("out of memory");
    list.Append(body);
    if (!in.Key("*ZRID_HAVOK_RIGIDBODY") || !RigidBody(*body, depth)) return false;
  }
  return in.Close();
}

bool Reader::RigidBody(ZR_HavokRigidBody& b, int depth) {
  int32_t displayProxy = 0, noCollisions = 0, inactive = 0;
  int plane = 0;
  const bool ok = in.Open() && Name("*NODE_NAME", b) && in.FloatLine("*MASS", b.mass) &&
                  in.FloatLine("*ELASTICITY", b.elasticity) && in.FloatLine("*FRICTION", b.friction) &&
                  in.FloatLine("*OPTIMIZATION_LEVEL", b.optimizationLevel) && in.IntLine("*UNYIELDING", b.unyielding) &&
                  in.IntLine("*SIMULATION_GEOMETRY", b.simulationGeometry) &&
                  Text("*GEOMETRY_PROXY_NAME", b.geometryProxy, b.geometryProxyLength) &&
                  in.IntLine("*USE_DISPLAY_PROXY", displayProxy) && in.IntLine("*DISABLE_COLLISIONS", noCollisions) &&
                  in.IntLine("*INACTIVE", inactive) &&
                  Text("*DISPLAY_PROXY_NAME", b.displayProxy, b.displayProxyLength) && NodeTM(b.nodeTM) &&
                  in.ChoiceLine("*HAVOK_GEO_TYPE", {"Standard", "Plane"}, plane) &&
                  in.IntLine("*NUMBER_OF_CHILDREN", b.numberOfChildren);
  b.useDisplayProxy = uint8_t(displayProxy);
  b.disableCollisions = uint8_t(noCollisions);
  b.inactive = uint8_t(inactive);
  b.isPlane = plane;
  if (!ok) return false;
  if (b.numberOfChildren != 0 && in.Next("*ZRID_HAVOK_RIGIDBODY_LIST\r\n")) {
    // A body at depth 999 may still have a child list and one at depth 1000 may not. The limit
    // keeps the calls between RigidBody and RigidBodyList from using up the stack on a deeply
    // nested file.
    if (depth + 1 > kMaxBodyDepth) return in.Fail("child bodies nested too deep");
    if (!RigidBodyList(b.children, depth + 1)) return false;
  }
  return in.Close();
}

bool Reader::PairList(ZR_HavokCollisionPairList& list) {
  TextScope scope(in, "*ZRID_HAVOK_DIS_COLLISION_PAIRS");
  int32_t n = 0;
  if (!ListHead("*ZRID_HAVOK_DIS_COLLISION_PAIRS", "*COUNT", n, "pair count")) return false;
  for (int32_t i = 0; i < n; ++i) {
    auto* pair = new (std::nothrow) ZR_HavokCollisionPair;
    if (!pair) return in.Fail("out of memory");
    list.Append(pair);
    // "{ first\tsecond  }": the names are cut at the tab and at the two blanks before the brace.
    std::optional<std::string> line;
    if (!in.Begin().Lit("{ ").Text(line, false).End()) return false;
    const std::string& text = *line;
    const size_t tab = text.find('\t');
    // The parts are tested in this order because each needs the one before: a tab must exist, and
    // four more characters from it on, before the last three can be compared and the length below
    // can be worked out without going under zero.
    if (tab == std::string::npos || text.size() < tab + 4 || text.compare(text.size() - 3, 3, "  }") != 0)
      return in.Fail("expected \"{ FIRST\\tSECOND  }\", found \"" + ShownText(text) + "\"");
    // The written form of a missing name is turned back into no text, so that the record writes
    // "(null)" again rather than holding it as a name.
    auto name = [](std::string v) { return v == "(null)" ? std::optional<std::string>() : std::optional(v); };
    SetText(pair->firstName, pair->firstNameLength, name(text.substr(0, tab)));
    // What is taken off is the first name, the tab and the three closing characters. For "a\tb  }"
    // the size is 6 and the tab is at 1, so one character is read from position 2: "b". An empty
    // second name gives length 0.
    SetText(pair->secondName, pair->secondNameLength, name(text.substr(tab + 1, text.size() - tab - 4)));
  }
  return in.Close();
}

bool Reader::Solver(ZR_HavokConstraintSolver& s) {
  if (!in.Open() || !Name("*NODE_NAME", s) || !in.FloatLine("*THRESHOLD", s.threshold) ||
      !Text("*RB_COLLECTION_NAME", s.collectionName, s.collectionNameLength))
    return false;
  if (in.Next("*ZRID_HAVOK_CONSTRAINT_LIST\r\n")) {
    TextScope scope(in, "*ZRID_HAVOK_CONSTRAINT_LIST");
    int32_t n = 0;
    if (!ListHead("*ZRID_HAVOK_CONSTRAINT_LIST", "*COUNT", n, "constraint count")) return false;
    // The whole type line is compared, so the order of the entries does not matter. All the
    // classes named here must derive from ZR_HavokJoint, since the record is cast to it without a
    // test.
    static const std::pair<const char*, ZR_Object* (*)()> kKinds[] = {
        {"*ZRID_HAVOK_LIMITEDPTTOPT", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokLimitedPtToPt); }},
        {"*ZRID_HAVOK_WHEEL_CONSTRAINT",
         [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokWheelConstraint); }},
        {"*ZRID_HAVOK_HINGE_CONSTRAINT",
         [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokHingeConstraint); }},
        {"*ZRID_HAVOK_POINTTOPOINT", [] { return static_cast<ZR_Object*>(new (std::nothrow) ZR_HavokPtToPt); }},
    };
    for (int32_t i = 0; i < n; ++i) {
      TextScope member(in, "constraint " + std::to_string(i));
      ZR_Object* record = nullptr;
      for (const auto& [typeName, make] : kKinds) {
        if (!in.Next(std::string(typeName) + "\r\n")) continue;
        record = make();
        if (!record) return in.Fail("out of memory");
        s.constraints.Append(record);
        if (!in.Key(typeName) || !Joint(*static_cast<ZR_HavokJoint*>(record))) return false;
        break;
      }
      if (!record) {
        // As in Record: a failure at the start of the line is kept, and the general message is
        // given when there is none.
        in.Begin();
        return in.Ok() && in.Fail("expected a constraint (*ZRID_HAVOK_HINGE_CONSTRAINT, ...)");
      }
    }
    if (!in.Close()) return false;
  }
  return in.Close();
}

// Reads the part that constraints and dashpots have in common, the name, the transform and the two
// bodies, and leaves the lines of the particular type to JointFields. The closing brace is read
// here for all of them.
bool Reader::Joint(ZR_HavokJoint& j) {
  if (!in.Open() || !Name("*NODE_NAME", j) || !NodeTM(j.nodeTM)) return false;
  std::optional<std::string> body1, body2;
  if (!Text("*BODY1", j.body1Name, j.body1NameLength) || !Text("*BODY2", j.body2Name, j.body2NameLength)) return false;
  return JointFields(j) && in.Close();
}

bool Reader::JointFields(ZR_HavokJoint& j) {
  // Both dashpots begin with the same three lines, so these are read through their common base
  // before the switch. For the other joints the cast gives null and the switch comes first.
  if (auto* d = dynamic_cast<ZR_HavokDashpot*>(&j)) {
    int32_t allow = 0;
    if (!in.FloatLine("*STRENGTH", d->strength) || !in.FloatLine("*DAMPING", d->damping) ||
        !in.IntLine("*ALLOW_INTERPENETRATIONS", allow))
      return false;
    d->allowInterpenetrations = uint8_t(allow);
  }
  switch (j.type) {
    case ZRID_HAVOK_POINTTOPOINT: {
      auto& r = static_cast<ZR_HavokPtToPt&>(j);
      // Both points follow the one key line here, while the linear dashpot below has a key line
      // for each.
      return in.Key("*POINT 1") && Bracketed(r.point1, 3) && Bracketed(r.point2, 3);
    }
    case ZRID_HAVOK_LIMITEDPTTOPT: {
      auto& r = static_cast<ZR_HavokLimitedPtToPt&>(j);
      return in.Key("*END_TRANSFORM1") && in.Open() && Rows(r.endTransform1, true) && in.Close() &&
             in.Key("*END_TRANSFORM2") && in.Open() && Rows(r.endTransform2, true) && in.Close() &&
             Numbers("*TWIST_LIMITS", r.twistLimits, 2) && Numbers("*PARALLEL_LIMITS", r.parallelLimits, 2) &&
             Numbers("*PERPENDICULAR_LIMITS", r.perpendicularLimits, 2);
    }
    case ZRID_HAVOK_HINGE_CONSTRAINT: {
      auto& r = static_cast<ZR_HavokHingeConstraint&>(j);
      int32_t limited = 0;
      const bool ok = Numbers("*POINT", r.point, 3) && Numbers("*SPIN_AXIS", r.spinAxis, 3) &&
                      in.Begin().Lit("*IS_LIMITED ").Int(limited).End() && Numbers("*FRICTION", &r.friction, 1) &&
                      Numbers("*ANGLE_LIMITS", r.angleLimits, 2);
      r.isLimited = uint8_t(limited);
      return ok;
    }
    case ZRID_HAVOK_WHEEL_CONSTRAINT: {
      auto& r = static_cast<ZR_HavokWheelConstraint&>(j);
      return Numbers("*POINT", r.point, 3) && Numbers("*SPIN_AXIS", r.spinAxis, 3) &&
             Numbers("*SUSPENSION_AXIS", r.suspensionAxis, 3) && Numbers("*SUSPENSION_LIMITS", r.suspensionLimits, 2) &&
             Numbers("*SUSPENSION_FRICTION", &r.suspensionFriction, 1) &&
             Numbers("*ANGULAR_SPEED", &r.angularSpeed, 1) && Numbers("*GAIN", &r.gain, 1);
    }
    case ZRID_HAVOK_LINEAR_DASHPOT: {
      auto& r = static_cast<ZR_HavokLinearDashpot&>(j);
      return in.Key("*POINT 1") && Bracketed(r.point1, 4) && in.Key("*POINT 2") && Bracketed(r.point2, 4);
    }
    case ZRID_HAVOK_ANGULAR_DASHPOT: {
      auto& r = static_cast<ZR_HavokAngularDashpot&>(j);
      return in.Key("*QUATERNION") && Bracketed(r.rotation, 4);
    }
    default:
      return in.Fail("this record cannot be read from the text form");
  }
}

// Compares what the records write with the file's bytes as they are written.
class Comparer {
 public:
  Comparer(const char* data, size_t size) : data(data), size(size) {}
  // Called with one piece of the output after another. It returns true even after a difference, so
  // that the writing runs to its end and a difference is not taken for a failed write; later
  // pieces are then ignored.
  bool Take(const char* bytes, size_t n) {
    if (mismatch) return true;
    // The bytes of the file not yet matched. A piece that runs past the end of the file is
    // compared up to the end and then counts as a difference.
    const size_t room = size - std::min(size, at);
    const size_t same = std::min(room, n);
    size_t i = 0;
    while (i < same && bytes[i] == data[at + i]) ++i;
    // With the file "abc", the piece "abd" stops at i = 2: at becomes 2 and written starts with
    // "d". The piece "abcd" stops at i = 3, where the file ends. The kept part is cut to 200
    // bytes, enough for a message.
    if (i < n) {
      mismatch = true;
      at += i;
      written.assign(bytes + i, std::min<size_t>(n - i, 200));
      return true;
    }
    at += n;
    return true;
  }
  // The position is tested too, because output that stops early has no differing byte and still
  // leaves a part of the file unwritten.
  bool Same() const { return !mismatch && at == size; }
  // Where the written bytes leave the file's.
  size_t at = 0;
  std::string written;  // what was written from there on (a part)
  bool mismatch = false;

 private:
  const char* data;
  size_t size;
};

std::string LineAt(const char* data, size_t size, size_t at, int64_t& line) {
  line = 1 + std::count(data, data + std::min(at, size), '\n');
  size_t start = at;
  while (start > 0 && data[start - 1] != '\n') --start;
  size_t stop = start;
  while (stop < size && data[stop] != '\r' && data[stop] != '\n') ++stop;
  return std::string(data + start, stop - start);
}

// Without a line end the search gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string Unindented(const std::string& line) {
  // For a line of tabs alone, or an empty one, the search gives npos. The minimum turns that into
  // the line's size and so into an empty result, where substr with npos as its start would throw.
  return line.substr(std::min(line.size(), line.find_first_not_of('\t')));
}

}  // namespace

// Sets error when it returns false and leaves it alone on success. The model keeps what was read
// in either case, also when the reading went well and the comparison refused the file.
bool ReadModelText(const char* data, size_t size, ZR_ModelFile& m, std::string& error) {
  ZR_TextIn in(data, size);
  Reader reader(in);
  if (!reader.Model(m)) {
    error =
        in.Error() ? in.Error()->Text() : "line " + std::to_string(in.LineNumber()) + ": the file could not be read";
    return false;
  }
  // The records written again must give the file back: anything else is not what the exporter
  // writes (a number written another way, a line too many), and would not read back the same.
  Comparer compare(data, size);
  ZR_Stream stream;
  // The sink hands each piece to compare, so the text is checked as it is produced and is not held
  // in memory a second time. The mode must be Text, or WriteText refuses the stream. The lambda
  // refers to compare, which has to outlive the stream and is therefore declared first.
  stream.OpenSink([&](const char* bytes, size_t n) { return compare.Take(bytes, n); }, Text);
  stream.comment = m.comment;
  const bool written = m.WriteText(stream);
  // Closed before the result is asked for, so that any bytes the stream still holds reach compare
  // first.
  stream.Close();
  if (written && compare.Same()) return true;
  int64_t line = 0;
  const std::string found = LineAt(data, size, compare.at, line);
  if (!compare.mismatch) {
    // With no difference found, each byte written agreed with the file, and a position before its
    // end means that the file goes on after the last line the records write. The line found there
    // is the first one too many.
    if (compare.at < size) {
      error = "line " + std::to_string(line) + ": \"" + ShownText(Unindented(found)) +
              "\" is not written for the records read";
    } else {
      error = "line " + std::to_string(line) + ": the records read write more than the file holds";
    }
    return false;
  }
  // The line as the records write it: the part of the file's line before the difference, then
  // what was written.
  size_t start = compare.at;
  while (start > 0 && data[start - 1] != '\n') --start;
  // The bytes before the difference are the same on both sides, so the file's own serve as the
  // first part. Where the file has 1.5 and the records write 1.500000, the difference lies after
  // the 5: the line up to there and the written "00000" make the expected line.
  const std::string expected = std::string(data + start, compare.at - start) + FirstLine(compare.written);
  error = "line " + std::to_string(line) + ": not as the exporter writes it: \"" + ShownText(Unindented(found)) +
          "\" (the exporter writes \"" + ShownText(Unindented(expected)) + "\")";
  return false;
}
