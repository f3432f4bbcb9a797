// Damaged model files: one small file of every record kind, built byte by byte, then cut,
// given huge lengths, wrong types and wrong versions; each damage must give its error.
#include <gtest/gtest.h>

#include "records/geoobject.h"
#include "records/light.h"
#include "tests/support/reader_support.h"

namespace {

using namespace reader_test;

// Offsets below are counted by hand from the layout of each record:
//   0 header (19)              60 material list: type, version 64, size 68, count 72
//  19 scene (12 + 29)          76 material "M": version 80, size 84, refNo 88, name length 92 ...
// 163 its texture list: type, version 167, size 171, count 175
// 179 texture "W": version 183, size 187 ... its payload ends at 294; 298 end of the material list
// 298 object list: type, version 302, size 306, count 310
// 314 attachment point "Hook": version 318, size 322, name length 326, node transform 335,
//     user data length 404; 412 light "L": version 416, size 420, payload 424; 548 camera "C":
//     node transform 566 (its version 570); 664 data tag "T"; 752 geometry object "G": its mesh
//     841 (version 845, vertex count 857, face count 861, vertices 877); 985 end of the file
std::string Model() {
  const std::string header = "ZRI" + I32(3) + I32(1) + I32(0) + I32(15);
  const std::string scene = Record(1, 2, Str("") + I32(0) + I32(100) + I32(30) + I32(160) + I32(0) + I32(0));
  const std::string texture = Record(15, 4,
                                     Str("W") + Str("Bitmap") + Str("w.tga") + F32(1.0f) + I32(1) + I32(0) + Floats(9) +
                                         I32(1) + F32(0.0f) + I32(0) + I32(0) + I32(0) + I32(1) + I32(0));
  const std::string textures = Record(14, 2, I32(1) + texture);
  const std::string material =
      Record(8, 2,
             I32(0) + Str("M") + Str("Standard") + I32(0x808080) + I32(0x808080) + I32(0x808080) + Floats(4, 0.5f) +
                 I32(12) + Floats(2) + I32(0) + I32(1) + I32(1) + textures + I32(0));
  const std::string materials = Record(7, 2, I32(1) + material);

  const std::string hook = Record(21, 2, Str("Hook") + NodeTM("Hook") + Str("a=1"));
  const std::string light = Record(
      5, 3, Str("L") + NodeTM("L") + I32(0) + I32(0) + I32(0) + I32(1) + I32(0xffffff) + Floats(7, 1.0f) + I32(0));
  const std::string camera = Record(4, 2, Str("C") + NodeTM("C") + I32(0) + I32(0) + Floats(6, 1.0f));
  const std::string tag = Record(52, 2, Str("T") + NodeTM("T") + I32(0));
  const std::string mesh = Record(16, 4,
                                  I32(0) + I32(3) + I32(1) + I32(0) + I32(0) + I32(-1) + Floats(9, 2.0f) + I32(0) +
                                      I32(1) + I32(2) + I32(0) + I32(0) + Floats(12, 1.0f) + I32(0));
  const std::string geometry = Record(2, 4, Str("G") + I32(0) + std::string(1, '\0') + NodeTM("G") + mesh);
  const std::string objects = Record(18, 2, I32(5) + hook + light + camera + tag + geometry);
  return header + scene + materials + objects;
}

// Offsets, by hand: material list 60, "Outer" 76 (its sub-material list's type 168), "Inner"
// 184 (its texture list 275), the map "Mix" 291 (its sub-map list 400), the map "Leaf" 416, whose
// bitmap length stands at 448, after its type, version, size and its two texts of 9 and 11 bytes.
std::string NestedMaps(const std::string& leafBitmap) {
  const std::string leaf = Texture("Leaf", "Bitmap", leafBitmap, 0, "");
  const std::string mix = Texture("Mix", "Mix", Str(""), 1, leaf);
  const std::string inner =
      Record(8, 2, MaterialFields("Inner", "Standard") + I32(1) + Record(14, 2, I32(1) + mix) + I32(0));
  const std::string outer =
      Record(8, 2, MaterialFields("Outer", "Multi") + I32(0) + I32(1) + Record(7, 2, I32(1) + inner));
  return Model().substr(0, 60) + Record(7, 2, I32(1) + outer);
}

// Sub-materials nested depth levels deep, each 100 bytes before the next: its 12-byte header,
// 64 bytes of fields, the texture and sub-material counts, the sub-list's type, version, size
// and count.
std::string DeepMaterials(int depth) {
  std::string material = Record(8, 2, MaterialFields("M", "S") + I32(0) + I32(0));
  for (int level = depth - 1; level > 0; --level)
    material = Record(8, 2, MaterialFields("M", "S") + I32(0) + I32(1) + Record(7, 2, I32(1) + material));
  return Model().substr(0, 60) + Record(7, 2, I32(1) + material);
}

// One material whose map has sub-maps nested depth levels deep: the first map at 172, each
// 120 bytes before the next (its 12-byte header, 92 bytes of fields, the sub-list's header).
std::string DeepMaps(int depth) {
  std::string map = Texture("T", "", Str(""), 0, "");
  for (int level = depth - 1; level > 0; --level) map = Texture("T", "", Str(""), 1, map);
  const std::string material = Record(8, 2, MaterialFields("M", "S") + I32(1) + Record(14, 2, I32(1) + map) + I32(0));
  return Model().substr(0, 60) + Record(7, 2, I32(1) + material);
}

std::string Patched(std::string bytes, size_t offset, int32_t value) { return bytes.replace(offset, 4, I32(value)); }

TEST(ReaderDamaged, TheWholeFileReads) {
  const std::string bytes = Model();
  ASSERT_EQ(bytes.size(), 985u);
  ZR_ModelFile model;
  const ReadResult r = ReadBytes(bytes, model);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(model.materials.count, 1);
  const auto* material = static_cast<const ZR_Material*>(model.materials.head);
  EXPECT_EQ(material->className, "Standard");
  ASSERT_EQ(material->textures.count, 1);
  EXPECT_EQ(static_cast<const ZR_Texture*>(material->textures.head)->bitmap, "w.tga");
  std::vector<std::pair<int32_t, std::string>> records;
  for (const ZR_Object* o = model.objects.head; o; o = o->next) records.push_back({o->type, o->name.value_or("")});
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {ZRID_ATTACHMENTPT, "Hook"}, {ZRID_LIGHT, "L"}, {ZRID_CAMERA, "C"}, {ZRID_DATA_TAG, "T"}, {ZRID_GEOMOBJECT, "G"}};
  EXPECT_EQ(records, expected);
}

TEST(ReaderDamaged, AModelReadAgainHoldsTheNewFileOnly) {
  ZR_ModelFile model;
  ASSERT_TRUE(ReadBytes(Model(), model).ok);
  const ReadResult r = ReadBytes(Model().substr(0, 60), model);  // header and scene
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(model.materials.count, 0);
  EXPECT_EQ(model.materials.head, nullptr);
  EXPECT_EQ(model.objects.count, 0);
  EXPECT_EQ(model.objects.head, nullptr);
}

// Records of older versions leave out the fields that came later, and still read.
TEST(ReaderDamaged, OlderRecordVersionsRead) {
  const std::string header = "ZRI" + I32(3) + I32(1) + I32(0) + I32(15);
  const std::string scene = Record(1, 2, Str("") + I32(0) + I32(100) + I32(30) + I32(160) + I32(0) + I32(0));
  // Version 2 and 3 textures: no colour map flag, no map channel.
  const std::string fields =
      Str("W") + Str("Bitmap") + Str("w.tga") + F32(1.0f) + I32(1) + I32(0) + Floats(9) + I32(1) + F32(0.0f) + I32(1);
  const std::string textures = Record(
      14, 2, I32(2) + Record(15, 2, fields + I32(0) + I32(0)) + Record(15, 3, fields + I32(1) + I32(0) + I32(0)));
  const std::string materials =
      Record(7, 2,
             I32(1) + Record(8, 2,
                             I32(0) + Str("M") + Str("Standard") + I32(0) + I32(0) + I32(0) + Floats(4) + I32(12) +
                                 Floats(2) + I32(0) + I32(1) + I32(1) + textures + I32(0)));
  // A version 2 light has no far attenuation flag; a version 2 geometry object no parent name
  // and no flag, and its version 2 mesh no mapping channels and no backface cull flag.
  const std::string light =
      Record(5, 2, Str("L") + NodeTM("L") + I32(0) + I32(1) + I32(1) + I32(1) + I32(0xff) + Floats(7, 1.0f));
  const std::string mesh = Record(
      16, 2,
      I32(0) + I32(3) + I32(1) + I32(0) + I32(0) + I32(0) + Floats(9) + I32(0) + I32(1) + I32(2) + I32(0) + Floats(12));
  const std::string geometry = Record(2, 2, Str("G") + NodeTM("G") + mesh);
  const std::string objects = Record(18, 2, I32(2) + light + geometry);

  ZR_ModelFile model;
  const ReadResult r = ReadBytes(header + scene + materials + objects, model);
  ASSERT_TRUE(r.ok) << r.error;
  const auto* material = static_cast<const ZR_Material*>(model.materials.head);
  ASSERT_EQ(material->textures.count, 2);
  const auto* v2 = static_cast<const ZR_Texture*>(material->textures.head);
  const auto* v3 = static_cast<const ZR_Texture*>(v2->next);
  EXPECT_EQ(v2->colorMapEnable, 0);
  EXPECT_EQ(v2->filter, 0);
  EXPECT_EQ(v2->mapChannel, 1);
  EXPECT_EQ(v3->colorMapEnable, 1);
  EXPECT_EQ(v3->mapChannel, 1);
  ASSERT_EQ(model.objects.count, 2);
  const auto* l = static_cast<const ZR_Light*>(model.objects.head);
  EXPECT_EQ(l->version, 2);
  EXPECT_EQ(l->color, 0xffu);
  EXPECT_EQ(l->useFarAttenuation, 0u);
  const auto* g = static_cast<const ZR_GeoObject*>(l->next);
  EXPECT_EQ(g->name, "G");
  EXPECT_FALSE(g->parentName);
  EXPECT_EQ(g->mesh.faceCount, 1);
  EXPECT_TRUE(g->mesh.channels.empty());
  EXPECT_EQ(g->mesh.backfaceCull, 0);
}

// The format has no end marker, and a scene without objects writes neither list: a file cut
// exactly after its scene record reads as such a scene. Materials are written only for the
// objects that use them, so a file that ends after its material list has lost its objects.
TEST(ReaderDamaged, ACutAtATopLevelBoundary) {
  ZR_ModelFile model;
  EXPECT_TRUE(ReadBytes(Model().substr(0, 60), model).ok);
  EXPECT_EQ(model.objects.count, 0);
  const ReadResult r = ReadBytes(Model().substr(0, 298), model);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "offset 298: the file ends after the material list: the object list is missing");
}

class ReaderDamage : public testing::TestWithParam<Damage> {};

TEST_P(ReaderDamage, GivesItsError) {
  ZR_ModelFile model;
  const ReadResult r = ReadBytes(GetParam().bytes, model);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, GetParam().error);
}

std::vector<Damage> Damages() {
  const std::string m = Model();
  std::vector<Damage> cases;
  // Cut at every record boundary inside the lists, and inside strings: the lists' size words
  // run past the end.
  for (size_t cut : {76, 98, 163, 179, 294})
    cases.push_back({"cut in the material list", m.substr(0, cut),
                     "offset 68: *MATERIAL_LIST: record size 226 runs past the end of the file (" +
                         std::to_string(cut - 72) + " bytes remain)"});
  for (size_t cut : {314, 330, 335, 412, 548, 664, 752, 841, 984})
    cases.push_back({"cut in the object list", m.substr(0, cut),
                     "offset 306: *OBJECT_LIST: record size 675 runs past the end of the file (" +
                         std::to_string(cut - 310) + " bytes remain)"});
  cases.insert(
      cases.end(),
      {
          {"cut after the header", m.substr(0, 19),
           "offset 19: *SCENE: the file ends after its header: the scene record is missing"},
          {"cut in the scene", m.substr(0, 40),
           "offset 27: *SCENE: record size 29 runs past the end of the file (9 bytes remain)"},
          // Huge lengths and counts.
          {"huge material name", Patched(m, 92, 1000000),
           "offset 92: *MATERIAL_LIST: material 0: name: text of 1000000 bytes, 889 remain"},
          {"huge texture count", Patched(m, 175, 1000000),
           "offset 175: *MATERIAL_LIST: material 0: texture count 1000000 does not fit in the file"},
          {"huge node name", Patched(m, 326, 1000000),
           "offset 326: *ZRID_ATTACHMENTPT (object 0): node name: text of 1000000 bytes, 655 remain"},
          {"huge user data", Patched(m, 404, 1000000),
           "offset 404: *ZRID_ATTACHMENTPT \"Hook\" (object 0): user data: text of 1000000 bytes, 577 remain"},
          {"huge vertex count", Patched(m, 857, 4000000),
           "offset 877: *GEOMOBJECT \"G\" (object 4): *MESH: vertex list: 12000000 values of 4 bytes need 48000000 "
           "bytes, 108 remain"},
          {"negative face count", Patched(m, 861, -1),
           "offset 861: *GEOMOBJECT \"G\" (object 4): *MESH: ZR_Mesh: face count: negative count -1"},
          {"huge node transform name", Patched(m, 347, 1000000),
           "offset 347: *ZRID_ATTACHMENTPT \"Hook\" (object 0): *NODE_TM: name: text of 1000000 bytes, 634 remain"},
          {"control character in a name", Patched(Patched(m, 404, 1000000), 330, 0x6b0a0a48),
           "offset 404: *ZRID_ATTACHMENTPT \"H\\x0a\\x0ak\" (object 0): user data: text of 1000000 bytes, 577 remain"},
          {"long name",
           Model().substr(0, 60) +
               Record(18, 2, I32(1) + Record(21, 2, Str(std::string(100, 'x')) + NodeTM("x") + I32(1000000) + "a=1")),
           "offset 259: *ZRID_ATTACHMENTPT \"" + std::string(64, 'x') +
               "...\" (object 0): user data: text of 1000000 bytes, 3 remain"},
          {"user data without its NUL", m.substr(0, 411) + "!" + m.substr(412),
           "offset 404: *ZRID_ATTACHMENTPT \"Hook\" (object 0): user data: text of 4 bytes does not end with its NUL"},
          // Wrong types.
          {"material type", Patched(m, 76, 15),
           "offset 76: *MATERIAL_LIST: material 0: ZR_Material: not a material record"},
          {"texture list type", Patched(m, 163, 7),
           "offset 163: *MATERIAL_LIST: material 0: ZR_TextureList: not a texture list"},
          {"texture type", Patched(m, 179, 8),
           "offset 179: *MATERIAL_LIST: material 0: map 0: ZR_Texture: not a texture record"},
          {"object type", Patched(m, 412, 99), "offset 412: *OBJECT_LIST (object 1): unknown record type 99"},
          {"a light read as a camera", Patched(m, 412, 4),
           "offset 416: *CAMERA (object 1): record version 3 is not known (1 to 2)"},
          {"node transform type", Patched(m, 335, 16),
           "offset 335: *ZRID_ATTACHMENTPT \"Hook\" (object 0): *NODE_TM: ZR_NodeTM: not a node transform record"},
          {"mesh type", Patched(m, 841, 17),
           "offset 841: *GEOMOBJECT \"G\" (object 4): *MESH: ZR_Mesh: not a mesh record"},
          // Wrong versions.
          {"texture version", Patched(m, 183, 5),
           "offset 183: *MATERIAL_LIST: material 0: map 0: ZR_Texture: unknown record version"},
          {"light version", Patched(m, 416, 4),
           "offset 416: *LIGHT (object 1): record version 4 is not known (1 to 3)"},
          {"node transform version", Patched(m, 570, 3),
           "offset 570: *CAMERA \"C\" (object 2): *NODE_TM: ZR_NodeTM: unknown record version"},
          {"mesh version", Patched(m, 845, 5),
           "offset 845: *GEOMOBJECT \"G\" (object 4): *MESH: ZR_Mesh: unknown record version"},
          // Size words that do not match their payloads, at every level.
          {"record size", Patched(m, 322, 90),
           "offset 326: *ZRID_ATTACHMENTPT \"Hook\" (object 0): the size word says 90 payload bytes, the fields took "
           "86"},
          {"material size", Patched(m, 84, 211),
           "offset 88: *MATERIAL_LIST: material 0: ZR_Material: the size word says 211 payload bytes, the fields took "
           "210"},
          {"texture list size", Patched(m, 171, 120),
           "offset 175: *MATERIAL_LIST: material 0: ZR_TextureList: the size word says 120 payload bytes, the fields "
           "took 119"},
          {"texture size", Patched(m, 187, 104),
           "offset 191: *MATERIAL_LIST: material 0: map 0: ZR_Texture: the size word says 104 payload bytes, the "
           "fields took 103"},
          {"node transform size", Patched(m, 343, 58),
           "offset 347: *ZRID_ATTACHMENTPT \"Hook\" (object 0): *NODE_TM: ZR_NodeTM: the size word says 58 payload "
           "bytes, the "
           "fields took 57"},
          // Nested members are named level by level; a deep nesting shows its two ends.
          {"sub-map bitmap without its NUL", NestedMaps(I32(9) + "leaf.tga!"),
           "offset 448: *MATERIAL_LIST: material 0: sub-materials: material 0: map 0: sub-maps: map 0: bitmap: text of "
           "9 "
           "bytes does not end with its NUL"},
          {"materials nested too deeply", DeepMaterials(300),
           "offset 25676: *MATERIAL_LIST: material 0: sub-materials: material 0: sub-materials: material 0: "
           "sub-materials: "
           "(501 more levels): sub-materials: material 0: sub-materials: material 0: sub-materials: material 0: "
           "ZR_Material: materials nested too deeply"},
          {"maps nested too deeply", DeepMaps(300),
           "offset 30772: *MATERIAL_LIST: material 0: map 0: sub-maps: map 0: sub-maps: map 0: (500 more levels): "
           "sub-maps: map 0: sub-maps: map 0: sub-maps: map 0: ZR_Texture: maps nested too deeply"},
          {"mesh size", Patched(m, 849, 100),
           "offset 853: *GEOMOBJECT \"G\" (object 4): *MESH: ZR_Mesh: the size word says 100 payload bytes, the fields "
           "took 132"},
      });
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderDamage, testing::ValuesIn(Damages()),
                         [](const testing::TestParamInfo<Damage>& info) {
                           return std::to_string(info.index) + "_" + CaseName(info.param.what);
                         });

}  // namespace
