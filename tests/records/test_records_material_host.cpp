// Materials and their textures built from host materials: values, enabled slots only,
// sub-materials without gaps, sub-maps in position, the table of distinct materials.
#include <gtest/gtest.h>

#include "records/material.h"
#include "tests/support/test_support.h"

namespace {

// Looks a host material up by name among those the scene has loaded; the first match wins.
Mtl* MaterialNamed(host::Scene& scene, const std::string& name) {
  for (Mtl* m : scene.materials)
    if (m->GetName() == name) return m;
  // ADD_FAILURE marks the test as failed but does not leave the function, which is why it can be
  // used in one that returns a value. The caller carries on with a null pointer.
  ADD_FAILURE() << "no material " << name;
  return nullptr;
}

// Same lookup for maps, which the scene keeps in a list of their own.
Texmap* MapNamed(host::Scene& scene, const std::string& name) {
  for (Texmap* m : scene.maps)
    if (m->GetName() == name) return m;
  ADD_FAILURE() << "no map " << name;
  return nullptr;
}

// Walks the links to position i, counting from 0, and gives null when the list is shorter. The
// callers assert the number of links first, because they use the result without a check.
ZR_Texture* Texture(ZR_TextureList& list, int i) {
  ZR_Object* r = list.head;
  while (r && i-- > 0) r = r->next;
  return static_cast<ZR_Texture*>(r);
}

// The same walk for material lists, main or nested. The cast relies on such a list holding nothing
// but material records.
ZR_Material* Member(ZR_MaterialList& list, int i) {
  ZR_Object* r = list.head;
  while (r && i-- > 0) r = r->next;
  return static_cast<ZR_Material*>(r);
}

// Standard materials, a multi-material with an empty slot, a material of another class; bitmaps
// with and without a generator, a procedural map and a mask with two sub-maps, one empty.
const char* kScene = R"({"version": 1,
  "maps": [
    {"name": "WoodMap", "file": "C:\\maps\\wood.tga", "invert": true, "filter": "summedArea",
     "uvGen": {"mapping": "cylindrical", "uOffset": 0.5, "vOffset": -0.25, "uTiling": 2, "vTiling": 3,
               "angle": 45, "blur": 1.5, "blurOffset": 0.1, "noiseAmount": 2, "noiseSize": 4,
               "noiseLevels": 3, "noisePhase": 0.5, "mapChannel": 2}},
    {"name": "Stone", "file": "/art/stone.png", "colorMap": true, "filter": "none", "uvGen": null},
    {"name": "Noise", "class": "other", "classId": [4660, 0], "className": "Noise"},
    {"name": "Mask", "class": "other", "classId": [1536, 0], "className": "Mask", "subMaps": ["Stone", null]},
    {"name": "Unused", "file": "unused.tga"}
  ],
  "materials": [
    {"name": "Wood", "diffuse": [1.0, 0.5, 0.0], "ambient": [0.5, 0.25, 1.0], "specular": [1, 1, 1],
     "shininess": 0.5, "shininessStrength": 0.75, "transparency": 0.25, "wireSize": 2,
     "opacityFalloff": 0.125, "selfIllum": 0.375, "shading": "metal", "transparencyType": "additive",
     "twoSided": true, "wireUnits": true, "falloffOut": true,
     "maps": {"bump": {"map": "Mask", "amount": 0.3}, "diffuse": {"map": "WoodMap"},
              "opacity": {"map": "Unused", "enabled": false}, "specular": {"map": "Noise", "amount": 0.5}}},
    {"name": "Red", "shading": "constant", "transparencyType": "subtractive", "wire": true, "faceMap": true, "soften": true},
    {"name": "Blue", "shading": 7, "transparencyType": 9},
    {"name": "Multi", "class": "multi", "subMaterials": ["Red", null, "Blue"]},
    {"name": "Toon", "class": "other", "classId": [305419896, 1], "className": "Toon Shader",
     "diffuse": [0, 1, 0], "shininess": 0.5, "twoSided": true, "selfIllum": 1, "shading": "phong",
     "maps": {"diffuse": {"map": "WoodMap"}}, "subMaterials": ["Red"]}
  ]})";

TEST(MaterialFromHost, StandardMaterialValues) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  ZR_Material m(MaterialNamed(*scene, "Wood"));
  EXPECT_EQ(m.type, ZRID_MATERIAL);
  EXPECT_EQ(m.name, std::optional<std::string>("Wood"));
  // Lengths include the terminating zero, so "Wood" counts 5 and "Standard" 9.
  EXPECT_EQ(m.nameLength, 5);
  EXPECT_EQ(m.className, std::optional<std::string>("Standard"));
  EXPECT_EQ(m.classNameLength, 9);
  // Red sits in the lowest byte and blue in the third. The diffuse colour 1.0, 0.5, 0.0 gives FF,
  // 80, 00 and therefore 0x0080FF, and the ambient colour 0.5, 0.25, 1.0 gives 80, 40, FF and
  // therefore 0xFF4080.
  EXPECT_EQ(m.diffuse, 0x0080FFu);
  EXPECT_EQ(m.ambient, 0xFF4080u);
  EXPECT_EQ(m.specular, 0xFFFFFFu);
  EXPECT_EQ(m.shine, 0.5f);
  EXPECT_EQ(m.shineStrength, 0.75f);
  EXPECT_EQ(m.transparency, 0.25f);
  EXPECT_EQ(m.wireSize, 2.0f);
  EXPECT_EQ(m.xpFalloff, 0.125f);
  EXPECT_EQ(m.selfIllum, 0.375f);
  EXPECT_EQ(m.shading, ZRID_METAL);
  EXPECT_EQ(m.xpType, 3);
  EXPECT_EQ(m.flags, kMtlTwoSided | kMtlWireUnits | kMtlFalloffOut);
}

TEST(MaterialFromHost, ShadingTransparencyAndFlagMappings) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  // Red and Blue together with the two materials of the second scene cover the transparency types
  // 1 filter, 2 subtractive and 4 for an unknown host value; Wood above has 3, additive.
  ZR_Material red(MaterialNamed(*scene, "Red"));
  EXPECT_EQ(red.shading, ZRID_CONSTANT);
  EXPECT_EQ(red.xpType, 2);
  EXPECT_EQ(red.flags, kMtlWire | kMtlFaceMap | kMtlSoften);
  ZR_Material blue(MaterialNamed(*scene, "Blue"));  // host values outside the known ones
  // An unknown shading on a standard material becomes ZRID_OTHER, whereas a material of another
  // class keeps 0. Both read "Other" in text but differ in the binary form.
  EXPECT_EQ(blue.shading, ZRID_OTHER);
  EXPECT_EQ(blue.xpType, 4);
  EXPECT_EQ(blue.flags, 0);
  // The host's defaults: blinn, filter, grey.
  auto scene2 = SceneFromJson(R"({"version": 1, "materials": [{"name": "P", "shading": "phong"}, {"name": "B"}]})");
  ASSERT_TRUE(scene2);
  EXPECT_EQ(ZR_Material(MaterialNamed(*scene2, "P")).shading, ZRID_PHONG);
  ZR_Material b(MaterialNamed(*scene2, "B"));
  EXPECT_EQ(b.shading, ZRID_BLINN);
  EXPECT_EQ(b.xpType, 1);
  EXPECT_EQ(b.diffuse, 0x808080u);  // 0.5 gives 128
}

TEST(MaterialFromHost, OnlyEnabledSlotsInSlotOrder) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  ZR_Material m(MaterialNamed(*scene, "Wood"));
  // diffuse (1), specular (2), bump (8); the disabled opacity slot is left out.
  ASSERT_EQ(m.textures.CountLinks(), 3);
  // The scene lists the bump map first, yet the records follow the slot numbers, so the diffuse
  // map leads.
  ZR_Texture* wood = Texture(m.textures, 0);
  EXPECT_EQ(wood->name, std::optional<std::string>("WoodMap"));
  EXPECT_EQ(wood->className, std::optional<std::string>("Bitmap"));
  // Only the file name is kept from the host's path. Backslashes are handled here, and forward
  // slashes in "/art/stone.png" further down.
  EXPECT_EQ(wood->bitmap, std::optional<std::string>("wood.tga"));
  EXPECT_EQ(wood->bitmapLength, 9);
  EXPECT_EQ(wood->slot, 1);
  EXPECT_EQ(wood->amount, 1.0f);
  EXPECT_EQ(wood->mapType, 2);
  EXPECT_EQ(wood->uOffset, 0.5f);
  EXPECT_EQ(wood->vOffset, -0.25f);
  EXPECT_EQ(wood->uTiling, 2.0f);
  EXPECT_EQ(wood->vTiling, 3.0f);
  EXPECT_EQ(wood->angle, DegToRad(45.0f));  // as the generator reports it, in radians
  EXPECT_EQ(wood->blur, 1.5f);
  EXPECT_EQ(wood->blurOffset, 0.1f);
  EXPECT_EQ(wood->noiseAmount, 2.0f);
  EXPECT_EQ(wood->noiseSize, 4.0f);
  EXPECT_EQ(wood->noiseLevel, 3);
  EXPECT_EQ(wood->noisePhase, 0.5f);
  EXPECT_EQ(wood->mapChannel, 2);
  EXPECT_EQ(wood->invert, 1);
  EXPECT_EQ(wood->colorMapEnable, 0);
  EXPECT_EQ(wood->filter, 1);
  EXPECT_EQ(wood->textures.head, nullptr);
  // The total is 112. The fixed 88 bytes match the hand-written sample, where "Wood01", "Bitmap"
  // and "wood.tga" give 7 + 7 + 9 + 88 = 111.
  EXPECT_EQ(wood->Size(), 8 + 7 + 9 + 88);  // "WoodMap", "Bitmap", "wood.tga"

  ZR_Texture* noise = Texture(m.textures, 1);  // a procedural map keeps the empty values
  EXPECT_EQ(noise->slot, 2);
  EXPECT_EQ(noise->amount, 0.5f);
  EXPECT_EQ(noise->className, std::optional<std::string>("Noise"));
  EXPECT_EQ(noise->bitmap, std::optional<std::string>(""));
  EXPECT_EQ(noise->mapType, 0);
  // Empty values are not the same as neutral ones: without a generator the tiling is 0 rather than
  // 1, while the map channel is still 1.
  EXPECT_EQ(noise->uTiling, 0.0f);
  EXPECT_EQ(noise->filter, 0);
  EXPECT_EQ(noise->mapChannel, 1);

  ZR_Texture* mask = Texture(m.textures, 2);
  EXPECT_EQ(mask->slot, 8);
  EXPECT_FLOAT_EQ(mask->amount, 0.3f);
  // Sub-maps keep their positions: the bitmap, then a record for the empty slot.
  ASSERT_EQ(mask->textures.CountLinks(), 2);
  ZR_Texture* stone = Texture(mask->textures, 0);
  EXPECT_EQ(stone->bitmap, std::optional<std::string>("stone.png"));
  EXPECT_EQ(stone->slot, kSlotGeneric);
  EXPECT_EQ(stone->amount, 1.0f);
  // The field holds the host's flag value itself when the colour map is on, not a plain 1 as
  // invert does.
  EXPECT_EQ(stone->colorMapEnable, TEXOUT_COLOR_MAP);
  EXPECT_EQ(stone->filter, 2);
  EXPECT_EQ(stone->uTiling, 0.0f);  // no generator: the empty values
  EXPECT_EQ(stone->mapChannel, 1);
  // A missing sub-map still gets a record, because position is what ties a sub-map to its place in
  // the parent map. Its slot 0 is the number of the ambient slot, so in text it reads
  // *MAP_AMBIENT, as the exported scene shows.
  ZR_Texture* empty = Texture(mask->textures, 1);
  EXPECT_EQ(empty->name, std::optional<std::string>(""));
  EXPECT_EQ(empty->slot, 0);
  EXPECT_EQ(empty->amount, 1.0f);
  EXPECT_EQ(empty->mapChannel, 1);
}

TEST(TextureFromHost, SlotFollowsTheOwner) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  Texmap* map = MapNamed(*scene, "WoodMap");
  // The owner's class decides how the index is read. For a standard material it is the slot itself
  // from 0 to 11, and 12 or -1 falls back to 0. For other owners the index does not matter: index
  // 3 and index 1 both give 13.
  struct Case {
    Class_ID owner;
    int index;
    int32_t slot;
  };
  const Case cases[] = {
      {Class_ID(DMTL_CLASS_ID, 0), 0, 0},
      {Class_ID(DMTL_CLASS_ID, 0), 11, 11},
      {Class_ID(DMTL_CLASS_ID, 0), 12, 0},
      {Class_ID(DMTL_CLASS_ID, 0), -1, 0},
      {Class_ID(0, 0), 3, 12},
      {Class_ID(0, 7), 3, 13},
      {Class_ID(BMTEX_CLASS_ID, 0), 1, 13},
      {Class_ID(MULTI_CLASS_ID, 0), 1, 13},
  };
  for (const Case& k : cases) {
    // Both parts of the class id count: owner 0,0 gives slot 12, but 0,7 gives 13. The amount is
    // taken over as passed, whatever the slot turns out to be.
    ZR_Texture t(map, k.owner, k.index, 0.5f);
    EXPECT_EQ(t.slot, k.slot) << k.owner.PartA() << "," << k.owner.PartB() << " slot " << k.index;
    EXPECT_EQ(t.amount, 0.5f);
  }
}

TEST(MaterialFromHost, SubMaterialsWithoutGaps) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  ZR_MaterialList list;
  ASSERT_EQ(list.Add(MaterialNamed(*scene, "Multi")), 1);
  ZR_Material* multi = Member(list, 0);
  EXPECT_EQ(multi->className, std::optional<std::string>("Multi/Sub-Object"));
  EXPECT_EQ(multi->shading, 0);
  // The host has three slots with the middle one empty, and the empty one leaves no record. This
  // differs from sub-maps, where a gap is kept.
  ASSERT_EQ(multi->subMaterials.CountLinks(), 2);
  EXPECT_EQ(Member(multi->subMaterials, 0)->name, std::optional<std::string>("Red"));
  EXPECT_EQ(Member(multi->subMaterials, 1)->name, std::optional<std::string>("Blue"));
  // The nested list is filled with records but leaves its table of host materials empty. That
  // table serves the main list, where Add and IndexOf need it to recognise shared materials.
  EXPECT_TRUE(multi->subMaterials.mtlTable.empty());
  // Written, the two are numbered 0 and 1, the second standing for the host's third slot.
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { list.Write(&s); });
  EXPECT_NE(text.find(CRLF("\t\t\t*MATERIAL_COUNT\t2\n\t\t\t*MATERIAL\n\t\t\t{\n"
                           "\t\t\t\t*MATERIAL_REF_NO\t0\n\t\t\t\t*MATERIAL_NAME\tRed\n")),
            std::string::npos);
  EXPECT_NE(text.find(CRLF("\t\t\t\t*MATERIAL_REF_NO\t1\n\t\t\t\t*MATERIAL_NAME\tBlue\n")), std::string::npos);
}

TEST(MaterialFromHost, OtherClassGetsTheReducedValues) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  ZR_MaterialList list;
  list.Add(MaterialNamed(*scene, "Toon"));
  ZR_Material* toon = Member(list, 0);
  EXPECT_EQ(toon->className, std::optional<std::string>("Toon Shader"));
  // The colours and the shine are still taken from a material of another class.
  EXPECT_EQ(toon->diffuse, 0x00FF00u);
  EXPECT_EQ(toon->shine, 0.5f);
  // The scene sets twoSided, phong shading and a self-illumination of 1 for Toon, so these zeros
  // show that the values were left out and not merely absent in the host.
  EXPECT_EQ(toon->flags, 0);
  EXPECT_EQ(toon->shading, 0);
  EXPECT_EQ(toon->xpType, 0);
  EXPECT_EQ(toon->xpFalloff, 0.0f);
  EXPECT_EQ(toon->selfIllum, 0.0f);
  EXPECT_EQ(toon->textures.head, nullptr);        // its maps are not exported
  ASSERT_EQ(toon->subMaterials.CountLinks(), 1);  // its sub-materials are
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { toon->Write(&s); });
  // The nested material list follows the transparency type directly, which leaves no room for a
  // texture list although Toon has a diffuse map.
  EXPECT_NE(text.find(CRLF("\t*MATERIAL_SHADING\tOther\n\t*MATERIAL_XP_FALLOFF\t0.000000\n"
                           "\t*MATERIAL_SELFILLUM\t0.000000\n\t*MATERIAL_FALLOFF\tIn\n\t*MATERIAL_XP_TYPE\tOther\n"
                           "\t*MATERIAL_LIST\n")),
            std::string::npos);
  EXPECT_EQ(text.find("*TEXTURE_LIST"), std::string::npos);
}

TEST(MaterialFromHost, MaterialWithoutMapsOrSubMaterials) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  ZR_Material red(MaterialNamed(*scene, "Red"));
  // "Red" and "Standard" with the fixed part make 81 bytes, and 93 with the header.
  EXPECT_EQ(red.Size(), 4 + 9 + 68);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { red.Write(&s); });
  EXPECT_EQ(text.find("*TEXTURE_LIST"), std::string::npos);
  EXPECT_EQ(text.find("*MATERIAL_LIST"), std::string::npos);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { red.Write(&s); });
  ASSERT_EQ(bytes.size(), size_t(12 + 81));
  EXPECT_EQ(bytes.substr(bytes.size() - 8), I32(0) + I32(0));  // the two counts, nothing after
}

TEST(MaterialList, DistinctMaterialsInOrderOfFirstUse) {
  auto scene = SceneFromJson(kScene);
  ASSERT_TRUE(scene);
  Mtl* red = MaterialNamed(*scene, "Red");
  Mtl* wood = MaterialNamed(*scene, "Wood");
  ZR_MaterialList list;
  EXPECT_EQ(list.Add(red), 1);
  EXPECT_EQ(list.Add(wood), 1);
  // A result of 1 means that the material is in the list, not that it was added just now; the link
  // count below stays at 2.
  EXPECT_EQ(list.Add(red), 1);  // shared: not added again
  EXPECT_EQ(list.Add(nullptr), 0);
  EXPECT_EQ(list.CountLinks(), 2);
  // The index in the table equals the member's position in the list. Meshes refer to materials by
  // this number, so the two must not drift apart.
  EXPECT_EQ(list.IndexOf(red), 0);
  EXPECT_EQ(list.IndexOf(wood), 1);
  EXPECT_EQ(list.IndexOf(MaterialNamed(*scene, "Blue")), -1);
  EXPECT_EQ(Member(list, 0)->name, std::optional<std::string>("Red"));
  list.Clear();
  // Clear empties the table along with the links. A leftover entry would give red an index with no
  // member behind it.
  EXPECT_EQ(list.IndexOf(red), -1);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0);
}

TEST(MaterialList, MoreThanNinetyNineMaterials) {
  std::string json = R"({"version": 1, "materials": [)";
  const int n = 150;
  // For i = 1 this appends ,{"name": "M1"} so that the scene lists M0 to M149 in order.
  for (int i = 0; i < n; ++i) json += (i ? "," : "") + std::string(R"({"name": "M)") + std::to_string(i) + "\"}";
  json += "]}";
  auto scene = SceneFromJson(json);
  ASSERT_TRUE(scene);
  ZR_MaterialList list;
  for (Mtl* m : scene->materials) ASSERT_EQ(list.Add(m), 1);
  // The second pass goes over materials that are already listed and must add none, beyond the
  // hundredth as well; the count below would otherwise exceed 150.
  for (Mtl* m : scene->materials) ASSERT_EQ(list.Add(m), 1);  // each once
  ASSERT_EQ(list.CountLinks(), n);
  // Checks the whole range, so an entry stored at the wrong position shows up even if the total is
  // right.
  for (int i = 0; i < n; ++i) EXPECT_EQ(list.IndexOf(scene->materials[size_t(i)]), i);
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { list.Write(&s); });
  EXPECT_NE(text.find("\t*MATERIAL_COUNT\t150\r\n"), std::string::npos);
  // The last number is 149 because counting starts at 0, and it stands next to the name M149,
  // which ties the written number to the right host material.
  EXPECT_NE(text.find("\t\t*MATERIAL_REF_NO\t149\r\n\t\t*MATERIAL_NAME\tM149\r\n"), std::string::npos);
}

}  // namespace
