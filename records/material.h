// Material records (type 8) and the material list (type 7).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "format/object.h"
#include "records/texture.h"
#include "sdk/mtl.h"

// The distinct materials of an export in order of first use (top level, with the table of host
// materials), or the sub-materials of one material (no table).
class ZR_MaterialList : public ZR_ObjectList {
 public:
  ZR_MaterialList() : ZR_ObjectList(ZRID_MATERIAL_LIST) {}

  // Writes nothing and returns 0 when empty; numbers the members (refNo) as it writes them.
  int Write(ZR_Stream* stream);
  // Reads version, size and members; the list's type has been read by the caller.
  int Read(ZR_Stream* stream);

  // Adds a host material once (a new ZR_Material record and a table entry); 0 for none.
  int Add(Mtl* material);
  // Position of a host material in the table, -1 when absent or none.
  int IndexOf(Mtl* material) const;
  // Empties the table and destroys the records.
  void Clear();

  // The distinct host materials, in order of first use (not owned). Grows as needed.
  std::vector<Mtl*> mtlTable;
};

class ZR_Material : public ZR_Object {
 public:
  ZR_Material();  // for Read
  // From a host material, with its enabled maps and, recursively, its sub-materials.
  explicit ZR_Material(Mtl* material);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // reads its own type too
  int Size() override;

  int32_t classNameLength = 0;
  std::optional<std::string> className;
  int32_t flags = 0;  // kMtl* bits
  uint32_t ambient = 0, diffuse = 0, specular = 0;
  float shine = 0, shineStrength = 0, transparency = 0, wireSize = 0;
  int32_t shading = 0;  // ZRID_CONSTANT..ZRID_OTHER; 0 for other material classes
  float xpFalloff = 0;
  float selfIllum = 0;
  int32_t xpType = 0;  // 1 filter, 2 subtractive, 3 additive, 4 other; 0 for other classes
  int32_t refNo = 0;
  ZR_TextureList textures;       // the maps of the enabled slots, in slot order
  ZR_MaterialList subMaterials;  // the non-empty sub-materials, in order
};

// Material flag bits.
constexpr int32_t kMtlTwoSided = 0x01;
constexpr int32_t kMtlWire = 0x02;
constexpr int32_t kMtlWireUnits = 0x04;
constexpr int32_t kMtlFaceMap = 0x08;
constexpr int32_t kMtlSoften = 0x10;
constexpr int32_t kMtlFalloffOut = 0x20;
