// Materials and texture maps of the stand-in host. Every material class serves the general
// material getters from the same values; only the standard class is a StdMat.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/mtl.h"

namespace host {

// Sizes the slot array and bounds every slot index below.
constexpr int kMapSlots = 12;  // ambient, diffuse, ... displacement

// A null map is an empty slot. Its amount and enabled flag still have values, so they don't tell
// whether a map is there.
struct MapSlot {
  Texmap* map = nullptr;
  float amount = 1.0f;
  bool enabled = true;
};

// The state behind both StandardMtl and OtherMtl. The initial values are what the getters report
// for whatever is never set.
struct MtlValues {
  std::string name;
  std::string className;
  Class_ID classId;
  Color ambient{0.5f, 0.5f, 0.5f};
  Color diffuse{0.5f, 0.5f, 0.5f};
  Color specular{0.5f, 0.5f, 0.5f};
  float shininess = 0.25f;
  float shininessStrength = 0.05f;
  float transparency = 0.0f;
  float wireSize = 1.0f;
  float opacityFalloff = 0.0f;
  float selfIllum = 0.0f;
  int shading = 3;  // blinn
  bool twoSided = false, wire = false, wireUnits = false, faceMap = false, soften = false, falloffOut = false;
  int transparencyType = 2;  // filter
  MapSlot slots[kMapSlots];
  bool hasMaps = false;  // the file gave maps: other classes then report the slots too
  // Entries may be null: an empty slot keeps its place so that the indices of the others hold.
  std::vector<Mtl*> subMaterials;
};

// The general material interface over MtlValues.
template <class Base>
class MtlImpl : public Base {
 public:
  TSTR GetName() override { return v.name; }
  void GetClassName(TSTR& s) override { s = v.className; }
  Class_ID ClassID() override { return v.classId; }
  // The arguments of these getters are ignored: every sub-material number gets this material's own
  // value, not the sub-material's.
  Color GetAmbient(int, BOOL) override { return v.ambient; }
  Color GetDiffuse(int, BOOL) override { return v.diffuse; }
  Color GetSpecular(int, BOOL) override { return v.specular; }
  float GetShininess(int, BOOL) override { return v.shininess; }
  float GetShinStr(int, BOOL) override { return v.shininessStrength; }
  float GetXParency(int, BOOL) override { return v.transparency; }
  float WireSize(int, BOOL) override { return v.wireSize; }
  int NumSubMtls() override { return int(v.subMaterials.size()); }
  // Null means either an index out of range or an empty slot; NumSubMtls tells them apart.
  Mtl* GetSubMtl(int i) override {
    return i >= 0 && size_t(i) < v.subMaterials.size() ? v.subMaterials[size_t(i)] : nullptr;
  }
  // The count depends on slotsShown, and GetSubTexmap takes its bound from here, so a material
  // that hides its slots answers null for every index.
  int NumSubTexmaps() override { return slotsShown() ? kMapSlots : 0; }
  Texmap* GetSubTexmap(int i) override { return i >= 0 && i < NumSubTexmaps() ? v.slots[i].map : nullptr; }
  // Flags are combined by OR. A negative number also takes in the sub-materials, and passing -1 on
  // reaches all depths: a plain parent with one wire child answers MTLREQ_WIRE.
  ULONG Requirements(int subMtlNum) override {
    ULONG r = (v.twoSided ? MTLREQ_2SIDE : 0) | (v.wire ? MTLREQ_WIRE : 0) | (v.faceMap ? MTLREQ_FACEMAP : 0);
    if (subMtlNum < 0) {
      for (Mtl* m : v.subMaterials)
        if (m) r |= m->Requirements(-1);  // the loader refuses cycles
    }
    return r;
  }
  // Public so that it can be filled in from outside. The getters read it at each call, so a change
  // shows at once.
  MtlValues v;

 protected:
  // Decides whether the map slots are reported at all; a subclass may override it.
  virtual bool slotsShown() { return v.hasMaps; }
};

// Adds the standard material's own getters to the general ones, all reading the same v.
class SDKAPI StandardMtl : public MtlImpl<StdMat> {
 public:
  StandardMtl() { v.classId = Class_ID(DMTL_CLASS_ID, 0), v.className = "Standard"; }
  // A constant, so writing another v.classId does not change what this class reports.
  Class_ID ClassID() override { return Class_ID(DMTL_CLASS_ID, 0); }
  using MtlImpl<StdMat>::GetAmbient;
  using MtlImpl<StdMat>::GetDiffuse;
  using MtlImpl<StdMat>::GetSpecular;
  using MtlImpl<StdMat>::GetShininess;
  using MtlImpl<StdMat>::GetShinStr;
  // Declaring these one-argument forms would hide the inherited two-argument forms of the same
  // names; the using lines above keep both callable. The time is ignored, as no value here is
  // animated.
  Color GetAmbient(TimeValue) override { return v.ambient; }
  Color GetDiffuse(TimeValue) override { return v.diffuse; }
  Color GetSpecular(TimeValue) override { return v.specular; }
  float GetShininess(TimeValue) override { return v.shininess; }
  float GetShinStr(TimeValue) override { return v.shininessStrength; }
  float GetOpacFalloff(TimeValue) override { return v.opacityFalloff; }
  float GetSelfIllum(TimeValue) override { return v.selfIllum; }
  int GetShading() override { return v.shading; }
  BOOL GetTwoSided() override { return v.twoSided; }
  BOOL GetWire() override { return v.wire; }
  BOOL GetWireUnits() override { return v.wireUnits; }
  BOOL GetFaceMap() override { return v.faceMap; }
  BOOL GetSoften() override { return v.soften; }
  BOOL GetFalloffOut() override { return v.falloffOut; }
  int GetTransparencyType() override { return v.transparencyType; }
  // Says nothing about whether the slot holds a map: an empty slot is enabled by default. An index
  // out of range gives false here and an amount of 0 below.
  BOOL MapEnabled(int i) override { return i >= 0 && i < kMapSlots && v.slots[i].enabled; }
  float GetTexmapAmt(int i, TimeValue) override { return i >= 0 && i < kMapSlots ? v.slots[i].amount : 0.0f; }

 protected:
  // All kMapSlots slots are reported even when every one is empty, without regard to hasMaps.
  bool slotsShown() override { return true; }
};

// A multi/sub-object material or a material of any other class.
class SDKAPI OtherMtl : public MtlImpl<Mtl> {};

// Fixed mapping values, the same at every time asked for.
class SDKAPI HostUVGen : public StdUVGen {
 public:
  int GetCoordMapping(int) override { return mapping; }
  float GetUOffs(TimeValue) override { return uOffset; }
  float GetVOffs(TimeValue) override { return vOffset; }
  float GetUScl(TimeValue) override { return uTiling; }
  float GetVScl(TimeValue) override { return vTiling; }
  float GetAng(TimeValue) override { return angle; }
  float GetBlur(TimeValue) override { return blur; }
  float GetBlurOffs(TimeValue) override { return blurOffset; }
  float GetNoiseAmt(TimeValue) override { return noiseAmount; }
  float GetNoiseSize(TimeValue) override { return noiseSize; }
  int GetNoiseLev(TimeValue) override { return noiseLevels; }
  float GetNoisePhs(TimeValue) override { return noisePhase; }
  int GetMapChannel() override { return mapChannel; }
  int mapping = 0;
  // The defaults leave texture coordinates as they are: no offset, tiling of 1, no rotation.
  float uOffset = 0, vOffset = 0, uTiling = 1, vTiling = 1, angle = 0, blur = 1, blurOffset = 0;
  float noiseAmount = 1, noiseSize = 1, noisePhase = 0;
  int noiseLevels = 1;
  int mapChannel = 1;
};

class SDKAPI HostTexout : public TextureOutput {
 public:
  BOOL GetInvert() override { return invert; }
  // Only bits that are in mask can come back, so the result is TEXOUT_COLOR_MAP when colorMap is
  // set and asked for, and otherwise 0.
  int GetFlag(int mask) override { return (colorMap ? TEXOUT_COLOR_MAP : 0) & mask; }
  bool invert = false;
  bool colorMap = false;
};

// What every map has: name, class name, sub-maps.
template <class Base>
class MapImpl : public Base {
 public:
  TSTR GetName() override { return name; }
  void GetClassName(TSTR& s) override { s = className; }
  int NumSubTexmaps() override { return int(subMaps.size()); }
  // As with sub-materials, null is an index out of range or an empty entry.
  Texmap* GetSubTexmap(int i) override { return i >= 0 && size_t(i) < subMaps.size() ? subMaps[size_t(i)] : nullptr; }
  std::string name;
  std::string className;
  std::vector<Texmap*> subMaps;
};

class SDKAPI HostBitmap : public MapImpl<BitmapTex> {
 public:
  HostBitmap() { className = "Bitmap"; }
  // Points into file, so the pointer is good only until file changes or the map is destroyed.
  const char* GetMapName() override { return file.c_str(); }
  // Gives null once uvGen has been reset. Otherwise the generator is part of this map and must not
  // be deleted by the caller.
  StdUVGen* GetUVGen() override { return uvGen ? &*uvGen : nullptr; }
  TextureOutput* GetTexout() override { return &texout; }
  int GetFilterType() override { return filter; }
  std::string file;
  // in_place makes a new bitmap start with a default generator rather than none.
  std::optional<HostUVGen> uvGen{std::in_place};
  HostTexout texout;
  int filter = 0;  // pyramidal
};

// One C++ class for maps of different classes: classId and className are data that tell them
// apart.
class SDKAPI OtherMap : public MapImpl<Texmap> {
 public:
  Class_ID ClassID() override { return classId; }
  Class_ID classId;
};

}  // namespace host
