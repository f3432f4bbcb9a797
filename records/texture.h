// Texture map records (type 15) and their list (type 14).
#pragma once

#include <optional>
#include <string>

#include "format/object.h"
#include "sdk/mtl.h"

class ZR_Texture;

class ZR_TextureList : public ZR_ObjectList {
 public:
  ZR_TextureList() : ZR_ObjectList(ZRID_TEXTURE_LIST) {}
  int Write(ZR_Stream* stream);
  int Read(ZR_Stream* stream);
};

class ZR_Texture : public ZR_Object {
 public:
  ZR_Texture();  // for Read
  // From a host map (may be absent), the class of its owner (material or parent map), its
  // slot index in the owner and its amount there.
  ZR_Texture(Texmap* map, Class_ID ownerClass, int slotIndex, float amount);

  int Write(ZR_Stream* stream) override;
  int Read(ZR_Stream* stream) override;
  int Size() override;

  int32_t classNameLength = 0;
  std::optional<std::string> className;
  int32_t bitmapLength = 0;
  std::optional<std::string> bitmap;
  float amount = 0.0f;
  int32_t slot = 0;
  int32_t mapType = 0;
  float uOffset = 0, vOffset = 0, uTiling = 0, vTiling = 0, angle = 0, blur = 0, blurOffset = 0;
  float noiseAmount = 0, noiseSize = 0;
  int32_t noiseLevel = 0;
  float noisePhase = 0;
  int32_t invert = 0;
  int32_t colorMapEnable = 0;
  int32_t filter = 0;
  int32_t mapChannel = 1;
  ZR_TextureList textures;
};
