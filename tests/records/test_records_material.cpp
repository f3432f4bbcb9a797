// Material records and lists written out by hand: both forms, numbering, flags, reading back.
#include <gtest/gtest.h>

#include "format/io.h"
#include "records/common.h"
#include "records/material.h"
#include "tests/support/records_material_samples.h"
#include "tests/support/test_support.h"

namespace {

// Later tests rely on these defaults: the binary forms below expect type 8 and version 2 at the
// start of a material without setting them, and a flag or shading value left over here would add
// or change lines in the text form.
TEST(MaterialRecord, Defaults) {
  ZR_Material m;
  EXPECT_EQ(m.type, ZRID_MATERIAL);
  EXPECT_EQ(m.version, 2);
  EXPECT_EQ(m.nameLength, 0);
  EXPECT_EQ(m.flags, 0);
  EXPECT_EQ(m.shading, 0);
  EXPECT_EQ(m.textures.head, nullptr);
  EXPECT_EQ(m.subMaterials.head, nullptr);
  // The two embedded lists carry their own record types from construction, even while empty, so
  // that whatever is appended later is written under the right list header.
  EXPECT_EQ(m.subMaterials.type, ZRID_MATERIAL_LIST);
  EXPECT_EQ(m.textures.type, ZRID_TEXTURE_LIST);
}

// Size counts the payload without the 12-byte header of type, version and size. The fixed 68 bytes
// are refNo 4, two string lengths 8, three colours 12, four floats 16, the five values from
// shading to transparency type 20, and the two list counts 8.
TEST(MaterialRecord, Size) {
  std::unique_ptr<ZR_Material> m(WoodMaterial());
  // 5 + 9 + 68, then the texture list: 12 + 4 + 12 + 111.
  EXPECT_EQ(m->Size(), 82 + 139);
  ZR_Material bare;
  // CopyText sets the text and its length together, and the length includes the terminating zero:
  // "Other" counts 6 and "X" counts 2. The empty lists add nothing beyond their counts, which are
  // already among the 68, so the total is 76.
  CopyText(bare.className, bare.classNameLength, "Other");
  bare.SetName("X");
  EXPECT_EQ(bare.Size(), 2 + 6 + 68);
}

TEST(MaterialList, BinaryFormOfOneMaterialWithATexture) {
  ZR_MaterialList list;
  list.Append(WoodMaterial());
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 1); });
  // The sizes nest, so a change to an inner record shifts those around it. The texture payload of
  // 111 gives a texture list of 4 + 12 + 111 = 127, the material is 5 + 9 + 68 + 12 + 127 = 221,
  // and the material list is 4 + 12 + 221 = 237. The texture count of 1 is followed by a whole
  // list record, while the sub-material count of 0 is followed by nothing.
  const std::string expected = I32(7) + I32(2) + I32(237) + I32(1) +                   // list header, count
                               I32(8) + I32(2) + I32(221) +                            // material header
                               I32(0) + Str("Wood") + Str("Standard") +                // refNo, names
                               I32(0x0080FF) + I32(0xFF4080) + I32(0xFFFFFF) +         // colours
                               F32(0.25f) + F32(0.05f) + F32(0.0f) + F32(1.0f) +       // shine .. wire size
                               I32(12) + F32(0.0f) + F32(0.0f) + I32(0x05) + I32(1) +  // shading .. xp type
                               I32(1) + I32(14) + I32(2) + I32(127) + I32(1) +         // textures: count, list
                               I32(15) + I32(4) + I32(111) + WoodPayload() +           // the texture
                               I32(0);                                                 // no sub-materials
  EXPECT_EQ(bytes, expected);
}

TEST(MaterialList, TextFormOfOneMaterialWithATexture) {
  ZR_MaterialList list;
  list.Append(WoodMaterial());
  // Same record as in the binary test, so the two can be read side by side. Flags 0x05 become the
  // TWOSIDED and WIREUNITS lines, the clear falloff bit still gives a line reading "In", shading
  // 12 reads "Blinn" and transparency type 1 reads "Filter".
  const std::string bytes = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 1); });
  EXPECT_EQ(bytes, CRLF("*MATERIAL_LIST\n{\n"
                        "\t*MATERIAL_COUNT\t1\n"
                        "\t*MATERIAL\n\t{\n"
                        "\t\t*MATERIAL_REF_NO\t0\n"
                        "\t\t*MATERIAL_NAME\tWood\n"
                        "\t\t*MATERIAL_CLASS\tStandard\n"
                        "\t\t*MATERIAL_AMBIENT\t0x80ff\n"
                        "\t\t*MATERIAL_DIFFUSE\t0xff4080\n"
                        "\t\t*MATERIAL_SPECULAR\t0xffffff\n"
                        "\t\t*MATERIAL_SHINE\t0.250000\n"
                        "\t\t*MATERIAL_SHINESTRENGTH\t0.050000\n"
                        "\t\t*MATERIAL_TRANSPARENCY\t0.000000\n"
                        "\t\t*MATERIAL_WIRESIZE\t1.000000\n"
                        "\t\t*MATERIAL_SHADING\tBlinn\n"
                        "\t\t*MATERIAL_XP_FALLOFF\t0.000000\n"
                        "\t\t*MATERIAL_SELFILLUM\t0.000000\n"
                        "\t\t*MATERIAL_TWOSIDED\n"
                        "\t\t*MATERIAL_WIREUNITS\n"
                        "\t\t*MATERIAL_FALLOFF\tIn\n"
                        "\t\t*MATERIAL_XP_TYPE\tFilter\n"
                        "\t\t*TEXTURE_LIST\n\t\t{\n"
                        "\t\t\t*TEXTURE_COUNT\t1\n"
                        "\t\t\t*TEXTURE\n\t\t\t{\n"
                        "\t\t\t\t*MAP_NAME\tWood01\n"
                        "\t\t\t\t*MAP_CLASS\tBitmap\n"
                        "\t\t\t\t*BITMAP\twood.tga\n"
                        "\t\t\t\t*MAP_AMOUNT\t1.000000\n"
                        "\t\t\t\t*MAP_DIFFUSE\n"
                        "\t\t\t\t*MAP_TYPE\tExplicit\n"
                        "\t\t\t\t*UVW_U_OFFSET\t0.500000\n"
                        "\t\t\t\t*UVW_V_OFFSET\t0.000000\n"
                        "\t\t\t\t*UVW_U_TILING\t2.000000\n"
                        "\t\t\t\t*UVW_V_TILING\t1.000000\n"
                        "\t\t\t\t*UVW_ANGLE\t0.000000\n"
                        "\t\t\t\t*UVW_BLUR\t1.000000\n"
                        "\t\t\t\t*UVW_BLUR_OFFSET\t0.000000\n"
                        "\t\t\t\t*UVW_NOUSE_AMT\t1.000000\n"
                        "\t\t\t\t*UVW_NOISE_SIZE\t1.000000\n"
                        "\t\t\t\t*UVW_NOISE_LEVEL\t1\n"
                        "\t\t\t\t*UVW_NOISE_PHASE\t0.000000\n"
                        "\t\t\t\t*BITMAP_INVERT\n"
                        "\t\t\t\t*BITMAP_FILTER\tSAT\n"
                        "\t\t\t\t*BITMAP_MAP_CHANNEL\t2\n"
                        "\t\t\t}\n"
                        "\t\t}\n"
                        "\t}\n"
                        "}\n"));
}

// Flag lines, shading and transparency names.
TEST(MaterialRecord, FlagShadingAndTransparencyLines) {
  // A set flag adds a bare line and a clear one adds none, except for the falloff flag, which
  // picks between "Out" and "In" on a line that is present either way.
  struct Case {
    int32_t flags, shading, xpType;
    std::string lines;  // from the self-illumination line to the transparency type line
  };
  // The flag lines come in a fixed order whatever bits are set, as the 0x3f case shows with all
  // six. Transparency types 0 and 4 both read "Other", so the text form cannot tell them apart.
  const Case cases[] = {
      {0, ZRID_CONSTANT, 2, "\t*MATERIAL_FALLOFF\tIn\n\t*MATERIAL_XP_TYPE\tSubtractive\n"},
      {kMtlWire | kMtlFaceMap, ZRID_PHONG, 3,
       "\t*MATERIAL_WIRE\n\t*MATERIAL_FACEMAP\n\t*MATERIAL_FALLOFF\tIn\n\t*MATERIAL_XP_TYPE\tAdditive\n"},
      {kMtlSoften | kMtlFalloffOut, ZRID_METAL, 4,
       "\t*MATERIAL_SOFTEN\n\t*MATERIAL_FALLOFF\tOut\n\t*MATERIAL_XP_TYPE\tOther\n"},
      {0x3f, ZRID_OTHER, 0,
       "\t*MATERIAL_TWOSIDED\n\t*MATERIAL_WIRE\n\t*MATERIAL_WIREUNITS\n\t*MATERIAL_FACEMAP\n\t*MATERIAL_SOFTEN\n"
       "\t*MATERIAL_FALLOFF\tOut\n\t*MATERIAL_XP_TYPE\tOther\n"},
  };
  // Indexed by shading minus ZRID_CONSTANT, so the names must stay in the order of the ids and the
  // ids must stay consecutive: ZRID_OTHER has to be ZRID_CONSTANT + 4 to reach the last entry.
  const char* shadingNames[] = {"Constant", "Phong", "Metal", "Blinn", "Other"};
  for (const Case& k : cases) {
    ZR_Material m;
    m.flags = k.flags;
    m.shading = k.shading;
    m.xpType = k.xpType;
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { m.Write(&s); });
    const std::string shading = std::string("\t*MATERIAL_SHADING\t") + shadingNames[k.shading - ZRID_CONSTANT] + "\r\n";
    EXPECT_NE(text.find(shading), std::string::npos) << k.shading;
    // The expected piece runs unbroken from the self-illumination line to the closing brace. An
    // unexpected flag line, or a texture or sub-material list after the transparency type, would
    // split it and fail the search.
    EXPECT_NE(text.find(CRLF("\t*MATERIAL_SELFILLUM\t0.000000\n" + k.lines + "}\n")), std::string::npos) << k.flags;
  }
  // A material that is not a standard one keeps shading 0, which reads "Other".
  ZR_Material other;
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { other.Write(&s); });
  EXPECT_NE(text.find("\t*MATERIAL_SHADING\tOther\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t*MATERIAL_NAME\t(null)\r\n"), std::string::npos);  // a default record has no name
}

// Sub-materials nest a material list numbered from 0, whatever the parent's number.
ZR_Material* MultiMaterial() {
  // Builds a material with two members and no textures of its own. Both callers append the
  // returned record straight to a list after WoodMaterial, which makes it number 1 there.
  auto* multi = new ZR_Material;
  multi->SetName("Multi");
  CopyText(multi->className, multi->classNameLength, "Multi/Sub-Object");
  for (const char* name : {"Red", "Blue"}) {
    auto* sub = new ZR_Material;
    sub->SetName(name);
    CopyText(sub->className, sub->classNameLength, "Standard");
    // A number that must not survive: the list writes its members by position, so Red has to come
    // out as 0 and Blue as 1. Seeing 9 in the output would mean the stored value was used.
    sub->refNo = 9;
    multi->subMaterials.Append(sub);
  }
  return multi;
}

TEST(MaterialList, NumbersMembersAndSubMaterialsByPosition) {
  ZR_MaterialList list;
  list.Append(WoodMaterial());
  list.Append(MultiMaterial());
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 1); });
  EXPECT_NE(
      text.find(CRLF("\t*MATERIAL_COUNT\t2\n\t*MATERIAL\n\t{\n\t\t*MATERIAL_REF_NO\t0\n\t\t*MATERIAL_NAME\tWood\n")),
      std::string::npos);
  EXPECT_NE(text.find(CRLF("\t{\n\t\t*MATERIAL_REF_NO\t1\n\t\t*MATERIAL_NAME\tMulti\n")), std::string::npos);
  // The nested list sits two tabs deep and starts again at 0 for Red, although its parent is
  // number 1.
  EXPECT_NE(text.find(CRLF("\t\t*MATERIAL_LIST\n\t\t{\n\t\t\t*MATERIAL_COUNT\t2\n\t\t\t*MATERIAL\n\t\t\t{\n"
                           "\t\t\t\t*MATERIAL_REF_NO\t0\n\t\t\t\t*MATERIAL_NAME\tRed\n")),
            std::string::npos);
  EXPECT_NE(text.find(CRLF("\t\t\t\t*MATERIAL_REF_NO\t1\n\t\t\t\t*MATERIAL_NAME\tBlue\n")), std::string::npos);
  // The search starts at the first "Multi", which lies past Wood and its texture list, so it
  // covers just the multi-material and its members, none of which has textures.
  EXPECT_EQ(text.find("*TEXTURE_LIST", text.find("Multi")), std::string::npos);

  // Binary: the multi-material's payload ends with the sub-material count and the nested list.
  auto* multi = static_cast<ZR_Material*>(list.tail);
  // The sizes work out as Red 81, Blue 82, and the nested list 4 + 12 + 81 + 12 + 82 = 191. The
  // parent then has 6 + 17 + 68 + 12 + 191 = 294, where 17 is "Multi/Sub-Object" with its
  // terminating zero.
  const int32_t redSize = 4 + 9 + 68;  // "Red", "Standard"
  const int32_t blueSize = 5 + 9 + 68;
  const int32_t subList = 4 + 12 + redSize + 12 + blueSize;
  EXPECT_EQ(multi->Size(), 6 + 17 + 68 + 12 + subList);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { multi->Write(&s); });
  // Texture count 0, sub-material count 2, then the nested list's header and count, and Red's
  // header, number and names. Finding these bytes side by side shows that an empty texture list
  // leaves its count but no header.
  const std::string tail = I32(0) + I32(2) + I32(7) + I32(2) + I32(subList) + I32(2) + I32(8) + I32(2) + I32(redSize) +
                           I32(0) + Str("Red") + Str("Standard");
  EXPECT_NE(bytes.find(tail), std::string::npos);
  // The size field is read after Write and must agree with what was written: 12 bytes of header
  // plus 294 of payload, 306 in all.
  EXPECT_EQ(bytes.size(), size_t(12 + multi->size));
}

TEST(MaterialList, EmptyListWritesNothing) {
  ZR_MaterialList list;
  MessageCapture capture;
  // A result of 0 means here that there was nothing to write. It is not reported as an error, so
  // no message may appear, and a null stream gives the same quiet 0.
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 0); }), "");
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 0); }), "");
  EXPECT_EQ(list.Write(nullptr), 0);
  EXPECT_TRUE(capture.messages.empty());
}

TEST(MaterialList, TableWithoutMaterials) {
  ZR_MaterialList list;
  // A null material is refused without touching the table or the links, and looking it up gives
  // -1, the same number the export writes for a mesh without a material.
  EXPECT_EQ(list.Add(nullptr), 0);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_TRUE(list.mtlTable.empty());
  EXPECT_EQ(list.head, nullptr);
  list.Append(WoodMaterial());
  // Clear has to reset head, tail and count together, because they are separate fields that must
  // agree about the list being empty.
  list.Clear();
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.count, 0);
}

TEST(MaterialList, ReadsBackWhatItWrote) {
  ZR_MaterialList list;
  list.Append(WoodMaterial());
  list.Append(MultiMaterial());
  TempDir dir;
  auto in = OpenBytes(dir, StreamBytes(Binary, [&](ZR_Stream& s) { list.Write(&s); }));
  int32_t type = 0;
  ASSERT_EQ(ReadValue(in.get(), type), 1);  // the caller consumes the list's type
  EXPECT_EQ(type, ZRID_MATERIAL_LIST);
  ZR_MaterialList back;
  ASSERT_EQ(back.Read(in.get()), 1);
  // Nothing may be left over: the nested texture and material lists must take exactly the bytes
  // they wrote, or the members after them would be read from the wrong place.
  EXPECT_EQ(in->Remaining(), 0);
  ASSERT_EQ(back.CountLinks(), 2);
  auto* wood = static_cast<ZR_Material*>(back.head);
  EXPECT_EQ(wood->name, std::optional<std::string>("Wood"));
  EXPECT_EQ(wood->flags, kMtlTwoSided | kMtlWireUnits);
  EXPECT_EQ(wood->diffuse, 0xFF4080u);
  // An exact comparison works for 0.05f because the binary form stores the float's own four bytes,
  // with no rounding through text.
  EXPECT_EQ(wood->shineStrength, 0.05f);
  ASSERT_EQ(wood->textures.CountLinks(), 1);
  EXPECT_EQ(static_cast<ZR_Texture*>(wood->textures.head)->bitmap, std::optional<std::string>("wood.tga"));
  auto* multi = static_cast<ZR_Material*>(wood->next);
  EXPECT_EQ(multi->refNo, 1);
  ASSERT_EQ(multi->subMaterials.CountLinks(), 2);
  EXPECT_EQ(static_cast<ZR_Material*>(multi->subMaterials.tail)->name, std::optional<std::string>("Blue"));
  // Blue was built with refNo 9, but the file holds its position, so 1 comes back.
  EXPECT_EQ(static_cast<ZR_Material*>(multi->subMaterials.tail)->refNo, 1);
}

TEST(MaterialList, DamagedInput) {
  std::unique_ptr<ZR_Material> wood(WoodMaterial());
  // One complete material with its header, 12 + 221 = 233 bytes, from which the cases below are
  // assembled.
  const std::string one = StreamBytes(Binary, [&](ZR_Stream& s) { wood->Write(&s); });
  struct Case {
    const char* what;
    std::string bytes;  // after the list's type
    // Read gives 0 when the list's own version, size or count is unusable, and 1 once it has got
    // as far as the members, even if one of them fails.
    int result;
    int kept;
    std::vector<std::string> debug;
  };
  // The list size is 0 in the cases that have one, yet the first member of "second member cut" is
  // still read, so Read does not use that size as a limit. The 30 bytes kept of its second member
  // are header 12, number 4, name 4 + 5, class length 4 and one letter of "Standard". The last
  // case swaps type 8 for 15, a texture.
  const Case cases[] = {
      {"cut in the header", I32(2), 0, 0, {"\nError Reading Material List\n"}},
      {"count past the end", I32(2) + I32(0) + I32(1000000), 0, 0, {"\nError Reading Material List\n"}},
      {"negative count", I32(2) + I32(0) + I32(-1) + one, 0, 0, {"\nError Reading Material List\n"}},
      {"second member cut", I32(2) + I32(0) + I32(2) + one + one.substr(0, 30), 1, 1, {"ERROR Reading Material\n"}},
      {"member of another type",
       I32(2) + I32(0) + I32(1) + I32(15) + one.substr(4),
       1,
       0,
       {"ERROR Reading Material\n"}},
  };
  for (const Case& k : cases) {
    TempDir dir;
    auto in = OpenBytes(dir, k.bytes);
    MessageCapture capture;
    ZR_MaterialList back;
    EXPECT_EQ(back.Read(in.get()), k.result) << k.what;
    // Members read before the damage stay in the list, and the one that failed is not linked in.
    EXPECT_EQ(back.CountLinks(), k.kept) << k.what;
    EXPECT_EQ(capture.debug, k.debug) << k.what;
    // A member that fails to read shows its own message; the list itself shows none.
    EXPECT_EQ(capture.messages.size(), k.result ? 1u : 0u) << k.what;
  }
}

TEST(MaterialList, ReadRefusesTheTextForm) {
  TempDir dir;
  ZR_Stream text;
  ASSERT_EQ(text.Open(dir.file("t.zrf").c_str(), Text), 1);
  ZR_MaterialList list;
  // Text is an output form for this list: given a stream opened as Text, Read gives 0.
  EXPECT_EQ(list.Read(&text), 0);
}

}  // namespace
