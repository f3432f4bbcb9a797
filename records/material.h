// Material records (type 8) and the material list (type 7).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "format/object.h"
#include "records/texture.h"
#include "sdk/mtl.h"

class ZR_MaterialList : public ZR_ObjectList {
 public:
  ZR_MaterialList() : ZR_ObjectList(ZRID_MATERIAL_LIST) {}

  int Write(ZR_Stream* stream);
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
  explicit ZR_Material(Mtl* material);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;
  int Size() override;

  int32_t classNameLength = 0;
  std::optional<std::string> className;
  int32_t flags = 0;
  uint32_t ambient = 0, diffuse = 0, specular = 0;
  float shine = 0, shineStrength = 0, transparency = 0, wireSize = 0;
  int32_t shading = 0;
  float xpFalloff = 0;
  float selfIllum = 0;
  int32_t xpType = 0;
  int32_t refNo = 0;
  ZR_TextureList textures;
  ZR_MaterialList subMaterials;
};

// Material flag bits.
constexpr int32_t kMtlTwoSided = 0x01;
constexpr int32_t kMtlWire = 0x02;
constexpr int32_t kMtlWireUnits = 0x04;
constexpr int32_t kMtlFaceMap = 0x08;
constexpr int32_t kMtlSoften = 0x10;
constexpr int32_t kMtlFalloffOut = 0x20;
