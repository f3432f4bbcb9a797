// Texture map records (type 15) and their list (type 14).
#pragma once

#include <optional>
#include <string>

#include "format/object.h"
#include "sdk/mtl.h"

class ZR_Texture;

// The maps held by a material or by a map (its sub-maps), in order; owns its members.
class ZR_TextureList : public ZR_ObjectList {
 public:
  ZR_TextureList() : ZR_ObjectList(ZRID_TEXTURE_LIST) {}
  // Writes nothing and returns 0 when empty.
  int Write(ZR_Stream* stream);
  // Reads the list's own header (type included) and its members.
  int Read(ZR_Stream* stream);
};

// Slot values of a texture: the standard material's map slots 0..11, then the owners that have
// no slots.
constexpr int32_t kSlotOwnerNone = 12;  // owner with class (0, 0)
constexpr int32_t kSlotGeneric = 13;    // sub-maps, maps of other owners

class ZR_Texture : public ZR_Object {
 public:
  ZR_Texture();  // for Read
  // From a host map (may be absent), the class of its owner (material or parent map), its
  // slot index in the owner and its amount there.
  ZR_Texture(Texmap* map, Class_ID ownerClass, int slotIndex, float amount);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;  // reads its own type too
  int Size() override;

  int32_t classNameLength = 0;
  std::optional<std::string> className;
  int32_t bitmapLength = 0;
  std::optional<std::string> bitmap;  // the bitmap's file name without its folders
  float amount = 0.0f;
  int32_t slot = 0;
  int32_t mapType = 0;  // 0 explicit, 1 spherical, 2 cylindrical, 3 shrink-wrap, 4 screen
  float uOffset = 0, vOffset = 0, uTiling = 0, vTiling = 0, angle = 0, blur = 0, blurOffset = 0;
  float noiseAmount = 0, noiseSize = 0;
  int32_t noiseLevel = 0;
  float noisePhase = 0;
  int32_t invert = 0;
  int32_t colorMapEnable = 0;
  int32_t filter = 0;  // 0 pyramidal, 1 summed area, other none
  int32_t mapChannel = 1;
  ZR_TextureList textures;  // sub-maps, in sub-map order
};
