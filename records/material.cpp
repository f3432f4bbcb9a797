// Placeholder: the material records land with their issue.
#include "records/material.h"
int ZR_MaterialList::Write(ZR_Stream*) { return 0; }
int ZR_MaterialList::Read(ZR_Stream*) { return 0; }
int ZR_MaterialList::Add(Mtl* m) { return m ? 1 : 0; }
int ZR_MaterialList::IndexOf(Mtl*) const { return -1; }
void ZR_MaterialList::Clear() { mtlTable.clear(); ZR_ObjectList::Clear(); }
ZR_Material::ZR_Material() { type = ZRID_MATERIAL; }
ZR_Material::ZR_Material(Mtl*) : ZR_Material() {}
int ZR_Material::Write(ZR_Stream*) { return 0; }
int ZR_Material::Read(ZR_Stream*) { return 0; }
int ZR_Material::Size() { return 0; }
