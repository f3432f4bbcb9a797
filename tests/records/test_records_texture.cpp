// Texture records written out by hand: bitmap names, slots, sizes, both forms, reading back.
#include <gtest/gtest.h>

#include "format/io.h"
#include "records/common.h"
#include "records/texture.h"
#include "tests/support/records_material_samples.h"
#include "tests/support/test_support.h"

namespace {

// The rows mix both separators in one path, so a search that knew just one would fail: splitting
// maps/sub\wood.tga at / alone would give sub\wood.tga. The null row checks that an absent path
// still comes back as text.
TEST(BitmapName, LastComponentAtEitherSeparator) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\maps\\wood.tga", "wood.tga"},
      {"wood.tga", "wood.tga"},
      {"C:\\maps\\", "maps"},  // a trailing separator gives the last folder
      {"/home/art/maps/wood.tga", "wood.tga"},
      {"maps/sub\\wood.tga", "wood.tga"},
      {"\\\\server\\share\\\\stone.png", "stone.png"},
      {"", ""},
      {"\\\\", ""},
      {nullptr, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(LastPathComponent(k.path), k.name) << (k.path ? k.path : "(none)");
}

TEST(TextureRecord, DefaultValues) {
  ZR_Texture t;
  EXPECT_EQ(t.type, ZRID_TEXTURE);
  EXPECT_EQ(t.version, 4);
  EXPECT_EQ(t.mapChannel, 1);
  EXPECT_EQ(t.slot, 0);
  EXPECT_EQ(t.amount, 0.0f);
  EXPECT_EQ(t.textures.head, nullptr);
  // An absent map gives the same record with the amount it was given.
  ZR_Texture none(nullptr, Class_ID(0x240, 0), 3, 1.0f);
  EXPECT_EQ(none.amount, 1.0f);
  EXPECT_EQ(none.slot, 0);
  EXPECT_EQ(none.name, std::optional<std::string>(""));
}

TEST(TextureRecord, SizeOfABitmapWithoutSubMaps) {
  std::unique_ptr<ZR_Texture> t(WoodTexture());
  // The 88 is 22 words of four bytes: three text lengths and 19 fields, the last of them the count
  // of sub-maps. A text adds its characters and a closing zero, so Wood01 adds 7. The 12 bytes of
  // type, version and size are left out, so the record takes 123 bytes in a stream.
  EXPECT_EQ(t->Size(), 111);  // 7 + 7 + 9 + 88
  EXPECT_EQ(t->size, 111);
}

TEST(TextureRecord, BinaryForm) {
  std::unique_ptr<ZR_Texture> t(WoodTexture());
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(t->Write(&s), 1); });
  EXPECT_EQ(bytes, I32(15) + I32(4) + I32(111) + WoodPayload());
}

TEST(TextureRecord, TextForm) {
  std::unique_ptr<ZR_Texture> t(WoodTexture());
  const std::string bytes = StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(t->Write(&s), 1); });
  EXPECT_EQ(bytes, CRLF("*TEXTURE\n{\n"
                        "\t*MAP_NAME\tWood01\n"
                        "\t*MAP_CLASS\tBitmap\n"
                        "\t*BITMAP\twood.tga\n"
                        "\t*MAP_AMOUNT\t1.000000\n"
                        "\t*MAP_DIFFUSE\n"
                        "\t*MAP_TYPE\tExplicit\n"
                        "\t*UVW_U_OFFSET\t0.500000\n"
                        "\t*UVW_V_OFFSET\t0.000000\n"
                        "\t*UVW_U_TILING\t2.000000\n"
                        "\t*UVW_V_TILING\t1.000000\n"
                        "\t*UVW_ANGLE\t0.000000\n"
                        "\t*UVW_BLUR\t1.000000\n"
                        "\t*UVW_BLUR_OFFSET\t0.000000\n"
                        "\t*UVW_NOUSE_AMT\t1.000000\n"
                        "\t*UVW_NOISE_SIZE\t1.000000\n"
                        "\t*UVW_NOISE_LEVEL\t1\n"
                        "\t*UVW_NOISE_PHASE\t0.000000\n"
                        "\t*BITMAP_INVERT\n"
                        "\t*BITMAP_FILTER\tSAT\n"
                        "\t*BITMAP_MAP_CHANNEL\t2\n"
                        "}\n"));
}

// The key lines of the slots and the names of the mapping and filter values.
TEST(TextureRecord, SlotMappingAndFilterNames) {
  struct Case {
    int32_t slot, mapType, filter;
    const char *slotLine, *mapLine, *filterLine;
  };
  // Slots 14 and -1 lie outside the named ones and give MAP_UNKNOWN, without the asterisk the
  // other keys have. Map types 5 and -1 print UNKNOWN, and filters 2 and 7 both print None, so a
  // value outside the known range still gives a line. Slot 1 has no row.
  const Case cases[] = {
      {0, 1, 0, "\t*MAP_AMBIENT\r\n", "\t*MAP_TYPE\tSpherical\r\n", "\t*BITMAP_FILTER\tPyramidal\r\n"},
      {2, 2, 2, "\t*MAP_SPECULAR\r\n", "\t*MAP_TYPE\tCylindrical\r\n", "\t*BITMAP_FILTER\tNone\r\n"},
      {3, 3, 7, "\t*MAP_SHINE\r\n", "\t*MAP_TYPE\tShrinkwrap\r\n", "\t*BITMAP_FILTER\tNone\r\n"},
      {4, 4, 0, "\t*MAP_SHINESTRENGTH\r\n", "\t*MAP_TYPE\tScreen\r\n", ""},
      {5, 5, 0, "\t*MAP_SELFILLUM\r\n", "\t*MAP_TYPE\tUNKNOWN\r\n", ""},
      {6, -1, 0, "\t*MAP_OPACITY\r\n", "\t*MAP_TYPE\tUNKNOWN\r\n", ""},
      {7, 0, 0, "\t*MAP_FILTERCOLOR\r\n", "", ""},
      {8, 0, 0, "\t*MAP_BUMP\r\n", "", ""},
      {9, 0, 0, "\t*MAP_REFLECT\r\n", "", ""},
      {10, 0, 0, "\t*MAP_REFRACT\r\n", "", ""},
      {11, 0, 0, "\t*MAP_DISPLACEMENT\r\n", "", ""},
      {12, 0, 0, "\t*MAP_NAME\r\n", "", ""},
      {13, 0, 0, "\t*MAP_GENERIC\r\n", "", ""},
      {14, 0, 0, "\tMAP_UNKNOWN\r\n", "", ""},
      {-1, 0, 0, "\tMAP_UNKNOWN\r\n", "", ""},
  };
  for (const Case& k : cases) {
    ZR_Texture t;
    t.slot = k.slot;
    t.mapType = k.mapType;
    t.filter = k.filter;
    // The amount keeps its default of 0, hence the 0.000000 in the search text. Searching for both
    // lines as one pins the position as well, which matters for slot 12: it prints *MAP_NAME, a
    // key that also opens the record.
    const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { t.Write(&s); });
    // The slot line follows the amount line.
    EXPECT_NE(text.find("\t*MAP_AMOUNT\t0.000000\r\n" + std::string(k.slotLine)), std::string::npos) << k.slot;
    EXPECT_NE(text.find(k.mapLine), std::string::npos) << k.mapType;
    EXPECT_NE(text.find(k.filterLine), std::string::npos) << k.filter;
  }
}

TEST(TextureRecord, EmptySlotAndColorMapFlag) {
  ZR_Texture t;  // what an empty sub-map slot gives
  t.amount = 1.0f;
  t.colorMapEnable = 1;
  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { t.Write(&s); });
  const std::string start = CRLF(
      "*TEXTURE\n{\n\t*MAP_NAME\t\n\t*MAP_CLASS\t\n\t*BITMAP\t\n\t*MAP_AMOUNT\t1.000000\n"
      "\t*MAP_AMBIENT\n\t*MAP_TYPE\tExplicit\n");
  EXPECT_EQ(text.substr(0, start.size()), start);
  // A cleared flag writes no line at all, not a line with 0.
  EXPECT_EQ(text.find("*BITMAP_INVERT"), std::string::npos);
  EXPECT_NE(text.find("\t*UVW_NOISE_PHASE\t0.000000\r\n\t*BITMAP_COLORMAP_ENABLE\r\n\t*BITMAP_FILTER\tPyramidal\r\n"
                      "\t*BITMAP_MAP_CHANNEL\t1\r\n}\r\n"),
            std::string::npos);
  // Empty texts are written as empty ones in binary, and counted so.
  EXPECT_EQ(t.Size(), 3 + 88);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { t.Write(&s); });
  // The first 27 bytes are the header and three empty texts of 5 bytes each, a length word and a
  // closing zero.
  EXPECT_EQ(bytes.substr(0, 12 + 15), I32(15) + I32(4) + I32(91) + Str("") + Str("") + Str(""));
  EXPECT_EQ(bytes.size(), 12u + 91u);
  // Absent texts (as a file read back may hold) are written, and so counted, as empty ones: the
  // size word stays that of the bytes.
  t.name.reset();
  t.nameLength = 0;
  // With nameLength at 0 a plain sum of the lengths would give 90, but the writer still puts out
  // the closing zero of the absent name, so Size() has to count 1 for it.
  EXPECT_EQ(t.Size(), 91);
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { t.Write(&s); }), bytes);
}

// A map holding the wood bitmap and an empty sub-map slot.
std::unique_ptr<ZR_Texture> MaskWithSubMaps() {
  auto mask = std::make_unique<ZR_Texture>();
  mask->SetName("Mask");
  CopyText(mask->className, mask->classNameLength, "Mask");
  mask->amount = 0.5f;
  mask->slot = 1;
  // WoodTexture() hands out a bare pointer, which other tests put in a unique_ptr. Here it goes
  // straight to Append and nothing in this function deletes it; the same holds for the empty
  // record.
  ZR_Texture* wood = WoodTexture();
  wood->slot = kSlotGeneric;
  mask->textures.Append(wood);
  auto* empty = new ZR_Texture;
  empty->amount = 1.0f;
  mask->textures.Append(empty);
  return mask;
}

TEST(TextureRecord, SubMapsNestAList) {
  auto mask = MaskWithSubMaps();
  // 5 + 5 + 1 + 88, then the list: 12 + 4 + (12 + 111) + (12 + 91).
  EXPECT_EQ(mask->Size(), 99 + 12 + 4 + 123 + 103);
  const std::string bytes = StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(mask->Write(&s), 1); });
  const std::string wood = WoodPayload(kSlotGeneric);
  // The count of 2 is stored twice, as the last field of the parent record and again as the first
  // word after the list header. An entry is a complete record with a type, version and size of its
  // own.
  const std::string expected = I32(15) + I32(4) + I32(341) + Str("Mask") + Str("Mask") + Str("") + F32(0.5f) + I32(1) +
                               I32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) + F32(0) +
                               I32(0) + F32(0) + I32(0) + I32(0) + I32(0) + I32(1) + I32(2) +  // the count
                               I32(14) + I32(2) + I32(230) + I32(2) +                          // list header and count
                               I32(15) + I32(4) + I32(111) + wood +                            // first sub-map
                               I32(15) + I32(4) + I32(91) + Str("") + Str("") + Str("") + F32(1.0f) +
                               std::string(72, '\0');
  // The empty record's fields after the amount: zeros but the map channel, then a zero count.
  std::string fixed = expected;
  // The last 72 bytes are the 18 words after the amount. The map channel is the 17th of them, 64
  // bytes in, so one word is overwritten and the length stays the same.
  fixed.replace(fixed.size() - 72 + 64, 4, I32(1));
  EXPECT_EQ(bytes, fixed);

  const std::string text = StreamBytes(Text, [&](ZR_Stream& s) { mask->Write(&s); });
  // Depth shows as tabs: one for the record's keys, two for the list's, three for those of a
  // sub-map.
  EXPECT_NE(
      text.find(CRLF("\t*BITMAP_MAP_CHANNEL\t1\n\t*TEXTURE_LIST\n\t{\n\t\t*TEXTURE_COUNT\t2\n\t\t*TEXTURE\n\t\t{\n"
                     "\t\t\t*MAP_NAME\tWood01\n")),
      std::string::npos);
  EXPECT_NE(text.find(CRLF("\t\t\t*MAP_AMOUNT\t1.000000\n\t\t\t*MAP_GENERIC\n")), std::string::npos);
  EXPECT_NE(text.find(CRLF("\t\t\t*MAP_NAME\t\n\t\t\t*MAP_CLASS\t\n\t\t\t*BITMAP\t\n\t\t\t*MAP_AMOUNT\t1.000000\n"
                           "\t\t\t*MAP_AMBIENT\n")),
            std::string::npos);
  const std::string end = CRLF("\t\t}\n\t}\n}\n");
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(TextureList, EmptyListWritesNothing) {
  ZR_TextureList list;
  EXPECT_EQ(StreamBytes(Binary, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 0); }), "");
  EXPECT_EQ(StreamBytes(Text, [&](ZR_Stream& s) { EXPECT_EQ(list.Write(&s), 0); }), "");
  EXPECT_EQ(list.Write(nullptr), 0);
}

TEST(TextureRecord, ReadsBackWhatItWrote) {
  auto mask = MaskWithSubMaps();
  TempDir dir;
  auto in = OpenBytes(dir, StreamBytes(Binary, [&](ZR_Stream& s) { mask->Write(&s); }));
  ZR_Texture back;
  // Read takes the type word itself, so the stream must stand at the first byte of the record.
  ASSERT_EQ(back.Read(in.get()), 1);
  EXPECT_EQ(in->Remaining(), 0);
  EXPECT_EQ(back.name, std::optional<std::string>("Mask"));
  EXPECT_EQ(back.amount, 0.5f);
  ASSERT_EQ(back.textures.CountLinks(), 2);
  auto* wood = static_cast<ZR_Texture*>(back.textures.head);
  EXPECT_EQ(wood->bitmap, std::optional<std::string>("wood.tga"));
  EXPECT_EQ(wood->slot, kSlotGeneric);
  EXPECT_EQ(wood->uOffset, 0.5f);
  EXPECT_EQ(wood->invert, 1);
  EXPECT_EQ(wood->filter, 1);
  EXPECT_EQ(wood->mapChannel, 2);
  EXPECT_EQ(static_cast<ZR_Texture*>(wood->next)->amount, 1.0f);
}

TEST(TextureRecord, OlderVersionsLackTheLaterFields) {
  // Version 2: no colour-map flag, no map channel (it stays 1). Version 3: the flag only.
  const std::string common = Str("A") + Str("Bitmap") + Str("a.tga") + F32(1.0f) + I32(1) + I32(0) +
                             std::string(36, '\0') + I32(0) + F32(0) + I32(1);
  struct Case {
    int32_t version;
    std::string tail;
    int32_t colorMap, channel;
  };
  // The tails go on after the invert flag: filter and sub-map count in version 2, the colour-map
  // flag in front of them from 3, the map channel before the count in 4. A reader that took
  // version 2 for 3 would read 1 as the flag and 0 as the filter, and then find no count.
  const Case cases[] = {
      {2, I32(1) + I32(0), 0, 1},
      {3, I32(1) + I32(1) + I32(0), 1, 1},
      {4, I32(1) + I32(1) + I32(3) + I32(0), 1, 3},
  };
  for (const Case& k : cases) {
    TempDir dir;
    // The size word is 0 in each row and Read still has to succeed, so the end of a record must
    // follow from its fields and text lengths.
    auto in = OpenBytes(dir, I32(15) + I32(k.version) + I32(0) + common + k.tail);
    ZR_Texture back;
    ASSERT_EQ(back.Read(in.get()), 1) << k.version;
    EXPECT_EQ(in->Remaining(), 0) << k.version;
    EXPECT_EQ(back.invert, 1);
    EXPECT_EQ(back.colorMapEnable, k.colorMap) << k.version;
    EXPECT_EQ(back.filter, 1) << k.version;
    EXPECT_EQ(back.mapChannel, k.channel) << k.version;
  }
}

TEST(TextureRecord, DamagedInputFailsWithAMessage) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The third row claims a name of 500 bytes where 3 are left; the last one stops right after the
  // amount, 72 bytes short of a full record.
  const Case cases[] = {
      {"cut in the header", I32(15) + I32(4)},
      {"not a texture", I32(8) + I32(4) + I32(0) + std::string(100, '\0')},
      {"name past the end", I32(15) + I32(4) + I32(0) + I32(500) + "abc"},
      {"cut in the fields", I32(15) + I32(4) + I32(0) + Str("a") + Str("b") + Str("c") + F32(1.0f)},
  };
  for (const Case& k : cases) {
    TempDir dir;
    auto in = OpenBytes(dir, k.bytes);
    MessageCapture capture;
    ZR_Texture back;
    EXPECT_EQ(back.Read(in.get()), 0) << k.what;
    ASSERT_EQ(capture.messages.size(), 1u) << k.what;
    EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
  }
}

TEST(TextureList, DamagedListIsReportedAndBadEntriesDropped) {
  // A count far beyond what the file holds is refused before any entry is read.
  {
    TempDir dir;
    auto in = OpenBytes(dir, I32(14) + I32(2) + I32(0) + I32(0x7fffffff) + std::string(40, '\0'));
    MessageCapture capture;
    ZR_TextureList list;
    EXPECT_EQ(list.Read(in.get()), 0);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
    EXPECT_EQ(list.head, nullptr);
  }
  // Two entries of which the second is cut short: the first is kept.
  {
    std::unique_ptr<ZR_Texture> wood(WoodTexture());
    const std::string one = StreamBytes(Binary, [&](ZR_Stream& s) { wood->Write(&s); });
    TempDir dir;
    // The 20 bytes of the second entry hold its header, the name length of 7 and four letters of
    // the name, so reading breaks off inside a text.
    auto in = OpenBytes(dir, I32(14) + I32(2) + I32(0) + I32(2) + one + one.substr(0, 20));
    MessageCapture capture;
    ZR_TextureList list;
    // A broken entry does not fail the list: Read still returns 1, and the loss is noted in the
    // debug text.
    EXPECT_EQ(list.Read(in.get()), 1);
    EXPECT_EQ(list.CountLinks(), 1);
    ASSERT_EQ(capture.debug.size(), 1u);
    EXPECT_EQ(capture.debug[0], "ERROR Reading Texture\n");
  }
}

TEST(TextureRecord, DeepNestingIsRefused) {
  // Each level: a texture with one sub-map, the list header, and so on, far deeper than any
  // scene nests maps.
  std::string bytes;
  const int levels = 2000;
  // One level takes 119 bytes: 12 of header, 15 for three empty texts, 72 zeros from the amount to
  // the map channel, 4 for the count of 1, and 16 for the list header with its own count. The next
  // level is that list's one entry, so 2000 levels fit in 238000 bytes.
  for (int i = 0; i < levels; ++i)
    bytes += I32(15) + I32(4) + I32(0) + Str("") + Str("") + Str("") + std::string(72, '\0') + I32(1) + I32(14) +
             I32(2) + I32(0) + I32(1);
  TempDir dir;
  auto in = OpenBytes(dir, bytes);
  MessageCapture capture;
  ZR_Texture back;
  // The outer record counts as read although something inside it was refused, so the return value
  // alone does not tell that data was lost; the message does.
  EXPECT_EQ(back.Read(in.get()), 1);  // the top levels read; the deepest one is refused
  EXPECT_FALSE(capture.messages.empty());
}

}  // namespace
