// The interchange loader's shared pieces: the scene with its temporary folder, the notes, the
// node names, matrices and the metadata that becomes user properties.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "host/loaders/assimp/convert.h"

namespace host::interchange {

InterchangeScene::~InterchangeScene() = default;

// Gives a path only; the file itself is left to the caller. The folder is made on the first call
// and shared by later ones. If it could not be made its path is empty: this call returns an empty
// string and the next one tries again.
std::string InterchangeScene::TemporaryFile(const std::string& name) {
  // Absolute, as the bitmaps of interchange files are (--texture-root must not move them).
  if (!folder || folder->Path().empty()) folder = std::make_unique<TemporaryFolder>("tarvold-textures-");
  return folder->Path().empty() ? "" : folder->Path() + "/" + name;
}

// The list keeps the names of a kind in the order they came, and the seen set lets each in once;
// kinds does the same for the kinds, so the text follows the order in which the load met them.
void Notes::Add(const std::string& kind, const std::string& name) {
  auto [it, fresh] = byKind.try_emplace(kind);
  if (fresh) kinds.push_back(kind);
  if (it->second.seen.insert(name).second) it->second.list.push_back(name);
}

std::string Notes::Text() const {
  // A long list is shown by its first few names.
  constexpr size_t kShown = 8;
  std::string text;
  for (const std::string& kind : kinds) {
    const auto& list = byKind.at(kind).list;
    text += (text.empty() ? "" : "; ") + kind + ": ";
    for (size_t i = 0; i < list.size() && i < kShown; ++i) text += (i ? ", " : "") + list[i];
    // Ten names show the first eight and then " and 2 more".
    if (list.size() > kShown) text += " and " + std::to_string(list.size() - kShown) + " more";
  }
  return text;
}

// Kinds are matched by their full text, so a wording changed where the note is added must change
// here too, or the kind silently becomes "dropped-data". That class is for kinds in none of the
// three sets, such as "animation keys beyond the time range (left out)".
std::set<std::string> Notes::Classes() const {
  static const std::set<std::string> missing = {"texture files not found",
                                                "embedded textures that are not in the file"};
  static const std::set<std::string> unmapped = {"textures of kinds without a map slot",
                                                 "textures whose map slot is taken",
                                                 "second and later textures of a kind"};
  static const std::set<std::string> approximated = {
      "area lights (read as omni lights)", "lights of no known kind (read as omni lights)",
      "cameras without a field of view (orthographic; read with 45 degrees)",
      "\"tarvold\" keys of lights and cameras, not used", "unknown \"tarvold\" kinds (read as plain nodes)"};
  std::set<std::string> classes;
  for (const std::string& kind : kinds)
    classes.insert(missing.count(kind)        ? "missing-bitmap"
                   : unmapped.count(kind)     ? "unmapped-texture"
                   : approximated.count(kind) ? "approximated"
                                              : "dropped-data");
  return classes;
}

// Collects the names of the whole tree before any is handed out, so that Unique can keep its
// numbered names clear of those that later nodes carry. The stack is explicit so that a deep tree
// does not exhaust the call stack, and visited ends the walk even if a node is reachable twice.
NameTable::NameTable(const aiNode* root) {
  std::vector<const aiNode*> stack{root};
  std::set<const aiNode*> visited;
  while (!stack.empty()) {
    const aiNode* n = stack.back();
    stack.pop_back();
    if (!n || !visited.insert(n).second) continue;
    given.insert(n->mName.C_Str());
    for (unsigned i = 0; i < n->mNumChildren; ++i) stack.push_back(n->mChildren[i]);
  }
}

// The first user of a name gets it unchanged. With nodes Box, Box and Box_2, the second Box
// becomes Box_3, because Box_2 is in given, and the last node can still keep its own name.
std::string NameTable::Unique(const std::string& wanted) {
  const std::string base = wanted.empty() ? "Node" : wanted;
  if (used.insert(base).second) return base;
  // The numbers below next[base] are taken for good (used names stay used), so each name's
  // search goes on from where the last one ended: thousands of nodes of one name stay fast.
  for (unsigned long& k = next.try_emplace(base, 2).first->second;;) {
    // k refers to the entry in next, so the increment outlives this call.
    std::string name = base + "_" + std::to_string(k++);
    if (!given.count(name) && used.insert(name).second) return name;
  }
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and a plain char may be negative for
  // bytes above 127; hence the cast.
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Assimp multiplies column vectors and keeps the translation in a4, b4 and c4; the host's matrix
// has the axes and the translation as rows. Each Assimp column therefore becomes a row, and the
// bottom row, d1 to d4, is dropped.
Matrix3 HostMatrix(const aiMatrix4x4& m) {
  return Matrix3(Point3(m.a1, m.b1, m.c1), Point3(m.a2, m.b2, m.c2), Point3(m.a3, m.b3, m.c3),
                 Point3(m.a4, m.b4, m.c4));
}

bool Finite(const aiMatrix4x4& m) {
  // The sixteen values lie one after another, so a pointer to the first row reaches them all, the
  // bottom row included.
  const ai_real* v = m[0];
  return std::all_of(v, v + 16, [](ai_real f) { return std::isfinite(f); });
}

// The test is written as "not within eps" so that a NaN on either side makes the matrices differ;
// a plain "greater than eps" would let it pass as equal.
bool NearlyEqual(const Matrix3& a, const Matrix3& b, float eps) {
  for (int r = 0; r < 4; ++r)
    for (int i = 0; i < 3; ++i)
      if (!(std::fabs(a[r][i] - b[r][i]) <= eps)) return false;
  return true;
}

namespace {

// The shortest text that reads back as v.
template <class T>
std::string Number(T v) {
  // The shortest form of a double takes far fewer than 64 characters, so the conversion cannot run
  // out of room. to_chars ignores the locale, which keeps the decimal point a dot.
  char buffer[64];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, res.ptr);
}

// A value on one line: line breaks become blanks.
std::string OneLine(std::string s) {
  for (char& ch : s)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return s;
}

bool SameWord(const std::string& a, const char* b) {
  // Equal lengths are what lets the loop index b by a's size.
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// For a string of blanks b reaches e, the second loop stops at once and the result is empty.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Properties the FBX importer keeps of every node: the file format's own, not the artist's.
bool FbxOwnProperty(const std::string& key) {
  // Whole names are compared, case included, so a property called "show" is still kept.
  static const char* const kOwn[] = {"IsNull",
                                     "DefaultAttributeIndex",
                                     "InheritType",
                                     "ScalingMax",
                                     "ScalingMin",
                                     "RotationActive",
                                     "currentUVSet",
                                     "ViewFrustum",
                                     "ResolutionMode",
                                     "ForegroundTransparent",
                                     "BackgroundMode",
                                     "AspectW",
                                     "AspectH",
                                     "MaxHandle",
                                     "RotationOrder",
                                     "Show",
                                     "Visibility",
                                     "Visibility Inheritance",
                                     "Freeze",
                                     "LODBox",
                                     "Lcl Translation",
                                     "Lcl Rotation",
                                     "Lcl Scaling",
                                     "PreRotation",
                                     "PostRotation",
                                     "RotationOffset",
                                     "RotationPivot",
                                     "ScalingOffset",
                                     "ScalingPivot",
                                     "GeometricTranslation",
                                     "GeometricRotation",
                                     "GeometricScaling",
                                     "TranslationActive",
                                     "ScalingActive",
                                     "Primary Visibility",
                                     "Casts Shadows",
                                     "Receive Shadows"};
  for (const char* own : kOwn)
    if (key == own) return true;
  return false;
}

// Gathers the property text while Walk runs, its lines joined by CR LF with no break after the
// last. A "tarvold" key, in any case, goes into kind instead of the text, and the first one with a
// value that is not blank wins.
struct Props {
  std::string text;
  std::string kind;
  void Line(const std::string& key, const std::string& value) {
    // The whole key is compared, prefix included, so a nested "a.tarvold" stays an ordinary line.
    if (SameWord(Trim(key), "tarvold")) {
      if (kind.empty()) kind = Trim(value);
      return;
    }
    Raw(key + " = " + value);
  }
  void Raw(const std::string& line) {
    if (!text.empty()) text += "\r\n";
    // Flattening the line here keeps a value with a line break from starting a property of its
    // own.
    text += OneLine(line);
  }
  // A block of "key = value" lines (FBX's user-defined properties, as the authoring host keeps
  // them; text FBX files write its line breaks as "&cr;" and "&lf;").
  void Block(std::string block) {
    // Both escapes are four characters long, which is the 4 in replace. Each replacement shortens
    // the block, so the search comes to an end.
    for (const auto& [escaped, plain] : {std::pair<const char*, const char*>{"&cr;", "\r"}, {"&lf;", "\n"}})
      for (size_t at; (at = block.find(escaped)) != std::string::npos;) block.replace(at, 4, plain);
    size_t pos = 0;
    // CR LF yields an empty line between its two characters, and a final break one after it; both
    // are dropped as blank. pos may equal the size, where substr still returns an empty string.
    while (pos <= block.size()) {
      size_t end = block.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = block.size();
      const std::string line = block.substr(pos, end - pos);
      // Only the first "=" splits, so "a = b = c" gives the key "a" and the value "b = c".
      const size_t eq = line.find('=');
      if (eq != std::string::npos)
        Line(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
      else if (!Trim(line).empty())
        Raw(line);
      pos = end + 1;
    }
  }
};

// Assimp gives a list (a glTF array) as metadata whose every entry has the list's own name.
bool IsList(const aiMetadata& inner, const aiString& name) {
  for (unsigned i = 0; i < inner.mNumProperties; ++i)
    if (inner.mKeys[i] != name) return false;
  return inner.mNumProperties > 0;
}

// The entries of meta, each key after prefix; a list's entries are numbered from 0.
void Walk(const Context& c, const aiMetadata* meta, const std::string& prefix, int depth, bool list, Props& props) {
  // The depth limit bounds the recursion; metadata nested more than sixteen levels below the top
  // is left out.
  if (!meta || depth > 16) return;
  for (unsigned i = 0; i < meta->mNumProperties; ++i) {
    // A list "size" holding 2 and 3 becomes "size.0 = 2" and "size.1 = 3": the recursion below
    // passes "size." as prefix, and the number stands in for the repeated name.
    const std::string key = prefix + (list ? std::to_string(i) : std::string(meta->mKeys[i].C_Str()));
    const aiMetadataEntry& e = meta->mValues[i];
    if (!e.mData) continue;
    // The prefix is empty only at the top level, so nested keys that share one of these names are
    // kept.
    if (prefix.empty()) {
      // What the importers add of their own.
      if (c.format == Format::Gltf && (key == "extensions" || key == "PBR_LightRange")) continue;
      // UDP3DSMAX is the authoring host's name of UserProperties, which the importer copies.
      if (c.format == Format::Fbx && (FbxOwnProperty(key) || key == "UDP3DSMAX")) continue;
      // A block holds many properties, so it is split into lines of its own; passed to Line, it
      // would end up as one long value. An entry of another type goes on to the switch.
      if (c.format == Format::Fbx && key == "UserProperties" && e.mType == AI_AISTRING) {
        props.Block(static_cast<const aiString*>(e.mData)->C_Str());
        continue;
      }
    }
    // mData is an untyped pointer, and mType alone says what it points to, so each cast must agree
    // with its case.
    switch (e.mType) {
      case AI_BOOL:
        props.Line(key, *static_cast<const bool*>(e.mData) ? "true" : "false");
        break;
      case AI_INT32:
        props.Line(key, std::to_string(*static_cast<const int32_t*>(e.mData)));
        break;
      case AI_UINT64:
        props.Line(key, std::to_string(*static_cast<const uint64_t*>(e.mData)));
        break;
      case AI_FLOAT:
        props.Line(key, Number(*static_cast<const float*>(e.mData)));
        break;
      case AI_DOUBLE:
        props.Line(key, Number(*static_cast<const double*>(e.mData)));
        break;
      case AI_AISTRING:
        props.Line(key, static_cast<const aiString*>(e.mData)->C_Str());
        break;
      case AI_AIVECTOR3D: {
        const auto* v = static_cast<const aiVector3D*>(e.mData);
        props.Line(key, Number(v->x) + " " + Number(v->y) + " " + Number(v->z));
        break;
      }
      case AI_AIMETADATA: {
        const auto* inner = static_cast<const aiMetadata*>(e.mData);
        Walk(c, inner, key + ".", depth + 1, IsList(*inner, meta->mKeys[i]), props);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// kind is overwritten in every case and is empty when no "tarvold" key gave a value. Null metadata
// gives an empty text.
std::string UserProps(const Context& c, const aiMetadata* meta, std::string& kind) {
  Props props;
  Walk(c, meta, "", 0, false, props);
  kind = props.kind;
  return props.text;
}

}  // namespace host::interchange
