// Sample records shared by the material and texture tests, with their bytes written by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "records/common.h"
#include "records/material.h"
#include "records/texture.h"
#include "tests/support/test_support.h"

// A bitmap in a diffuse slot: name and class of 6 characters, bitmap wood.tga; payload 111 bytes.
inline ZR_Texture* WoodTexture() {
  auto* t = new ZR_Texture;
  t->SetName("Wood01");
  CopyText(t->className, t->classNameLength, "Bitmap");
  CopyText(t->bitmap, t->bitmapLength, "wood.tga");
  t->amount = 1.0f;
  t->slot = 1;
  t->uOffset = 0.5f;
  t->uTiling = 2.0f;
  t->vTiling = 1.0f;
  t->blur = 1.0f;
  t->noiseAmount = 1.0f;
  t->noiseSize = 1.0f;
  t->noiseLevel = 1;
  t->invert = 1;
  t->filter = 1;
  t->mapChannel = 2;
  return t;
}

// A two-sided standard material with wire units, Blinn shading and one diffuse bitmap.
inline ZR_Material* WoodMaterial() {
  auto* m = new ZR_Material;
  m->SetName("Wood");
  CopyText(m->className, m->classNameLength, "Standard");
  m->ambient = 0x0080FF;
  m->diffuse = 0xFF4080;
  m->specular = 0xFFFFFF;
  m->shine = 0.25f;
  m->shineStrength = 0.05f;
  m->wireSize = 1.0f;
  m->shading = ZRID_BLINN;
  m->flags = kMtlTwoSided | kMtlWireUnits;
  m->xpType = 1;
  m->refNo = 42;  // replaced by the position when the list is written
  m->textures.Append(WoodTexture());
  return m;
}

// WoodTexture's payload, in the order of the binary form.
inline std::string WoodPayload(int32_t slot = 1) {
  return Str("Wood01") + Str("Bitmap") + Str("wood.tga") + F32(1.0f) + I32(slot) + I32(0) +  // texts .. map type
         F32(0.5f) + F32(0) + F32(2.0f) + F32(1.0f) + F32(0) + F32(1.0f) + F32(0) +
         F32(1.0f) +                          // offsets .. noise amount
         F32(1.0f) + I32(1) + F32(0) +        // noise size, level, phase
         I32(1) + I32(0) + I32(1) + I32(2) +  // invert, colour map, filter, map channel
         I32(0);                              // no sub-maps
}

// A binary stream reading the given bytes (from a file in dir).
inline std::unique_ptr<ZR_Stream> OpenBytes(TempDir& dir, const std::string& bytes) {
  WriteFile(dir.file("in.zrf"), bytes);
  auto in = std::make_unique<ZR_Stream>();
  if (!in->OpenRead(dir.file("in.zrf").c_str())) ADD_FAILURE() << "cannot read " << dir.file("in.zrf");
  return in;
}
