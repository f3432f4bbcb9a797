/*
 * Turns host materials into a tree of records and moves that tree to and from the export stream. A
 * ZR_Material copies its host's values at time 0, its enabled maps and its sub-materials, which
 * form a nested ZR_MaterialList, so building, sizing, writing and reading all recurse through the
 * pair. The top-level list also keeps a table of host pointers in step with its records, which
 * gives each material one position. Binary fields carry no tags, so Write and Read must agree on
 * their order.
 */
#include "records/material.h"

#include <algorithm>
#include <new>

#include "format/io.h"
#include "format/messages.h"
#include "records/common.h"

namespace {
// An unlisted host shading becomes ZRID_OTHER rather than 0, because 0 marks a material that is
// not of the standard class.
int32_t ShadingFor(int hostShading) {
  switch (hostShading) {
    case 0:
      return ZRID_CONSTANT;
    case 1:
      return ZRID_PHONG;
    case 2:
      return ZRID_METAL;
    case 3:
      return ZRID_BLINN;
    default:
      return ZRID_OTHER;
  }
}

// The record numbers the kinds differently from the host: 0, 1, 2 become 2, 3, 1, and the rest
// become 4. That leaves 0 for materials of other classes.
int32_t TransparencyFor(int hostType) {
  switch (hostType) {
    case 0:
      return 2;  // subtractive
    case 1:
      return 3;  // additive
    case 2:
      return 1;  // filter
    default:
      return 4;
  }
}

const char* ShadingName(int32_t shading) {
  // The range test relies on the type numbers from ZRID_CONSTANT to ZRID_BLINN being contiguous. A
  // shading of 0 also prints as "Other".
  return shading >= ZRID_CONSTANT && shading <= ZRID_BLINN ? ZR_TypeName(shading) : "Other";
}

const char* TransparencyName(int32_t xpType) {
  switch (xpType) {
    case 1:
      return "Filter";
    case 2:
      return "Subtractive";
    case 3:
      return "Additive";
    default:
      return "Other";
  }
}

// Counts refNo, the two text lengths, three colours, four floats from shine to wireSize, shading,
// xpFalloff, selfIllum, flags, xpType and the two list counts: 1 + 2 + 3 + 4 + 5 + 2 = 17. A new
// field must be added here as well as in Write and Read.
constexpr int32_t kMaterialFields = 17;  // the payload's four-byte fields
}  // namespace

ZR_Material::ZR_Material() { type = ZRID_MATERIAL; }

ZR_Material::ZR_Material(Mtl* m) : ZR_Material() {
  if (!m) return;
  SetName(m->GetName());
  TSTR cls;
  m->GetClassName(cls);
  CopyText(className, classNameLength, cls);

  const Class_ID mtlClass = m->ClassID();
  // The casts to StdMat below are valid only for this class, so the map loop tests the same flag.
  const bool standard = mtlClass == Class_ID(DMTL_CLASS_ID, 0);
  if (standard) {
    auto* sm = static_cast<StdMat*>(m);
    ambient = PackColor(sm->GetAmbient(TimeValue(0)));
    diffuse = PackColor(sm->GetDiffuse(TimeValue(0)));
    specular = PackColor(sm->GetSpecular(TimeValue(0)));
    shine = sm->GetShininess(TimeValue(0));
    shineStrength = sm->GetShinStr(TimeValue(0));
    transparency = m->GetXParency(0, FALSE);
    wireSize = m->WireSize(0, FALSE);
    shading = ShadingFor(sm->GetShading());
    xpFalloff = sm->GetOpacFalloff(0);
    selfIllum = sm->GetSelfIllum(0);
    if (sm->GetTwoSided()) flags |= kMtlTwoSided;
    if (sm->GetWire()) flags |= kMtlWire;
    if (sm->GetWireUnits()) flags |= kMtlWireUnits;
    if (sm->GetFaceMap()) flags |= kMtlFaceMap;
    if (sm->GetSoften()) flags |= kMtlSoften;
    if (sm->GetFalloffOut()) flags |= kMtlFalloffOut;
    xpType = TransparencyFor(sm->GetTransparencyType());
  } else {
    // Other classes answer only through the general material interface; flags, shading, xpType,
    // xpFalloff and selfIllum keep their initial 0.
    ambient = PackColor(m->GetAmbient(0, FALSE));
    diffuse = PackColor(m->GetDiffuse(0, FALSE));
    specular = PackColor(m->GetSpecular(0, FALSE));
    shine = m->GetShininess(0, FALSE);
    shineStrength = m->GetShinStr(0, FALSE);
    transparency = m->GetXParency(0, FALSE);
    wireSize = m->WireSize(0, FALSE);
  }

  // Only a standard material's enabled slots are exported.
  const int maps = m->NumSubTexmaps();
  for (int i = 0; i < maps; ++i) {
    Texmap* map = m->GetSubTexmap(i);
    if (!map || !standard) continue;
    auto* sm = static_cast<StdMat*>(m);
    if (!sm->MapEnabled(i)) continue;
    // The slot number i goes into the texture record, since the position in the list no longer
    // tells it once disabled slots are skipped.
    textures.Append(new ZR_Texture(map, mtlClass, i, sm->GetTexmapAmt(i, 0)));
  }

  // Empty sub-material slots leave no gap.
  const int subs = m->NumSubMtls();
  // Slots holding A, nothing and C give members 0 and 1, so C's slot number 2 is not kept. Append
  // is used instead of Add: a material found in two slots gets two records, and the nested list's
  // table stays empty.
  for (int i = 0; i < subs; ++i)
    if (Mtl* sub = m->GetSubMtl(i)) subMaterials.Append(new ZR_Material(sub));
}

// The lengths already include the terminator: stored lengths of 5 and 9 without maps or
// sub-materials give 5 + 9 + 17 * 4 = 82. A list that is present adds its own 12-byte header to
// its payload.
int ZR_Material::Size() {
  size = nameLength + classNameLength + kMaterialFields * 4;
  if (textures.head) size += 12 + textures.Size();
  if (subMaterials.head) size += 12 + subMaterials.Size();
  return size;
}

int ZR_Material::Write(ZR_Stream* s) {
  if (!s) return 0;
  // Must precede the header, which carries the size.
  Size();
  auto fail = [] {
    ShowError("Error Writing ZR_Material Data");
    return 0;
  };
  if (!ZR_Object::Write(s)) return fail();
  if (s->mode == Binary) {
    // Each count tells the reader whether a list follows, so it is written even when 0, while an
    // empty list itself writes nothing.
    const int32_t nTextures = textures.CountLinks();
    const int32_t nSubs = subMaterials.CountLinks();
    bool ok = WriteInt(s, refNo) && WriteString(s, name) && WriteString(s, className) && WriteUInt(s, ambient) &&
              WriteUInt(s, diffuse) && WriteUInt(s, specular) && WriteFloat(s, shine) && WriteFloat(s, shineStrength) &&
              WriteFloat(s, transparency) && WriteFloat(s, wireSize) && WriteInt(s, shading) &&
              WriteFloat(s, xpFalloff) && WriteFloat(s, selfIllum) && WriteInt(s, flags) && WriteInt(s, xpType) &&
              WriteInt(s, nTextures);
    if (!ok) return fail();
    if (nTextures > 0) textures.Write(s);
    if (!WriteInt(s, nSubs)) return fail();
    if (nSubs > 0) subMaterials.Write(s);
    return 1;
  }
  // A clear bit writes no line and counts as success, so the chain below goes on.
  auto flagLine = [&](int32_t bit, const char* key) { return !(flags & bit) || KeyLine(s, key); };
  const bool ok =
      OpenBlock(s) && IntLine(s, "*MATERIAL_REF_NO", refNo) && TextLine(s, "*MATERIAL_NAME", name) &&
      TextLine(s, "*MATERIAL_CLASS", className) && HexLine(s, "*MATERIAL_AMBIENT", ambient) &&
      HexLine(s, "*MATERIAL_DIFFUSE", diffuse) && HexLine(s, "*MATERIAL_SPECULAR", specular) &&
      FloatLine(s, "*MATERIAL_SHINE", shine) && FloatLine(s, "*MATERIAL_SHINESTRENGTH", shineStrength) &&
      FloatLine(s, "*MATERIAL_TRANSPARENCY", transparency) && FloatLine(s, "*MATERIAL_WIRESIZE", wireSize) &&
      TextLine(s, "*MATERIAL_SHADING", ShadingName(shading)) && FloatLine(s, "*MATERIAL_XP_FALLOFF", xpFalloff) &&
      FloatLine(s, "*MATERIAL_SELFILLUM", selfIllum) && flagLine(kMtlTwoSided, "*MATERIAL_TWOSIDED") &&
      flagLine(kMtlWire, "*MATERIAL_WIRE") && flagLine(kMtlWireUnits, "*MATERIAL_WIREUNITS") &&
      flagLine(kMtlFaceMap, "*MATERIAL_FACEMAP") && flagLine(kMtlSoften, "*MATERIAL_SOFTEN") &&
      TextLine(s, "*MATERIAL_FALLOFF", (flags & kMtlFalloffOut) ? "Out" : "In") &&
      TextLine(s, "*MATERIAL_XP_TYPE", TransparencyName(xpType));
  if (!ok) return fail();
  textures.Write(s);      // nothing when empty
  subMaterials.Write(s);  // likewise
  return CloseBlock(s) ? 1 : fail();
}

int ZR_Material::Read(ZR_Stream* s) {
  if (!s || s->mode == Text) return 0;
  ZR_FieldReader in(s);
  // Counts this level for as long as the call runs. Sub-materials come back here through
  // ZR_MaterialList::Read, so the count grows by one per nested level and drops again on every
  // return path.
  ReadNesting nesting;
  int32_t nTextures = 0, nSubs = 0, subType = 0;
  // Taken before the type is read. The payload begins after type and version, plus the size word
  // from version 2 on: with start at 100, that is 108 for version 1 and 112 for version 2.
  const int64_t start = s->Offset();
  // The scope lasts only while the nested list is read; a lambda lets it be opened inside the
  // single condition below.
  auto readSubMaterials = [&] {
    ReadScope scope(s, "sub-materials");
    return subMaterials.Read(s);
  };
  // Evaluation stops at the first failure, so the order here is the order on disk. The depth test
  // comes before any read. Where a word has been read and refused, Offset() - 4 points back at
  // that word. The nested list's type is consumed here because ZR_MaterialList::Read starts at its
  // version.
  const bool ok =
      (!nesting.TooDeep() || s->FailRead(s->Offset(), "ZR_Material: materials nested too deeply")) && in.Value(type) &&
      (type == ZRID_MATERIAL || s->FailRead(s->Offset() - 4, "ZR_Material: not a material record")) &&
      in.Value(version) &&
      ((version >= 1 && version <= 2) || s->FailRead(s->Offset() - 4, "ZR_Material: unknown record version")) &&
      (version <= 1 || in.Value(size)) && in.Value(refNo) && in.String(nameLength, name, "name") &&
      in.String(classNameLength, className, "class name") && in.Value(ambient) && in.Value(diffuse) &&
      in.Value(specular) && in.Value(shine) && in.Value(shineStrength) && in.Value(transparency) &&
      in.Value(wireSize) && in.Value(shading) && in.Value(xpFalloff) && in.Value(selfIllum) && in.Value(flags) &&
      in.Value(xpType) && in.Value(nTextures) && (nTextures == 0 || textures.Read(s)) && in.Value(nSubs) &&
      (nSubs == 0 ||
       (in.Value(subType) &&
        (subType == ZRID_MATERIAL_LIST || s->FailRead(s->Offset() - 4, "ZR_Material: not a material list")) &&
        readSubMaterials())) &&
      CheckPayloadSize(s, start + (version > 1 ? 12 : 8), size, "ZR_Material");
  if (!ok) {
    ShowError("Error Reading ZR_Material Data");
    return 0;
  }
  return 1;
}

int ZR_MaterialList::Add(Mtl* m) {
  if (!m) return 0;
  // Materials are compared by pointer, and one already listed counts as success.
  if (IndexOf(m) >= 0) return 1;
  // A material that cannot be allocated throws to the export, which fails.
  mtlTable.reserve(mtlTable.size() + 1);
  // Room in the table is reserved beforehand, so push_back cannot throw after the record has
  // joined the list. Table and records therefore keep equal positions, which IndexOf relies on.
  Append(new ZR_Material(m));
  mtlTable.push_back(m);
  return 1;
}

// Adding A, B, A leaves two entries, A at 0 and B at 1, the same numbers Write stores as refNo.
// Sub-materials are not in the table and give -1 unless they were also added themselves.
int ZR_MaterialList::IndexOf(Mtl* m) const {
  if (!m) return -1;
  auto it = std::find(mtlTable.begin(), mtlTable.end(), m);
  return it == mtlTable.end() ? -1 : int(it - mtlTable.begin());
}

// Both halves go together; a table left behind would make Add skip materials whose records are
// gone.
void ZR_MaterialList::Clear() {
  mtlTable.clear();
  ZR_ObjectList::Clear();
}

int ZR_MaterialList::Write(ZR_Stream* s) {
  // Each member is numbered with its position as it is written.
  return WriteMembers(s, type, "*MATERIAL_COUNT", "Error Writing ZR_MaterialList Data",
                      [](ZR_Object* member, int32_t position) { static_cast<ZR_Material*>(member)->refNo = position; });
}

int ZR_MaterialList::Read(ZR_Stream* s) {
  if (!s || s->mode == Text) return 0;
  ZR_FieldReader in(s);
  int32_t listVersion = 0, listSize = 0, n = 0;
  // The member count lies at start + 8 when a size word is present and at start + 4 in version 1,
  // and the size check at the end counts from there. With 120 bytes remaining after the count, at
  // most 10 members are accepted.
  const int64_t start = s->Offset();  // the list's type has been read
  // Every member takes at least its 12-byte header, which bounds a damaged count.
  const bool ok = in.Value(listVersion) && (listVersion <= 1 || in.Value(listSize)) && in.Value(n) &&
                  ((n >= 0 && n <= s->Remaining() / 12) ||
                   s->FailRead(s->Offset() - 4, "material count " + std::to_string(n) + " does not fit in the file"));
  if (!ok) {
    DebugOutput("\nError Reading Material List\n");
    return 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    auto* material = new (std::nothrow) ZR_Material;
    if (!material) return 0;
    material->refNo = i;
    ReadScope scope(s, "material " + std::to_string(i));
    // The list takes over a material that was read; a refused one is deleted here, so the list can
    // end up with fewer than n members.
    if (material->Read(s)) {
      Append(material);
    } else {
      delete material;
      DebugOutput("ERROR Reading Material\n");
      if (s->ReadFailed()) break;  // every later read fails too: the rest cannot be read
    }
  }
  // Dropped members leave the list readable; a size word that does not match does not.
  return s->ReadFailed() || CheckPayloadSize(s, start + (listVersion > 1 ? 8 : 4), listSize, "ZR_MaterialList");
}
