/*
 * Turns a host texture map and its sub-maps into a tree of records, writes the tree as binary or
 * text, and reads it back from binary. The work is recursive: a texture's constructor creates its
 * sub-maps' records, and its Read calls the list's Read, which calls Read on each member. A
 * failure recorded on the stream is visible at each level through ReadFailed, which is how the
 * outer reads know to stop. The binary field order is shared by Write, Read and the field count
 * used in Size.
 */
#include "records/texture.h"

#include <iterator>
#include <new>

#include "format/io.h"
#include "format/messages.h"
#include "records/common.h"

namespace {
// The table is indexed by slot, so its order must follow the slot numbers: 0 gives *MAP_AMBIENT
// and kSlotGeneric, 13, gives the last entry. The range check matters because Read accepts any
// slot value from a file.
const char* SlotKey(int32_t slot) {
  static constexpr const char* kKeys[] = {"*MAP_AMBIENT",       "*MAP_DIFFUSE",   "*MAP_SPECULAR", "*MAP_SHINE",
                                          "*MAP_SHINESTRENGTH", "*MAP_SELFILLUM", "*MAP_OPACITY",  "*MAP_FILTERCOLOR",
                                          "*MAP_BUMP",          "*MAP_REFLECT",   "*MAP_REFRACT",  "*MAP_DISPLACEMENT",
                                          "*MAP_NAME",          "*MAP_GENERIC"};
  return slot >= 0 && slot < int32_t(std::size(kKeys)) ? kKeys[slot] : "MAP_UNKNOWN";
}

const char* MapTypeName(int32_t mapType) {
  static constexpr const char* kNames[] = {"Explicit", "Spherical", "Cylindrical", "Shrinkwrap", "Screen"};
  return mapType >= 0 && mapType < int32_t(std::size(kNames)) ? kNames[mapType] : "UNKNOWN";
}

const char* FilterName(int32_t filter) { return filter == 0 ? "Pyramidal" : filter == 1 ? "SAT" : "None"; }

int32_t SlotFor(Class_ID owner, int slotIndex) {
  if (owner == Class_ID(0, 0)) return kSlotOwnerNone;
  // An index outside 0 to 11 becomes 0 instead of passing through, since 12 and 13 are the values
  // for owners without slots.
  if (owner == Class_ID(DMTL_CLASS_ID, 0)) return slotIndex >= 0 && slotIndex <= 11 ? slotIndex : 0;
  return kSlotGeneric;  // (0, B) and every other owner
}

// Texts are written as empty ones when absent, so they are counted that way too.
int32_t WrittenLength(const std::optional<std::string>& text) { return text ? int32_t(text->size() + 1) : 1; }

// Nineteen values from amount to the sub-map count, plus the length words of the three texts. A
// new field in Write must be counted here too.
constexpr int32_t kTextureFields = 22;  // the payload's four-byte fields
}  // namespace

ZR_Texture::ZR_Texture() {
  type = ZRID_TEXTURE;
  version = 4;
  SetName(std::string());
  CopyText(className, classNameLength, std::string());
  CopyText(bitmap, bitmapLength, std::string());
}

// With no map, the record keeps the empty texts and default fields of the delegated constructor,
// and slot stays 0; the amount alone is stored.
ZR_Texture::ZR_Texture(Texmap* map, Class_ID ownerClass, int slotIndex, float amountInSlot) : ZR_Texture() {
  amount = amountInSlot;
  if (!map) return;
  slot = SlotFor(ownerClass, slotIndex);
  SetName(map->GetName());
  TSTR cls;
  map->GetClassName(cls);
  CopyText(className, classNameLength, cls);

  const Class_ID mapClass = map->ClassID();
  // The class check is what makes the cast below valid. Maps of other classes keep the default
  // bitmap fields but still get their name, class name and sub-maps.
  if (mapClass == Class_ID(BMTEX_CLASS_ID, 0)) {
    auto* bm = static_cast<BitmapTex*>(map);
    CopyText(bitmap, bitmapLength, LastPathComponent(bm->GetMapName()));
    // The values are sampled at time 0, so an animated setting is stored as its value there.
    // Without a UV generator the defaults stay, including map channel 1.
    if (StdUVGen* uv = bm->GetUVGen()) {
      mapType = uv->GetCoordMapping(0);
      uOffset = uv->GetUOffs(0);
      vOffset = uv->GetVOffs(0);
      uTiling = uv->GetUScl(0);
      vTiling = uv->GetVScl(0);
      angle = uv->GetAng(0);
      blur = uv->GetBlur(0);
      blurOffset = uv->GetBlurOffs(0);
      noiseAmount = uv->GetNoiseAmt(0);
      noiseSize = uv->GetNoiseSize(0);
      noiseLevel = uv->GetNoiseLev(0);
      noisePhase = uv->GetNoisePhs(0);
      mapChannel = uv->GetMapChannel();
    }
    if (TextureOutput* out = bm->GetTexout()) {
      invert = out->GetInvert();
      colorMapEnable = out->GetFlag(TEXOUT_COLOR_MAP);
    }
    filter = bm->GetFilterType();
  }

  // Every sub-map slot gives a record, an empty one too, so that positions are kept.
  const int n = map->NumSubTexmaps();
  // Each new record runs this constructor again with the present map as owner, so the whole tree
  // is built before the loop ends. The list takes ownership of the records.
  for (int i = 0; i < n; ++i) textures.Append(new ZR_Texture(map->GetSubTexmap(i), mapClass, i, 1.0f));
}

int ZR_Texture::Size() {
  // With three absent texts this is 3 + 88 = 91 bytes. A name of "wall", four characters and a
  // terminator, raises it to 95.
  size = WrittenLength(name) + WrittenLength(className) + WrittenLength(bitmap) + kTextureFields * 4;
  // The 12 bytes are the list's own type, version and size words, which stand in front of its
  // payload. An empty list is not written, so it adds nothing.
  if (textures.head) size += 12 + textures.Size();
  return size;
}

int ZR_Texture::Write(ZR_Stream* s) {
  if (!s) return 0;
  // Computed before the base class writes, so that size matches the current texts and sub-maps.
  Size();
  auto fail = [] {
    ShowError("Error Writing ZR_Texture Data");
    return 0;
  };
  if (!ZR_Object::Write(s)) return fail();
  // The count closes the binary fields and tells Read whether a list follows.
  const int32_t n = textures.CountLinks();
  if (s->mode == Binary) {
    const bool ok = WriteStringOrEmpty(s, name) && WriteStringOrEmpty(s, className) && WriteStringOrEmpty(s, bitmap) &&
                    WriteFloat(s, amount) && WriteInt(s, slot) && WriteInt(s, mapType) && WriteFloat(s, uOffset) &&
                    WriteFloat(s, vOffset) && WriteFloat(s, uTiling) && WriteFloat(s, vTiling) &&
                    WriteFloat(s, angle) && WriteFloat(s, blur) && WriteFloat(s, blurOffset) &&
                    WriteFloat(s, noiseAmount) && WriteFloat(s, noiseSize) && WriteInt(s, noiseLevel) &&
                    WriteFloat(s, noisePhase) && WriteInt(s, invert) && WriteInt(s, colorMapEnable) &&
                    WriteInt(s, filter) && WriteInt(s, mapChannel) && WriteInt(s, n);
    if (!ok) return fail();
    if (n > 0) textures.Write(s);
    return 1;
  }
  auto text = [](const std::optional<std::string>& t) { return t ? t->c_str() : ""; };
  // Invert and colour map are bare keys, present only when the value is nonzero; the other fields
  // have a line whatever their value.
  bool ok = OpenBlock(s) && TextLine(s, "*MAP_NAME", text(name)) && TextLine(s, "*MAP_CLASS", text(className)) &&
            TextLine(s, "*BITMAP", text(bitmap)) && FloatLine(s, "*MAP_AMOUNT", amount) && KeyLine(s, SlotKey(slot)) &&
            TextLine(s, "*MAP_TYPE", MapTypeName(mapType)) && FloatLine(s, "*UVW_U_OFFSET", uOffset) &&
            FloatLine(s, "*UVW_V_OFFSET", vOffset) && FloatLine(s, "*UVW_U_TILING", uTiling) &&
            FloatLine(s, "*UVW_V_TILING", vTiling) && FloatLine(s, "*UVW_ANGLE", angle) &&
            FloatLine(s, "*UVW_BLUR", blur) && FloatLine(s, "*UVW_BLUR_OFFSET", blurOffset) &&
            FloatLine(s, "*UVW_NOUSE_AMT", noiseAmount) && FloatLine(s, "*UVW_NOISE_SIZE", noiseSize) &&
            IntLine(s, "*UVW_NOISE_LEVEL", noiseLevel) && FloatLine(s, "*UVW_NOISE_PHASE", noisePhase) &&
            (!invert || KeyLine(s, "*BITMAP_INVERT")) && (!colorMapEnable || KeyLine(s, "*BITMAP_COLORMAP_ENABLE")) &&
            TextLine(s, "*BITMAP_FILTER", FilterName(filter)) && IntLine(s, "*BITMAP_MAP_CHANNEL", mapChannel);
  if (!ok) return fail();
  textures.Write(s);  // nothing when empty
  // The block is closed after the list, so the sub-maps stand inside their parent's block.
  return CloseBlock(s) ? 1 : fail();
}

int ZR_Texture::Read(ZR_Stream* s) {
  if (!s || s->mode == Text) return 0;
  ZR_FieldReader in(s);
  // Declared at function level so that it lives through the nested textures.Read below, which
  // comes back to this method for each sub-map.
  ReadNesting nesting;
  int32_t count = 0;
  // Taken before the type is read, because the payload's start is worked out from it at the end.
  const int64_t start = s->Offset();
  auto fail = [] {
    ShowError("Error Reading ZR_Texture Data");
    return 0;
  };
  // The chain reads in stream order and stops at the first failure. The version decides which
  // words exist: size from 2, colorMapEnable from 3, mapChannel from 4; a skipped one keeps its
  // default. Offset() - 4 points a message at the word just read.
  bool ok = (!nesting.TooDeep() || s->FailRead(s->Offset(), "ZR_Texture: maps nested too deeply")) && in.Value(type) &&
            (type == ZRID_TEXTURE || s->FailRead(s->Offset() - 4, "ZR_Texture: not a texture record")) &&
            in.Value(version) &&
            ((version >= 1 && version <= 4) || s->FailRead(s->Offset() - 4, "ZR_Texture: unknown record version")) &&
            (version <= 1 || in.Value(size)) && in.String(nameLength, name, "name") &&
            in.String(classNameLength, className, "class name") && in.String(bitmapLength, bitmap, "bitmap") &&
            in.Value(amount) && in.Value(slot) && in.Value(mapType) && in.Value(uOffset) && in.Value(vOffset) &&
            in.Value(uTiling) && in.Value(vTiling) && in.Value(angle) && in.Value(blur) && in.Value(blurOffset) &&
            in.Value(noiseAmount) && in.Value(noiseSize) && in.Value(noiseLevel) && in.Value(noisePhase) &&
            in.Value(invert) && (version <= 2 || in.Value(colorMapEnable)) && in.Value(filter) &&
            (version < 4 || in.Value(mapChannel)) && in.Value(count);
  if (!ok) return fail();
  // Only zero or nonzero matters here; the list carries its own count, which governs the loop.
  if (count != 0) {
    ReadScope scope(s, "sub-maps");
    textures.Read(s);  // the list reports its own failures
  }
  // The sub-maps' failures are theirs; a size word that does not match is the texture's.
  if (!s->ReadFailed() && !CheckPayloadSize(s, start + (version > 1 ? 12 : 8), size, "ZR_Texture")) return fail();
  return 1;
}

int ZR_TextureList::Write(ZR_Stream* s) {
  return WriteMembers(s, type, "*TEXTURE_COUNT", "Error Writing ZR_TextureList Data");
}

// Reads the header, then the members one by one. With 120 bytes left, a count of 11 is refused
// before any member is allocated, as 120 / 12 allows 10. In text mode nothing is read and the
// result is 1.
int ZR_TextureList::Read(ZR_Stream* s) {
  if (!s) return 0;
  if (s->mode == Text) return 1;
  ZR_FieldReader in(s);
  int32_t listType = 0, listVersion = 0, listSize = 0, n = 0;
  const int64_t start = s->Offset();
  // Every member takes at least its 12-byte header, which bounds a damaged count.
  const bool ok =
      in.Value(listType) &&
      (listType == ZRID_TEXTURE_LIST || s->FailRead(s->Offset() - 4, "ZR_TextureList: not a texture list")) &&
      in.Value(listVersion) && (listVersion <= 1 || in.Value(listSize)) && in.Value(n) &&
      ((n >= 0 && n <= s->Remaining() / 12) ||
       s->FailRead(s->Offset() - 4, "texture count " + std::to_string(n) + " does not fit in the file"));
  if (!ok) {
    ShowError("Error Reading ZR_TextureList Data");
    return 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto* texture = new (std::nothrow) ZR_Texture;
    ReadScope scope(s, "map " + std::to_string(i));
    if (texture && texture->Read(s)) {
      // Append hands the record to the list. One that was not read is deleted below, as nothing
      // else holds it.
      Append(texture);
    } else {
      delete texture;
      DebugOutput("ERROR Reading Texture\n");
      if (s->ReadFailed()) break;  // every later read fails too: the rest cannot be read
    }
  }
  // Dropped entries leave the list readable; a size word that does not match does not.
  return s->ReadFailed() || CheckPayloadSize(s, start + (listVersion > 1 ? 12 : 8), listSize, "ZR_TextureList");
}
