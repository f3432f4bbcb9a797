// Whole exports of a scene with every kind of node the Direct3D pass converts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/export_driver.h"
#include "format/settings.h"
#include "model/model_file.h"
#include "records/camera.h"
#include "records/geoobject.h"
#include "records/light.h"
#include "records/userdata.h"
#include "tests/support/test_support.h"

namespace {

// Exports scenes with the Y and Z exchange off and on and compares the files with expected text
// and bytes built here. A scene file is loaded and made current, ExportDriver writes it into a
// temporary folder, and the output is then searched as text, read back through ZR_ModelFile or
// matched as raw bytes. The builders of expected transform records take translations that are
// already exchanged, so the tests decide the order of y and z before calling them.
const char* kScene = "tests/scenes/d3d_all_kinds.scene.json";

// A transform record with the identity axes at level 2, its translation printed as row3.
std::string TransformText(const std::string& name, const std::string& row3) {
  // Lines end in a bare newline here because the callers pass the finished block through CRLF
  // once. row3 has to arrive with its three numbers printed and joined by tabs.
  return "\t\t*NODE_TM\n\t\t{\n\t\t\t*NODE_NAME\t" + name + "\n\t\t\t*TM_ROW0 1.000000\t0.000000\t0.000000\n" +
         "\t\t\t*TM_ROW1 0.000000\t1.000000\t0.000000\n\t\t\t*TM_ROW2 0.000000\t0.000000\t1.000000\n" +
         "\t\t\t*TM_ROW3 " + row3 + "\n\t\t}\n";
}

struct Variant {
  bool d3d;
  const char *lamp, *lampTarget, *cam, *camTarget, *hook, *tag;
};
// The second entry is the first with the last two numbers of each row exchanged: the lamp at (0,
// -10, 5) is printed as (0, 5, -10). CommandLineFlag picks the converted entry by index 1, so the
// order matters.
const Variant kVariants[] = {
    {false, "0.000000\t-10.000000\t5.000000", "0.000000\t0.000000\t1.000000", "0.000000\t-20.000000\t10.000000",
     "0.000000\t0.000000\t0.000000", "4.000000\t5.000000\t6.000000", "7.000000\t8.000000\t9.000000"},
    {true, "0.000000\t5.000000\t-10.000000", "0.000000\t1.000000\t0.000000", "0.000000\t10.000000\t-20.000000",
     "0.000000\t0.000000\t0.000000", "4.000000\t6.000000\t5.000000", "7.000000\t9.000000\t8.000000"},
};

// The records of the text form, at level 1 of the object list.
std::string ExpectedText(const Variant& v) {
  // The translations alone depend on the variant: exchanging both rows and columns of an identity
  // matrix gives it back, so the axes need no second form. The colour has red in its lowest byte,
  // so 0x80ff is red 255, green 128, blue 0, and the camera's 0.785398 is 45 degrees in radians.
  return CRLF("\t*LIGHT\n\t{\n\t\t*NODE_NAME\tLamp\n" + TransformText("Lamp", v.lamp) +
              TransformText("Lamp.Target", v.lampTarget) +
              "\t\t*LIGHT_TYPE\tTarget\n\t\t*LIGHT_SHADOWS\tOff\n\t\t*LIGHT_USELIGHT\t1\n"
              "\t\t*LIGHT_SPOTSHAPE\tCircle\n\t\t*LIGHT_COLOR\t0x80ff\n\t\t*LIGHT_INTENS\t1.000000\n"
              "\t\t*LIGHT_ASPECT\t1.000000\n\t\t*LIGHT_HOTSPOT\t43.000000\n\t\t*LIGHT_FALLOFF\t45.000000\n"
              "\t\t*LIGHT_ATTNSTART\t0.000000\n\t\t*LIGHT_ATTNEND\t0.000000\n\t\t*LIGHT_TDIST\t240.000000\n"
              "\t\t*USE FAR ATTENUATION = \t0\n\t}\n"
              "\t*CAMERA\n\t{\n\t\t*NODE_NAME\tCam\n\t\t*CAMERA_TYPE\tTarget\n" +
              TransformText("Cam", v.cam) + TransformText("Cam.Target", v.camTarget) +
              "\t\t*CAMERA_HITHER\t0.000000\n\t\t*CAMERA_YON\t0.000000\n\t\t*CAMERA_NEAR\t0.000000\n"
              "\t\t*CAMERA_FAR\t1000.000000\n\t\t*CAMERA_FOV\t0.785398\n\t\t*CAMERA_TDIST\t160.000000\n\t}\n"
              "\t*ZRID_ATTACHMENTPT\n\t{\n\t\t*NODE_NAME\tHook\n" +
              TransformText("Hook", v.hook) + "\t\tUSER DATA\tSocket = hand\r\nSide = left\n\t}\n" +
              "\t*ZRID_DATA_TAG\n\t{\n\t\t*NODE_NAME\tTag\n" + TransformText("Tag", v.tag) +
              "\t\tUSER DATA\tMass = 2.5\n\t}\n");
}

// Exports the scene file (relative to the source tree) into dir under name; no message shows.
void ExportScene(const std::string& scenePath, const TempDir& dir, const std::string& name) {
  std::string error;
  auto scene = host::LoadSceneFile(SourcePath(scenePath), &error);
  ASSERT_TRUE(scene) << error;
  // ExportTo takes no scene, so the loaded one has to be made current first and stay alive until
  // the export returns.
  scene->MakeCurrent();
  ExportDriver exporter;
  MessageCapture capture;
  ASSERT_TRUE(exporter.ExportTo(0, false, ExportTarget::File(dir.file(name)), exporter.lastReport));
  EXPECT_TRUE(capture.messages.empty());
}

// Returns the first record with both the asked class and the name, or null. A record without a
// name compares unequal and is passed over. The pointer leads into the model's list, so the model
// has to outlive it.
template <class Record>
Record* Find(ZR_ModelFile& model, const std::string& name) {
  for (ZR_Object* r = model.objects.head; r; r = r->next)
    if (auto* record = dynamic_cast<Record*>(r); record && record->name == name) return record;
  return nullptr;
}

// Rows 0 to 2 are the axes and row 3 the translation. The tolerance leaves room for rounding in
// rotated axes, which an exact comparison could reject.
void ExpectRows(const float (&tm)[4][3], const float (&expected)[4][3], const char* label) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tm[r][c], expected[r][c], 1e-5f) << label << " row " << r << " col " << c;
}

}  // namespace

TEST(Direct3DExport, EveryKindInBothForms) {
  const float s30 = 0.5f, c30 = 0.866025404f;
  for (const Variant& v : kVariants) {
    // Has to be in place before ExportScene runs, because the driver reads shared settings and
    // gets none as an argument.
    BothFormSettings settings(v.d3d);
    TempDir dir;
    ExportScene(kScene, dir, "all.zrf");

    // Text: the light, camera, point helper and data tag follow the geometry object, in scene
    // order; targets without objects give no record.
    const std::string text = ReadFile(dir.file("all_txt.zrf"));
    // Tri comes first as the geometry object, then Lamp, Cam, Hook, Tag and Pivot, which makes
    // six. Counting the two targets as well would give eight.
    EXPECT_NE(text.find(CRLF("\t*OBJECT_COUNT\t6\n\t*GEOMOBJECT\n")), std::string::npos);
    const std::string expected = ExpectedText(v);
    const size_t at = text.find(CRLF("\t*LIGHT\n"));
    // Stops here when the light is missing, since substr throws for a start beyond the end of the
    // text.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at, expected.size()), expected) << (v.d3d ? "with --d3d" : "without --d3d");
    const std::string pivot = CRLF("\t*ZRID_ATTACHMENTPT\n\t{\n\t\t*NODE_NAME\tPivot\n");
    EXPECT_EQ(text.substr(at + expected.size(), pivot.size()), pivot);

    // Binary, read back: the same records with the same values.
    ZR_ModelFile model;
    ASSERT_TRUE(model.Read(dir.file("all.zrf"))) << model.error;
    ASSERT_EQ(model.objects.CountLinks(), 6);
    auto* lamp = Find<ZR_Light>(model, "Lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->hasTarget, 1);
    EXPECT_EQ(lamp->color, 0x80ffu);
    // Row 3 is the translation: the lamp's -10 stands in column 1 without the exchange and in
    // column 2 with it.
    EXPECT_FLOAT_EQ(lamp->nodeTM.tm[3][v.d3d ? 2 : 1], -10);
    auto* cam = Find<ZR_Camera>(model, "Cam");
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->nodeTM.tm[3][v.d3d ? 1 : 2], 10);
    auto* tag = Find<ZR_DataTag>(model, "Tag");
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->userData, std::optional<std::string>("Mass = 2.5"));

    // The geometry: vertices and normals with Y and Z exchanged, corner order kept; the scale
    // (2, 3, 4) becomes (2, 4, 3).
    auto* tri = Find<ZR_GeoObject>(model, "Tri");
    ASSERT_TRUE(tri);
    const std::vector<float> vertices =
        v.d3d ? std::vector<float>{0, 0, 0, 1, 0, 0, 0, 0, 1} : std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0};
    EXPECT_EQ(tri->mesh.vertices, vertices);
    EXPECT_EQ(tri->mesh.faces[0], 0);
    EXPECT_EQ(tri->mesh.faces[1], 1);
    EXPECT_EQ(tri->mesh.faces[2], 2);
    // Four normals of three floats each. This is an assertion because the loop below reads up to
    // index 11.
    ASSERT_EQ(tri->mesh.normals.size(), 12u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(tri->mesh.normals[3 * i + 1], v.d3d ? 1 : 0) << "normal " << i;
      EXPECT_FLOAT_EQ(tri->mesh.normals[3 * i + 2], v.d3d ? 0 : 1) << "normal " << i;
    }
    // The exchange swaps rows 1 and 2 as well as columns 1 and 2, so 3 and 4 trade places on the
    // diagonal. The translation row stays where it is and has just its columns swapped.
    const float scaled[4][3] = {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 2, 3}};
    const float scaledD3D[4][3] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 3}, {1, 3, 2}};
    ExpectRows(tri->nodeTM.tm, v.d3d ? scaledD3D : scaled, "Tri");

    // +90 about X, then +30 about Z: axes (c, s, 0), (0, 0, 1), (s, -c, 0) in the host;
    // exchanged on both sides: (c, 0, s), (s, 0, -c), (0, 1, 0).
    auto* pivotPoint = Find<ZR_AttachmentPt>(model, "Pivot");
    ASSERT_TRUE(pivotPoint);
    // The rotation tells a full exchange from a half one: with the columns alone swapped, row 1
    // would be (0, 1, 0) and not (s, 0, -c).
    const float turned[4][3] = {{c30, s30, 0}, {0, 0, 1}, {s30, -c30, 0}, {1, 2, 3}};
    const float turnedD3D[4][3] = {{c30, 0, s30}, {s30, 0, -c30}, {0, 1, 0}, {1, 3, 2}};
    ExpectRows(pivotPoint->nodeTM.tm, v.d3d ? turnedD3D : turned, "Pivot");
    EXPECT_FALSE(pivotPoint->userData);
  }
}

TEST(Direct3DExport, CommandLineFlag) {
  TempDir dir;
  const std::string out = dir.file("cli.zrf");
  // Running the built program covers the parsing of the flag as well. The configuration folder is
  // the test's own temporary one, so settings stored elsewhere stay out of the result. With text
  // as the single form, the named file itself holds the text.
  ASSERT_EQ(RunProgram(ProgramPath("tarvold"), {"export", SourcePath(kScene), "-o", out, "--format", "text", "--d3d",
                                                "-q", "--config-dir", dir.path()}),
            0);
  const std::string text = ReadFile(out);
  const std::string expected = ExpectedText(kVariants[1]);
  EXPECT_NE(text.find(expected), std::string::npos);
}

namespace {

// A transform record with the identity axes and translation t, in the binary form.
std::string TransformBytes(const std::string& name, float x, float y, float z) {
  // The three leading int32 values are the record's header, and the third is the payload size
  // without these 12 bytes. The fixed 53 are the name's 4-byte length, its terminating zero and
  // twelve 4-byte floats: 4 + 1 + 48. Spot01 gives 6 + 53 = 59.
  std::string bytes = I32(17) + I32(2) + I32(int32_t(name.size()) + 53) + Str(name);
  for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, x, y, z}) bytes += F32(v);
  return bytes;
}

}  // namespace

// The example scene's light, camera, point helper and data tag, in both forms, with and
// without the conversion. Text rows print the translation; y and z trade places with it.
TEST(Direct3DExport, ExampleSceneNodeRecords) {
  for (bool d3d : {false, true}) {
    BothFormSettings settings(d3d);
    TempDir dir;
    ExportScene("examples/showroom.scene.json", dir, "showroom.zrf");
    // Feeds both the text rows and the binary ones, so the two forms are held to the same
    // exchange: (120, -120, 160) becomes (120, 160, -120).
    auto yz = [d3d](float x, float y, float z) {
      return d3d ? std::array<float, 3>{x, z, y} : std::array<float, 3>{x, y, z};
    };
    auto row = [&](float x, float y, float z) {
      const auto v = yz(x, y, z);
      char text[96];
      std::snprintf(text, sizeof text, "%f\t%f\t%f", v[0], v[1], v[2]);
      return std::string(text);
    };
    auto bytes = [&](const std::string& name, float x, float y, float z) {
      const auto v = yz(x, y, z);
      return TransformBytes(name, v[0], v[1], v[2]);
    };

    // Colour (1, 0.95, 0.85): 255, trunc(242.75) = 242 = 0xf2, trunc(217.25) = 217 = 0xd9.
    const std::string lightText =
        "\t*LIGHT\n\t{\n\t\t*NODE_NAME\tSpot01\n" + TransformText("Spot01", row(120, -120, 160)) +
        TransformText("Spot01.Target", row(0, 0, 20)) +
        "\t\t*LIGHT_TYPE\tTarget\n\t\t*LIGHT_SHADOWS\tMapped\n\t\t*LIGHT_USELIGHT\t1\n"
        "\t\t*LIGHT_SPOTSHAPE\tCircle\n\t\t*LIGHT_COLOR\t0xd9f2ff\n\t\t*LIGHT_INTENS\t1.200000\n"
        "\t\t*LIGHT_ASPECT\t1.000000\n\t\t*LIGHT_HOTSPOT\t35.000000\n\t\t*LIGHT_FALLOFF\t50.000000\n"
        "\t\t*LIGHT_ATTNSTART\t100.000000\n\t\t*LIGHT_ATTNEND\t400.000000\n\t\t*LIGHT_TDIST\t245.000000\n"
        "\t\t*USE FAR ATTENUATION = \t1\n\t}\n";
    // 50 degrees of field of view: 0.872665 radians.
    const std::string cameraText =
        "\t*CAMERA\n\t{\n\t\t*NODE_NAME\tCamera01\n\t\t*CAMERA_TYPE\tTarget\n" +
        TransformText("Camera01", row(0, -250, 90)) + TransformText("Camera01.Target", row(0, 0, 30)) +
        "\t\t*CAMERA_HITHER\t0.000000\n\t\t*CAMERA_YON\t0.000000\n\t\t*CAMERA_NEAR\t0.000000\n"
        "\t\t*CAMERA_FAR\t1000.000000\n\t\t*CAMERA_FOV\t0.872665\n\t\t*CAMERA_TDIST\t255.000000\n\t}\n";
    const std::string pointText = "\t*ZRID_ATTACHMENTPT\n\t{\n\t\t*NODE_NAME\tGrip01\n" +
                                  TransformText("Grip01", row(0, 0, 42)) +
                                  "\t\tUSER DATA\tAttachment = Handle\r\nSlot = 2\n\t}\n";
    const std::string tagText = "\t*ZRID_DATA_TAG\n\t{\n\t\t*NODE_NAME\tInfo01\n" +
                                TransformText("Info01", row(0, 0, 0)) +
                                "\t\tUSER DATA\tArena = Showroom\r\nSpawnPoints = 4\n\t}\n";
    const std::string text = ReadFile(dir.file("showroom_txt.zrf"));
    // Joining the three blocks before the search also checks that the records follow one another
    // in this order with nothing between them. The tag is searched for on its own, so its place is
    // left open.
    EXPECT_NE(text.find(CRLF(lightText + cameraText + pointText)), std::string::npos) << "d3d " << d3d;
    EXPECT_NE(text.find(CRLF(tagText)), std::string::npos) << "d3d " << d3d;

    // 4 + 7 + (12 + 59) + 4 + (12 + 66) + 48
    const std::string lightBytes = I32(5) + I32(3) + I32(212) + Str("Spot01") + bytes("Spot01", 120, -120, 160) +
                                   I32(1) + bytes("Spot01.Target", 0, 0, 20) + I32(1) + I32(1) + I32(1) +
                                   I32(0xd9f2ff) + Floats({1.2f, 1, 35, 50, 100, 400, 245}) + I32(1);
    // 4 + 9 + (12 + 61) + 4 + (12 + 68) + 28
    const std::string cameraBytes = I32(4) + I32(2) + I32(198) + Str("Camera01") + bytes("Camera01", 0, -250, 90) +
                                    I32(1) + bytes("Camera01.Target", 0, 0, 30) + I32(0) +
                                    Floats({0, 0, 0, 1000, DegToRad(50.0f), 255});
    // 20 + 7 + 59 + 30, and 20 + 7 + 59 + 34
    const std::string pointBytes = I32(21) + I32(2) + I32(116) + Str("Grip01") + bytes("Grip01", 0, 0, 42) +
                                   Str("Attachment = Handle\r\nSlot = 2");
    // In both user data sums the 20 is the name's length field, the nested transform's header and
    // the user data's length field: 4 + 12 + 4. The 34 is the tag's text of 33 characters, its
    // line break counted as two, plus the terminating zero.
    const std::string tagBytes = I32(52) + I32(2) + I32(120) + Str("Info01") + bytes("Info01", 0, 0, 0) +
                                 Str("Arena = Showroom\r\nSpawnPoints = 4");
    const std::string binary = ReadFile(dir.file("showroom.zrf"));
    EXPECT_NE(binary.find(lightBytes + cameraBytes + pointBytes), std::string::npos) << "d3d " << d3d;
    EXPECT_NE(binary.find(tagBytes), std::string::npos) << "d3d " << d3d;
  }
}
