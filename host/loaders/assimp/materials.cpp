// Assimp materials as the host's standard materials, their textures as bitmap maps in the
// matching slots. Texture files are found beside the source file; embedded textures are
// written to the scene's temporary folder and named as files like any other.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/loaders/assimp/convert.h"
#include "host/scene/materials.h"

namespace host::interchange {
namespace {

namespace fs = std::filesystem;

float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

bool GetColor(const aiMaterial& m, const char* key, unsigned type, unsigned index, Color& out) {
  aiColor3D c;
  if (m.Get(key, type, index, c) != AI_SUCCESS) return false;
  out = Color(c.r, c.g, c.b);
  return true;
}

bool GetFloat(const aiMaterial& m, const char* key, unsigned type, unsigned index, float& out) {
  ai_real v;
  if (m.Get(key, type, index, v) != AI_SUCCESS || !std::isfinite(v)) return false;
  out = float(v);
  return true;
}

bool GetInt(const aiMaterial& m, const char* key, unsigned type, unsigned index, int& out) {
  return m.Get(key, type, index, out) == AI_SUCCESS;
}

// Assimp's shading models as the standard material's (0 constant, 1 phong, 2 metal, 3 blinn).
int Shading(int model) {
  switch (model) {
    case aiShadingMode_Flat:
      return 0;
    case aiShadingMode_Gouraud:
    case aiShadingMode_Phong:
      return 1;
    case aiShadingMode_CookTorrance:
      return 2;
    default:
      return 3;
  }
}

// The kinds of texture and the standard material's slot each fills; the first kind found
// fills a slot.
struct SlotOf {
  aiTextureType type;
  int slot;
};
constexpr SlotOf kSlots[] = {
    {aiTextureType_DIFFUSE, 1}, {aiTextureType_BASE_COLOR, 1}, {aiTextureType_SPECULAR, 2},
    {aiTextureType_AMBIENT, 0}, {aiTextureType_EMISSIVE, 5},   {aiTextureType_EMISSION_COLOR, 5},
    {aiTextureType_NORMALS, 8}, {aiTextureType_HEIGHT, 8},     {aiTextureType_SHININESS, 3},
    {aiTextureType_OPACITY, 6}, {aiTextureType_REFLECTION, 9}, {aiTextureType_DISPLACEMENT, 11},
};

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string BaseName(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// The entry of folder whose name is name without regard to case, or "": a regular file, or with
// folders a folder.
std::string CaseBlindMatch(const std::string& folder, const std::string& name, bool folders = false) {
  const std::string wanted = Lower(name);
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (Lower(file) == wanted && (it->is_regular_file(ec) || (folders && it->is_directory(ec)))) return folder + file;
  }
  return "";
}

// The file at the relative path below folder (which ends in a separator) with each of its
// names matched without regard to case, or "": paths written on Windows often differ in case
// from the folders they name.
std::string CaseBlindPath(const std::string& folder, const std::string& relative) {
  std::string found = folder;
  size_t start = 0;
  while (start <= relative.size()) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    const std::string part = relative.substr(start, end - start);
    const bool last = end == relative.size();
    start = end + 1;
    if (part.empty() || part == ".") continue;
    std::error_code ec;
    if (part == ".." || fs::exists(found + part, ec)) {
      found += part;
    } else {
      found = CaseBlindMatch(found, part, !last);
      if (found.empty()) return "";
    }
    if (!last) found += "/";
  }
  return IsFile(found) ? found : "";
}

// The file named as its folder stores the name. Windows finds a file whatever the case of its
// name, and the model file then names the bitmap as its folder does, as on Linux.
std::string AsStored(const std::string& file) {
#if defined(_WIN32)
  const size_t sep = file.find_last_of("/\\");
  const std::string folder = sep == std::string::npos ? "" : file.substr(0, sep + 1);
  const std::string stored = CaseBlindMatch(folder, file.substr(folder.size()));
  return stored.empty() ? file : stored;
#else
  return file;
#endif
}

// "%20" and its sisters, as URIs of glTF files write them.
std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A name that is a plain file name: folders dropped, unusual characters replaced.
std::string SafeFileName(const std::string& name) {
  std::string out = BaseName(name);
  for (char& ch : out)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '_' || ch == '-' || ch == ' ')) ch = '_';
  if (out.find_first_not_of('.') == std::string::npos) out.clear();
  return out;
}

// The bytes as a new file; false, and no file, when they cannot all be written.
bool WriteBytes(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) == 0 && ok) return true;
  std::remove(path.c_str());
  return false;
}

// An uncompressed embedded texture (BGRA texels, rows from the top) as a 32-bit TGA file.
std::string Tga(const aiTexture& t) {
  std::string bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = char(t.mWidth & 0xFF), bytes[13] = char(t.mWidth >> 8);
  bytes[14] = char(t.mHeight & 0xFF), bytes[15] = char(t.mHeight >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, first row at the top
  bytes.append(reinterpret_cast<const char*>(t.pcData), size_t(t.mWidth) * t.mHeight * 4);
  return bytes;
}

// The file an embedded texture is written to, named after the texture's own file name (or the
// source's name and its number) with the extension of its format. A texture that cannot be
// written keeps its name but has no file: no other file may stand in for it.
const Context::Embedded& EmbeddedFile(Context& c, const aiTexture& t, int index) {
  auto known = c.embedded.find(&t);
  if (known != c.embedded.end()) return known->second;
  const bool compressed = t.mHeight == 0;
  std::string name = SafeFileName(t.mFilename.C_Str());
  if (name.empty()) name = SafeFileName(c.stem) + "_" + std::to_string(index);
  const std::string hint = Lower(SafeFileName(t.achFormatHint));
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension =
      dot == std::string::npos ? "." + (hint.empty() ? std::string("bin") : hint) : name.substr(dot);
  if (!compressed) extension = ".tga";
  // Within the length of a file name, with room for a number.
  constexpr size_t kLongest = 200;
  extension.resize(std::min<size_t>(extension.size(), 16));
  stem.resize(std::min(stem.size(), kLongest - extension.size()));
  name = stem + extension;
  // Two textures of one name: the second is numbered.
  for (unsigned k = 2; c.embeddedNames.count(name); ++k) name = stem + "_" + std::to_string(k) + extension;
  c.embeddedNames.insert(name);

  std::string path = c.scene.TemporaryFile(name);
  bool written = false;
  if (path.empty()) {
    // No folder for it: the texture is named, but there is no file to copy.
  } else if (compressed) {
    written = t.pcData && WriteBytes(path, t.pcData, t.mWidth);
  } else if (t.pcData && t.mWidth <= 0xFFFF && t.mHeight <= 0xFFFF) {
    const std::string tga = Tga(t);
    written = WriteBytes(path, tga.data(), tga.size());
  }
  if (!written) {
    c.notes.Add("embedded textures that could not be written out", name);
    path.clear();
  }
  return c.embedded.emplace(&t, Context::Embedded{path, name}).first->second;
}

// The file of a material's texture path that is no embedded texture: a file found as given,
// beside the source file, or by its name alone beside the source file.
std::string FoundTextureFile(Context& c, const std::string& raw) {
  if (!raw.empty() && raw[0] == '*') {
    c.notes.Add("embedded textures that are not in the file", raw);
    return "";
  }
  std::string p = raw;
  if (p.starts_with("file://")) p = p.substr(7);
  std::replace(p.begin(), p.end(), '\\', '/');
  const bool absolute = p.starts_with("/") || (p.size() > 1 && p[1] == ':');
  for (const std::string& candidate : {p, PercentDecoded(p)}) {
    if (absolute && IsFile(candidate)) return AsStored(candidate);
    if (!absolute && IsFile(c.sourceDir + candidate)) return AsStored(c.sourceDir + candidate);
    if (IsFile(c.sourceDir + BaseName(candidate))) return AsStored(c.sourceDir + BaseName(candidate));
  }
  // Names of old formats (3DS) are upper case whatever the file is called, and paths written on
  // Windows may differ in case from their folders.
  if (!absolute)
    if (std::string found = CaseBlindPath(c.sourceDir, p); !found.empty()) return AsStored(found);
  if (std::string found = CaseBlindMatch(c.sourceDir, BaseName(p)); !found.empty()) return found;
  return absolute ? p : c.sourceDir + p;
}

// The bitmap file of a material's texture path, absolute: the bitmaps of a model file are found
// beside it, whatever folder relative bitmap names are otherwise found in (--texture-root).
std::string TextureFile(Context& c, const std::string& raw) {
  std::string file = FoundTextureFile(c, raw);
  if (!file.empty() && !(file.size() > 1 && file[1] == ':')) {  // not C:/art/...
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (!ec) file = absolute.lexically_normal().string();
  }
  // Named as the bitmap is, where it was looked for.
  if (!file.empty() && c.noteMissingTextures && !IsFile(file)) c.notes.Add("texture files not found", file);
  return file;
}

// The bitmap map of texture 0 of a kind, with its coordinates as Assimp gives them.
Texmap* BitmapFor(Context& c, const aiMaterial& m, aiTextureType type, float& amount) {
  aiString path;
  aiTextureMapping mapping = aiTextureMapping_UV;
  unsigned uvIndex = 0;
  ai_real blend = 1;
  if (m.GetTexture(type, 0, &path, &mapping, &uvIndex, &blend) != AI_SUCCESS) return nullptr;
  auto bitmap = std::make_unique<HostBitmap>();
  if (const auto [embedded, index] = c.ai.GetEmbeddedTextureAndIndex(path.C_Str()); embedded) {
    // Known by its name, whether or not it could be written out.
    const Context::Embedded& written = EmbeddedFile(c, *embedded, index);
    bitmap->file = written.file;
    bitmap->name = written.name;
  } else {
    // A texture without a file is known by the path given.
    bitmap->file = TextureFile(c, path.C_Str());
    bitmap->name = BaseName(bitmap->file.empty() ? std::string(path.C_Str()) : bitmap->file);
  }
  HostUVGen& g = *bitmap->uvGen;
  g.mapping = mapping == aiTextureMapping_SPHERE ? 1 : mapping == aiTextureMapping_CYLINDER ? 2 : 0;
  g.mapChannel = int(std::min<unsigned>(uvIndex, MAX_MESHMAPS - 2)) + 1;
  aiUVTransform uv;
  if (m.Get(_AI_MATKEY_UVTRANSFORM_BASE, type, 0, uv) == AI_SUCCESS) {
    const float values[] = {uv.mTranslation.x, uv.mTranslation.y, uv.mScaling.x, uv.mScaling.y, uv.mRotation};
    if (std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); })) {
      g.uOffset = uv.mTranslation.x, g.vOffset = uv.mTranslation.y;
      g.uTiling = uv.mScaling.x, g.vTiling = uv.mScaling.y;
      g.angle = uv.mRotation;
    }
  }
  int flags = 0;
  if (GetInt(m, _AI_MATKEY_TEXFLAGS_BASE, type, 0, flags)) bitmap->texout.invert = (flags & aiTextureFlags_Invert) != 0;
  amount = std::isfinite(blend) ? float(blend) : 1.0f;
  Texmap* map = c.scene.Own(std::move(bitmap));
  c.scene.maps.push_back(map);
  return map;
}

void FillMaps(Context& c, const aiMaterial& m, MtlValues& v) {
  std::string placed[kMapSlots];
  for (const SlotOf& s : kSlots) {
    const unsigned count = m.GetTextureCount(s.type);
    if (!count) continue;
    if (count > 1)
      c.notes.Add("second and later textures of a kind", v.name + " (" + aiTextureTypeToString(s.type) + ")");
    aiString path;
    m.GetTexture(s.type, 0, &path);
    if (v.slots[s.slot].map) {
      // glTF's base colour is also its diffuse texture.
      if (placed[s.slot] != path.C_Str())
        c.notes.Add("textures whose map slot is taken", v.name + " (" + aiTextureTypeToString(s.type) + ")");
      continue;
    }
    float amount = 1;
    if (Texmap* map = BitmapFor(c, m, s.type, amount)) {
      v.slots[s.slot].map = map;
      v.slots[s.slot].amount = amount;
      placed[s.slot] = path.C_Str();
      v.hasMaps = true;
    }
  }
  for (int t = aiTextureType_NONE + 1; t <= AI_TEXTURE_TYPE_MAX; ++t) {
    const auto type = aiTextureType(t);
    if (!m.GetTextureCount(type)) continue;
    if (std::none_of(std::begin(kSlots), std::end(kSlots), [type](const SlotOf& s) { return s.type == type; }))
      c.notes.Add("textures of kinds without a map slot", v.name + " (" + aiTextureTypeToString(type) + ")");
  }
}

}  // namespace

Mtl* MaterialFor(Context& c, unsigned i) {
  if (i >= c.ai.mNumMaterials || !c.ai.mMaterials[i]) return nullptr;
  if (c.materials.empty()) c.materials.assign(c.ai.mNumMaterials, nullptr);
  if (c.materials[i]) return c.materials[i];
  const aiMaterial& m = *c.ai.mMaterials[i];
  auto mtl = std::make_unique<StandardMtl>();
  MtlValues& v = mtl->v;
  aiString name;
  v.name =
      m.Get(AI_MATKEY_NAME, name) == AI_SUCCESS && name.length ? name.C_Str() : "Material #" + std::to_string(i + 1);
  if (!GetColor(m, AI_MATKEY_COLOR_DIFFUSE, v.diffuse)) GetColor(m, AI_MATKEY_BASE_COLOR, v.diffuse);
  if (!GetColor(m, AI_MATKEY_COLOR_AMBIENT, v.ambient)) v.ambient = v.diffuse;  // the ambient locked to the diffuse
  GetColor(m, AI_MATKEY_COLOR_SPECULAR, v.specular);
  // A specular exponent e as a glossiness: 2 ^ (10 x glossiness) = e, within 0 to 1.
  float exponent;
  if (GetFloat(m, AI_MATKEY_SHININESS, exponent)) v.shininess = Clamp01(std::log2(std::max(exponent, 1.0f)) / 10.0f);
  GetFloat(m, AI_MATKEY_SHININESS_STRENGTH, v.shininessStrength);
  float opacity;
  if (GetFloat(m, AI_MATKEY_OPACITY, opacity)) v.transparency = Clamp01(1.0f - opacity);
  Color emissive;
  if (GetColor(m, AI_MATKEY_COLOR_EMISSIVE, emissive))
    v.selfIllum = Clamp01(std::max({emissive.r, emissive.g, emissive.b}));
  int flag = 0;
  if (GetInt(m, AI_MATKEY_TWOSIDED, flag)) v.twoSided = flag != 0;
  if (GetInt(m, AI_MATKEY_ENABLE_WIREFRAME, flag)) v.wire = flag != 0;
  int model = 0;
  if (GetInt(m, AI_MATKEY_SHADING_MODEL, model)) v.shading = Shading(model);
  FillMaps(c, m, v);
  Mtl* made = c.scene.Own(std::move(mtl));
  c.scene.materials.push_back(made);
  return c.materials[i] = made;
}

Mtl* MultiMaterialFor(Context& c, const std::vector<unsigned>& list, const std::string& nodeName) {
  auto known = c.multis.find(list);
  if (known != c.multis.end()) return known->second;
  auto multi = std::make_unique<OtherMtl>();
  MtlValues& v = multi->v;
  std::vector<Mtl*> subs;
  for (unsigned i : list) subs.push_back(MaterialFor(c, i));
  // The general getters answer for sub-material 0, as the host's multi/sub-object material does.
  if (auto* first = dynamic_cast<StandardMtl*>(subs.front())) {
    v = first->v;
    v.hasMaps = false;
    for (MapSlot& s : v.slots) s = MapSlot();
  }
  v.subMaterials = std::move(subs);
  v.name = nodeName + " Multi";
  v.classId = Class_ID(MULTI_CLASS_ID, 0);
  v.className = "Multi/Sub-Object";
  v.twoSided = v.wire = v.faceMap = false;  // its requirements are its sub-materials'
  Mtl* made = c.scene.Own(std::move(multi));
  c.scene.materials.push_back(made);
  return c.multis[list] = made;
}

}  // namespace host::interchange
