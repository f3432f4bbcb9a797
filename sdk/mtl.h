// Materials and texture maps.
#pragma once

#include "sdk/geom.h"
#include "sdk/maxconst.h"
#include "sdk/object.h"

class Texmap;

class SDKAPI MtlBase : public Animatable {
 public:
  virtual TSTR GetName() = 0;
};

// Any material. Colours and values are those of sub-material mtlNum, front or back face.
class SDKAPI Mtl : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  virtual Color GetAmbient(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual Color GetDiffuse(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual Color GetSpecular(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual float GetShininess(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual float GetShinStr(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual float GetXParency(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual float WireSize(int mtlNum = 0, BOOL backFace = FALSE) = 0;
  virtual int NumSubMtls() = 0;
  virtual Mtl* GetSubMtl(int i) = 0;
  virtual int NumSubTexmaps() = 0;
  virtual Texmap* GetSubTexmap(int i) = 0;
  // MTLREQ_ bits the material needs of a mesh (subMtlNum -1: all sub-materials).
  virtual ULONG Requirements(int subMtlNum) = 0;
};

// The host's standard material, class (DMTL_CLASS_ID, 0). Its getters by time hide the
// general ones of Mtl.
class SDKAPI StdMat : public Mtl {
 public:
  Class_ID ClassID() override { return Class_ID(DMTL_CLASS_ID, 0); }
  virtual Color GetAmbient(TimeValue t) = 0;
  virtual Color GetDiffuse(TimeValue t) = 0;
  virtual Color GetSpecular(TimeValue t) = 0;
  virtual float GetShininess(TimeValue t) = 0;
  virtual float GetShinStr(TimeValue t) = 0;
  virtual float GetOpacFalloff(TimeValue t) = 0;
  virtual float GetSelfIllum(TimeValue t) = 0;
  virtual int GetShading() = 0;  // 0 constant, 1 phong, 2 metal, 3 blinn
  virtual BOOL GetTwoSided() = 0;
  virtual BOOL GetWire() = 0;
  virtual BOOL GetWireUnits() = 0;
  virtual BOOL GetFaceMap() = 0;
  virtual BOOL GetSoften() = 0;
  virtual BOOL GetFalloffOut() = 0;
  virtual int GetTransparencyType() = 0;  // 0 subtractive, 1 additive, 2 filter
  virtual BOOL MapEnabled(int i) = 0;
  virtual float GetTexmapAmt(int i, TimeValue t) = 0;
};

class SDKAPI Texmap : public MtlBase {
 public:
  SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
  virtual int NumSubTexmaps() = 0;
  virtual Texmap* GetSubTexmap(int i) = 0;
};

// Mapping coordinate settings of a bitmap.
class SDKAPI StdUVGen {
 public:
  virtual ~StdUVGen() = default;
  virtual int GetCoordMapping(int) = 0;  // 0 explicit, 1 spherical, 2 cylindrical, 3 shrink-wrap, 4 screen
  virtual float GetUOffs(TimeValue t) = 0;
  virtual float GetVOffs(TimeValue t) = 0;
  virtual float GetUScl(TimeValue t) = 0;
  virtual float GetVScl(TimeValue t) = 0;
  virtual float GetAng(TimeValue t) = 0;
  virtual float GetBlur(TimeValue t) = 0;
  virtual float GetBlurOffs(TimeValue t) = 0;
  virtual float GetNoiseAmt(TimeValue t) = 0;
  virtual float GetNoiseSize(TimeValue t) = 0;
  virtual int GetNoiseLev(TimeValue t) = 0;
  virtual float GetNoisePhs(TimeValue t) = 0;
  virtual int GetMapChannel() = 0;
};

class SDKAPI TextureOutput {
 public:
  virtual ~TextureOutput() = default;
  virtual BOOL GetInvert() = 0;
  virtual int GetFlag(int mask) = 0;  // TEXOUT_ bits
};

// The host's bitmap map, class (BMTEX_CLASS_ID, 0).
class SDKAPI BitmapTex : public Texmap {
 public:
  Class_ID ClassID() override { return Class_ID(BMTEX_CLASS_ID, 0); }
  virtual const char* GetMapName() = 0;  // the bitmap's file name as stored
  virtual StdUVGen* GetUVGen() = 0;      // none when the map has no generator
  virtual TextureOutput* GetTexout() = 0;
  virtual int GetFilterType() = 0;  // 0 pyramidal, 1 summed area, 2 none
};
