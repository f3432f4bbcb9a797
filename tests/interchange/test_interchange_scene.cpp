// Interchange files into the host's scene model: small source files written here, read through
// the host's loader choice, and what the scene then holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "host/scene/materials.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"
#include "tests/support/interchange_files.h"

namespace {

std::unique_ptr<host::Scene> Load(const std::string& path, host::LoadOptions options = {},
                                  std::string* information = nullptr) {
  std::string error;
  auto scene = host::LoadScene(path, options, &error, information);
  EXPECT_NE(scene, nullptr) << error;
  return scene;
}

host::Node* NodeOf(host::Scene& scene, const std::string& name) {
  host::Node* n = scene.FindHostNode(name);
  EXPECT_NE(n, nullptr) << "no node " << name;
  return n;
}

// The node's object as a T (a failure when it is none or another kind).
template <class T>
T* ObjectOf(host::Node* node) {
  auto* object = dynamic_cast<T*>(node ? node->object : nullptr);
  EXPECT_NE(object, nullptr) << "no such object on " << (node ? node->name : "(no node)");
  return object;
}

Mesh& MeshOf(host::Node* node) {
  static Mesh none;
  auto* tri = ObjectOf<TriObject>(node);
  return tri ? tri->mesh : none;
}

// The names of a node's children, in order.
std::vector<std::string> Children(host::Node* n) {
  std::vector<std::string> names;
  for (host::Node* c : n->children) names.push_back(c->name);
  return names;
}

const Matrix3 kUpright(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0), Point3(0, 0, 0));

// A triangle with normals and texture coordinates: positions, normals, uvs, indices (108 bytes).
const std::string kTriangle = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Floats({0, 0, 1, 0, 0, 1, 0, 0, 1}) +
                              Floats({0, 0, 1, 0, 0, 1}) + U32s({0, 1, 2});
const char* const kTriangleViews =
    R"("bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                       {"buffer": 0, "byteOffset": 72, "byteLength": 24}, {"buffer": 0, "byteOffset": 96, "byteLength": 12}],
       "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                     {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
                     {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC2"},
                     {"bufferView": 3, "componentType": 5125, "count": 3, "type": "SCALAR"}])";

TEST(InterchangeScene, GltfHierarchyTexturesExtrasAndCamera) {
  TempDir dir;
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "bump pixels";
  WriteFile(dir.file("wood.png"), "wood pixels");
  WriteFile(dir.file("scene.gltf"), GltfWithBuffer(std::string(R"({"asset": {"version": "2.0"}, "scene": 0,
    "scenes": [{"nodes": [0, 3, 4]}],
    "nodes": [{"name": "Base", "mesh": 0, "translation": [0, 2, 0], "children": [1, 2], "extras": {"Mass": 12.5, "Proxy": "Box"}},
              {"name": "Grip", "translation": [1, 0, 0], "extras": {"tarvold": "attachment", "Slot": 2}},
              {"name": "Info", "extras": {"tarvold": "dataTag", "Arena": "Showroom"}},
              {"name": "Cam", "camera": 0, "translation": [0, 1, 5]},
              {"name": "Empty"}],
    "cameras": [{"type": "perspective", "perspective": {"aspectRatio": 2.0, "yfov": 0.5, "znear": 0.1, "zfar": 50}}],
    "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
    "materials": [{"name": "Wood", "doubleSided": true, "normalTexture": {"index": 1},
                   "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "baseColorFactor": [0.8, 0.6, 0.4, 1]}}],
    "textures": [{"source": 0}, {"source": 1}],
    "images": [{"uri": "wood.png"}, {"name": "bumps", "uri": "data:image/png;base64,)") +
                                                       Base64(png) + R"("}],
    "buffers": [@BUFFER@], )" + kTriangleViews + "}",
                                                   kTriangle));
  auto scene = Load(dir.file("scene.gltf"));
  ASSERT_TRUE(scene);

  // The file's three top-level nodes stand in the scene root, the file's own root being the scene.
  EXPECT_EQ(Children(static_cast<host::Node*>(scene->GetRootNode())),
            (std::vector<std::string>{"Base", "Cam", "Empty"}));
  host::Node* base = NodeOf(*scene, "Base");
  EXPECT_EQ(Children(base), (std::vector<std::string>{"Grip", "Info"}));
  // Y-up: each node's own frame is turned upright, so the unrotated nodes stay unrotated (glTF
  // y = 2 is the host's z = 2).
  ExpectNear(base->GetNodeTM(0), TransMatrix(Point3(0, 0, 2)));
  ExpectNear(NodeOf(*scene, "Grip")->transform.matrix, TransMatrix(Point3(1, 0, 0)));
  EXPECT_EQ(scene->unitSystem, UNITS_METERS);
  EXPECT_EQ(scene->unitScale, 1.0);

  // Extras: user properties; "tarvold" makes the helper kind and is not among them.
  EXPECT_EQ(base->userProps, "Mass = 12.5\r\nProxy = Box");
  struct HelperCase {
    const char* node;
    Class_ID cid;
    const char* props;
  };
  for (const HelperCase& h : {HelperCase{"Grip", Class_ID(POINTHELP_CLASS_ID, 0), "Slot = 2"},
                              HelperCase{"Info", DATATAG_CLASS_ID, "Arena = Showroom"},
                              HelperCase{"Empty", Class_ID(DUMMY_CLASS_ID, 0), ""}}) {
    host::Node* n = NodeOf(*scene, h.node);
    ASSERT_NE(n->object, nullptr) << h.node;
    EXPECT_EQ(n->object->SuperClassID(), HELPER_CLASS_ID) << h.node;
    EXPECT_EQ(n->object->ClassID(), h.cid) << h.node;
    EXPECT_EQ(n->userProps, h.props) << h.node;
  }

  // The material: base colour as the diffuse colour and bitmap, the normal map as the bump.
  auto* wood = dynamic_cast<host::StandardMtl*>(base->material);
  ASSERT_NE(wood, nullptr);
  EXPECT_EQ(wood->v.name, "Wood");
  EXPECT_TRUE(wood->v.twoSided);
  ExpectNear(Point3(wood->v.diffuse.r, wood->v.diffuse.g, wood->v.diffuse.b), Point3(0.8f, 0.6f, 0.4f));
  auto* diffuse = dynamic_cast<host::HostBitmap*>(wood->v.slots[1].map);
  ASSERT_NE(diffuse, nullptr);
  EXPECT_EQ(diffuse->file, dir.file("wood.png"));
  // The embedded image is a file of its own, named after the image, with its bytes.
  auto* bump = dynamic_cast<host::HostBitmap*>(wood->v.slots[8].map);
  ASSERT_NE(bump, nullptr);
  EXPECT_EQ(std::filesystem::path(bump->file).filename(), "bumps.png");
  EXPECT_EQ(ReadFile(bump->file), png);
  const std::string embeddedFolder = std::filesystem::path(bump->file).parent_path();
  scene.reset();
  EXPECT_FALSE(std::filesystem::exists(embeddedFolder)) << "the scene's folder outlives it";
}

// A binary glTF of one triangle per embedded PNG image, each image called by its name.
std::string TrianglesOfEmbeddedImages(const std::vector<std::string>& names, const std::string& png) {
  std::string bin = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + U32s({0, 1, 2});
  std::string nodes, meshes, materials, textures, images, views = R"({"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 12})";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string n = std::to_string(i), sep = i ? ", " : "";
    nodes += sep + R"({"name": "T)" + n + R"(", "mesh": )" + n + "}";
    meshes += sep + R"({"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": )" + n + "}]}";
    materials += sep + R"({"pbrMetallicRoughness": {"baseColorTexture": {"index": )" + n + "}}}";
    textures += sep + R"({"source": )" + n + "}";
    images += sep + R"({"name": ")" + names[i] + R"(", "bufferView": )" + std::to_string(i + 2) +
              R"(, "mimeType": "image/png"})";
    views += R"(, {"buffer": 0, "byteOffset": )" + std::to_string(bin.size()) + R"(, "byteLength": )" +
             std::to_string(png.size()) + "}";
    bin += png;
  }
  std::string top;
  for (size_t i = 0; i < names.size(); ++i) top += (i ? ", " : "") + std::to_string(i);
  return Glb(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [)" + top + R"(]}], "nodes": [)" +
                 nodes + R"(], "meshes": [)" + meshes + R"(], "materials": [)" + materials + R"(], "textures": [)" +
                 textures + R"(], "images": [)" + images + R"(], "buffers": [{"byteLength": )" +
                 std::to_string(bin.size()) + R"(}], "bufferViews": [)" + views + R"(], "accessors": [
                 {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                 {"bufferView": 1, "componentType": 5125, "count": 3, "type": "SCALAR"}]})",
             bin);
}

// Embedded images named alike are numbered; a name too long for a file is shortened.
TEST(InterchangeScene, EmbeddedTexturesGetFileNamesOfTheirOwn) {
  TempDir dir;
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
  const std::string longName(300, 'x');
  WriteFile(dir.file("named.glb"), TrianglesOfEmbeddedImages({"crate", "crate", "crate", longName}, png));
  auto scene = Load(dir.file("named.glb"));
  ASSERT_TRUE(scene);
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    auto* mtl = dynamic_cast<host::StandardMtl*>(NodeOf(*scene, "T" + std::to_string(i))->material);
    ASSERT_NE(mtl, nullptr);
    auto* bitmap = dynamic_cast<host::HostBitmap*>(mtl->v.slots[1].map);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(ReadFile(bitmap->file), png) << bitmap->file;
    files.push_back(std::filesystem::path(bitmap->file).filename());
  }
  // 200 characters at most: 196 and ".png".
  EXPECT_EQ(files,
            (std::vector<std::string>{"crate.png", "crate_2.png", "crate_3.png", std::string(196, 'x') + ".png"}));
}

TEST(InterchangeScene, GltfCameraLooksDownItsNodeAtATarget) {
  TempDir dir;
  WriteFile(dir.file("cam.gltf"), R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Cam", "camera": 0, "translation": [0, 1, 5]}],
    "cameras": [{"type": "perspective", "perspective": {"aspectRatio": 2.0, "yfov": 0.5, "znear": 0.1, "zfar": 50}}]})");
  auto scene = Load(dir.file("cam.gltf"));
  ASSERT_TRUE(scene);
  host::Node* cam = NodeOf(*scene, "Cam");
  auto* camera = ObjectOf<host::HostCamera>(cam);
  ASSERT_TRUE(camera);
  // Horizontal angle of a vertical 0.5 at aspect 2: 2 atan(2 tan 0.25) = 0.944316.
  EXPECT_NEAR(camera->state.fov, 0.944316f, 1e-5f);
  EXPECT_EQ(camera->state.manualClip, 1);
  EXPECT_FLOAT_EQ(camera->state.hither, 0.1f);
  EXPECT_FLOAT_EQ(camera->state.yon, 50.0f);
  // glTF cameras look down their node's -Z, as the host's do: the target is 1 unit ahead.
  ASSERT_NE(cam->target, nullptr);
  EXPECT_EQ(cam->target->name, "Cam.Target");
  EXPECT_EQ(cam->target->parent, cam);
  ExpectNear(cam->target->transform.matrix, TransMatrix(Point3(0, 0, -1)));
  EXPECT_FLOAT_EQ(camera->state.tdist, 1.0f);
  // Placed upright: glTF (0, 1, 5) is the host's (0, -5, 1).
  ExpectNear(cam->GetNodeTM(0).GetTrans(), Point3(0, -5, 1));
}

// A cube of 8 corners and two materials: four sides whose texture wraps once around (a seam
// where u = 1 meets u = 0), and two caps.
TEST(InterchangeScene, ObjSharesPositionsKeepsTheSeamAndMakesAMultiMaterial) {
  TempDir dir;
  WriteFile(dir.file("side.png"), "side pixels");
  WriteFile(dir.file("cube.mtl"),
            "newmtl Side\nKd 0.8 0.6 0.4\nNs 96\nmap_Kd side.png\nnewmtl Cap\nKd 0.2 0.2 0.2\nd 0.5\n");
  WriteFile(dir.file("cube.obj"),
            "mtllib cube.mtl\no Crate\n"
            "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
            "vt 0 0\nvt 0.25 0\nvt 0.5 0\nvt 0.75 0\nvt 1 0\nvt 0 1\nvt 0.25 1\nvt 0.5 1\nvt 0.75 1\nvt 1 1\n"
            "usemtl Side\nf 1/1 2/2 6/7 5/6\nf 2/2 3/3 7/8 6/7\nf 3/3 4/4 8/9 7/8\nf 4/4 1/5 5/10 8/9\n"
            "usemtl Cap\nf 5/1 6/5 7/10 8/6\nf 1/1 4/6 3/10 2/5\n");
  auto scene = Load(dir.file("cube.obj"));
  ASSERT_TRUE(scene);
  host::Node* crate = NodeOf(*scene, "Crate");
  Mesh& mesh = MeshOf(crate);
  EXPECT_EQ(mesh.getNumVerts(), 8);
  ASSERT_EQ(mesh.getNumFaces(), 12);
  // The texture coordinates by value: u 0, 0.25, ... 1 at v 0 and 1; the caps' corners are among them.
  EXPECT_EQ(mesh.getNumTVerts(), 10);
  // No normals in the file: smooth, by smoothing group.
  for (const Face& f : mesh.faces) EXPECT_EQ(f.smGroup, 1u);
  mesh.buildNormals();
  EXPECT_EQ(mesh.getRVert(0).rFlags & SPECIFIED_NORMAL, 0u);

  auto* multi = crate->material;
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->ClassID(), Class_ID(MULTI_CLASS_ID, 0));
  ASSERT_EQ(multi->NumSubMtls(), 2);
  std::map<std::string, int> facesBy;
  for (const Face& f : mesh.faces) {
    Mtl* sub = multi->GetSubMtl(f.getMatID());
    ASSERT_NE(sub, nullptr);
    ++facesBy[sub->GetName()];
  }
  EXPECT_EQ(facesBy, (std::map<std::string, int>{{"Cap", 4}, {"Side", 8}}));
  // The seam: the corner (-1, -1, -1) has u = 0 on the front and u = 1 on the left side.
  const int sideId = multi->GetSubMtl(0)->GetName() == "Side" ? 0 : 1;
  std::set<float> seamU;
  for (int f = 0; f < 12; ++f)
    for (int k = 0; k < 3; ++k)
      if (mesh.verts[mesh.faces[f].v[k]] == Point3(-1, -1, -1) && mesh.faces[f].getMatID() == sideId)
        seamU.insert(mesh.tVerts()[mesh.tvFace()[f].t[k]].x);
  EXPECT_EQ(seamU, (std::set<float>{0.0f, 1.0f}));

  auto* side = dynamic_cast<host::StandardMtl*>(multi->GetSubMtl(sideId));
  auto* cap = dynamic_cast<host::StandardMtl*>(multi->GetSubMtl(1 - sideId));
  ASSERT_TRUE(side && cap);
  // Ns 96 as a glossiness: log2(96) / 10.
  EXPECT_NEAR(side->v.shininess, 0.658496f, 1e-5f);
  EXPECT_FLOAT_EQ(cap->v.transparency, 0.5f);
  auto* bitmap = dynamic_cast<host::HostBitmap*>(side->v.slots[1].map);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->file, dir.file("side.png"));
}

// A Z-up COLLADA file with a point light and a spot light.
TEST(InterchangeScene, ColladaLights) {
  TempDir dir;
  WriteFile(dir.file("lights.dae"), R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
  <library_lights>
    <light id="Lamp-light" name="Lamp"><technique_common><point><color>2 1 0.5</color>
      <constant_attenuation>1</constant_attenuation><linear_attenuation>0</linear_attenuation>
      <quadratic_attenuation>0.0255</quadratic_attenuation></point></technique_common></light>
    <light id="Spot-light" name="Spot"><technique_common><spot><color>0.5 0.5 0.5</color>
      <constant_attenuation>1</constant_attenuation><linear_attenuation>0.5</linear_attenuation>
      <quadratic_attenuation>0</quadratic_attenuation><falloff_angle>40</falloff_angle>
      <falloff_exponent>0</falloff_exponent></spot></technique_common></light>
  </library_lights>
  <library_visual_scenes><visual_scene id="Scene" name="Scene">
    <node id="Lamp" name="Lamp"><translate>1 2 3</translate><instance_light url="#Lamp-light"/></node>
    <node id="Spot" name="Spot"><translate>0 0 5</translate><instance_light url="#Spot-light"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)");
  auto scene = Load(dir.file("lights.dae"));
  ASSERT_TRUE(scene);
  // Z-up in the file: Assimp's turn to Y-up and ours back leave the lamp where the file has it.
  host::Node* lamp = NodeOf(*scene, "Lamp");
  ExpectNear(lamp->GetNodeTM(0), TransMatrix(Point3(1, 2, 3)));
  auto* point = ObjectOf<host::HostLight>(lamp);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->state.type, OMNI_LGT);
  // (2, 1, 0.5): the brightest component is the multiplier.
  EXPECT_FLOAT_EQ(point->state.intens, 2.0f);
  ExpectNear(Point3(point->state.color.r, point->state.color.g, point->state.color.b), Point3(1, 0.5f, 0.25f));
  // 1 + 0.0255 d^2 = 256 at d = 100.
  EXPECT_EQ(point->state.useAtten, 1);
  EXPECT_NEAR(point->state.attenEnd, 100.0f, 1e-3f);

  host::Node* spotNode = NodeOf(*scene, "Spot");
  auto* spot = ObjectOf<host::HostLight>(spotNode);
  ASSERT_TRUE(spot);
  EXPECT_EQ(spot->state.type, SPOT_LGT);
  EXPECT_FLOAT_EQ(spot->state.intens, 1.0f);
  ExpectNear(Point3(spot->state.color.r, spot->state.color.g, spot->state.color.b), Point3(0.5f, 0.5f, 0.5f));
  // 1 + 0.5 d = 256 at d = 510.
  EXPECT_NEAR(spot->state.attenEnd, 510.0f, 1e-3f);
  EXPECT_LE(spot->state.hotsize, spot->state.fallsize);
  // It shines down its node's -Z, as COLLADA's lights do: the node keeps the file's frame.
  ExpectNear(spotNode->GetNodeTM(0), TransMatrix(Point3(0, 0, 5)));
}

TEST(InterchangeScene, GltfSpotConeAnglesAreFromTheAxis) {
  TempDir dir;
  WriteFile(dir.file("spot.gltf"), R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "extensionsUsed": ["KHR_lights_punctual"],
    "extensions": {"KHR_lights_punctual": {"lights": [{"type": "spot", "color": [1, 0.5, 0.25], "intensity": 4, "range": 20,
                   "spot": {"innerConeAngle": 0.25, "outerConeAngle": 0.5}}]}},
    "nodes": [{"name": "Spot", "translation": [0, 5, 0], "extensions": {"KHR_lights_punctual": {"light": 0}}}]})");
  auto scene = Load(dir.file("spot.gltf"));
  ASSERT_TRUE(scene);
  host::Node* node = NodeOf(*scene, "Spot");
  auto* spot = ObjectOf<host::HostLight>(node);
  ASSERT_TRUE(spot);
  // Full angles in degrees: 2 x 0.25 rad = 28.6479, 2 x 0.5 rad = 57.2958.
  EXPECT_NEAR(spot->state.hotsize, 28.6479f, 1e-3f);
  EXPECT_NEAR(spot->state.fallsize, 57.2958f, 1e-3f);
  EXPECT_FLOAT_EQ(spot->state.intens, 4.0f);
  ExpectNear(Point3(spot->state.color.r, spot->state.color.g, spot->state.color.b), Point3(1, 0.5f, 0.25f));
  EXPECT_EQ(spot->state.useAtten, 1);
  EXPECT_FLOAT_EQ(spot->state.attenEnd, 20.0f);
  // The extension's bookkeeping is not a user property.
  EXPECT_EQ(node->userProps, "");
}

// A text FBX file of a Z-up scene in inches (2.54 cm to the unit) with one null node whose
// user-defined properties make it an attachment point.
TEST(InterchangeScene, FbxUserPropertiesAxesAndUnits) {
  TempDir dir;
  WriteFile(dir.file("grip.fbx"), R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}
GlobalSettings:  {
	Version: 1000
	Properties70:  {
		P: "UpAxis", "int", "Integer", "",2
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",1
		P: "FrontAxisSign", "int", "Integer", "",-1
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
		P: "UnitScaleFactor", "double", "Number", "",2.54
	}
}
Objects:  {
	Model: 1000, "Model::Grip01", "Null" {
		Version: 232
		Properties70:  {
			P: "Lcl Translation", "Lcl Translation", "", "A",1,2,3
			P: "UDP3DSMAX", "KString", "", "U", "tarvold = attachment&cr;&lf;Slot = 2"
			P: "Mass", "double", "Number", "U",12.5
		}
	}
}
Connections:  {
	C: "OO",1000,0
}
)");
  auto scene = Load(dir.file("grip.fbx"));
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->unitSystem, UNITS_CENTIMETERS);
  EXPECT_DOUBLE_EQ(scene->unitScale, double(2.54f));
  host::Node* grip = NodeOf(*scene, "Grip01");
  // Z-up already: the node stands as the file has it.
  ExpectNear(grip->GetNodeTM(0), TransMatrix(Point3(1, 2, 3)));
  ASSERT_NE(grip->object, nullptr);
  EXPECT_EQ(grip->object->ClassID(), Class_ID(POINTHELP_CLASS_ID, 0));
  // The user-defined lines, then the custom property; none of FBX's own properties.
  EXPECT_EQ(grip->userProps, "Slot = 2\r\nMass = 12.5");
}

TEST(InterchangeScene, NamesGivenTwiceAreNumberedPastEveryNameOfTheFile) {
  TempDir dir;
  WriteFile(dir.file("names.gltf"), R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1, 2, 3]}],
    "nodes": [{"name": "A"}, {"name": "A"}, {"name": "A_2"}, {"name": "A"}]})");
  auto scene = Load(dir.file("names.gltf"));
  ASSERT_TRUE(scene);
  EXPECT_EQ(Children(static_cast<host::Node*>(scene->GetRootNode())),
            (std::vector<std::string>{"A", "A_3", "A_2", "A_4"}));
}

// A node turning a quarter about glTF's Y in 2 seconds, moved to (1, 2, 3) from 1 second on.
TEST(InterchangeScene, AnimationBecomesKeysAtEveryTimeOfAnyChannel) {
  TempDir dir;
  const float s = std::sqrt(0.5f);
  const std::string bytes = Floats({0, 2}) + Floats({0, 0, 0, 1, 0, s, 0, s}) + Floats({1}) + Floats({1, 2, 3});
  WriteFile(dir.file("spin.gltf"),
            GltfWithBuffer(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Spin"}],
    "animations": [{"name": "Turn", "samplers": [{"input": 0, "output": 1}, {"input": 2, "output": 3}],
                    "channels": [{"sampler": 0, "target": {"node": 0, "path": "rotation"}},
                                 {"sampler": 1, "target": {"node": 0, "path": "translation"}}]}],
    "buffers": [@BUFFER@],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 8}, {"buffer": 0, "byteOffset": 8, "byteLength": 32},
                    {"buffer": 0, "byteOffset": 40, "byteLength": 4}, {"buffer": 0, "byteOffset": 44, "byteLength": 12}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [2]},
                  {"bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC4"},
                  {"bufferView": 2, "componentType": 5126, "count": 1, "type": "SCALAR", "min": [1], "max": [1]},
                  {"bufferView": 3, "componentType": 5126, "count": 1, "type": "VEC3"}]})",
                           bytes));
  auto scene = Load(dir.file("spin.gltf"));
  ASSERT_TRUE(scene);
  host::Node* spin = NodeOf(*scene, "Spin");
  // Keys at 0, 1 and 2 seconds: 0, 4800 and 9600 ticks; frames 0 to 60 at 30 per second.
  ASSERT_EQ(spin->transform.keys.size(), 3u);
  EXPECT_EQ(spin->transform.keys[0].time, 0);
  EXPECT_EQ(spin->transform.keys[1].time, 4800);
  EXPECT_EQ(spin->transform.keys[2].time, 9600);
  EXPECT_EQ(scene->animRange.Start(), 0);
  EXPECT_EQ(scene->animRange.End(), 60 * 160);
  // At 1 second: 45 degrees about glTF's Y at (1, 2, 3); turned upright (x, y, z) -> (x, -z, y)
  // through the node's frame, that is 45 degrees about the host's Z at (1, -3, 2).
  const float c = std::sqrt(0.5f);
  ExpectNear(spin->GetNodeTM(4800), Matrix3(Point3(c, c, 0), Point3(-c, c, 0), Point3(0, 0, 1), Point3(1, -3, 2)));
  // Before its first key the translation holds it: (1, 2, 3) at 0 seconds, not yet turned.
  ExpectNear(spin->GetNodeTM(0), TransMatrix(Point3(1, -3, 2)));
}

TEST(InterchangeScene, UpAxisOption) {
  TempDir dir;
  WriteFile(dir.file("up.gltf"), R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "N", "translation": [1, 2, 3]}]})");
  struct Case {
    host::UpAxis up;
    Point3 position;
  };
  for (const Case& c : {Case{host::UpAxis::FromFile, Point3(1, -3, 2)}, Case{host::UpAxis::Y, Point3(1, -3, 2)},
                        Case{host::UpAxis::Z, Point3(1, 2, 3)}}) {
    host::LoadOptions options;
    options.up = c.up;
    auto scene = Load(dir.file("up.gltf"), options);
    ASSERT_TRUE(scene);
    ExpectNear(NodeOf(*scene, "N")->GetNodeTM(0).GetTrans(), c.position);
  }
}

TEST(InterchangeScene, HardEdgesKeepTheirNormalsAsSpecifiedNormals) {
  // Two triangles of a fold sharing the edge (0,0,0)-(1,0,0), each with its own flat normal.
  TempDir dir;
  WriteFile(dir.file("fold.gltf"),
            OneMeshGltf("Fold",
                        {{"POSITION", "VEC3", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                         {"NORMAL", "VEC3", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1, 0, 0, -1, 0}}},
                        {0, 1, 2, 3, 5, 4}));
  auto scene = Load(dir.file("fold.gltf"));
  ASSERT_TRUE(scene);
  Mesh& mesh = MeshOf(NodeOf(*scene, "Fold"));
  // The shared edge's two corners differ in their normals: six vertices, none joined.
  ASSERT_EQ(mesh.getNumVerts(), 6);
  mesh.buildNormals();
  for (int f = 0; f < 2; ++f) {
    // The file's +Z and -Y, turned upright with the mesh: (x, y, z) -> (x, -z, y).
    const Point3 expected = f == 0 ? Point3(0, -1, 0) : Point3(0, 0, -1);
    for (int k = 0; k < 3; ++k) {
      RVertex& rv = mesh.getRVert(int(mesh.faces[f].v[k]));
      EXPECT_NE(rv.rFlags & SPECIFIED_NORMAL, 0u);
      ExpectNear(rv.rn.normal, expected);
    }
  }
}

TEST(InterchangeScene, NodesOfOneMeshShareItsObject) {
  TempDir dir;
  std::string gltf = OneMeshGltf("A", {{"POSITION", "VEC3", {0, 0, 0, 1, 0, 0, 0, 1, 0}}}, {0, 1, 2});
  const std::string oneNode = R"("scenes": [{"nodes": [0]}], "nodes": [{"name": "A", "mesh": 0}])";
  ASSERT_NE(gltf.find(oneNode), std::string::npos);
  gltf.replace(
      gltf.find(oneNode), oneNode.size(),
      R"("scenes": [{"nodes": [0, 1]}], "nodes": [{"name": "A", "mesh": 0}, {"name": "B", "mesh": 0, "translation": [5, 0, 0]}])");
  WriteFile(dir.file("twice.gltf"), gltf);
  auto scene = Load(dir.file("twice.gltf"));
  ASSERT_TRUE(scene);
  host::Node* a = NodeOf(*scene, "A");
  host::Node* b = NodeOf(*scene, "B");
  ASSERT_NE(a->object, nullptr);
  EXPECT_EQ(a->object, b->object);
  EXPECT_EQ(MeshOf(b).getNumFaces(), 1);
}

TEST(InterchangeScene, VertexColoursAreChannelZeroAndShown) {
  TempDir dir;
  WriteFile(dir.file("colours.gltf"), OneMeshGltf("Tri",
                                                  {{"POSITION", "VEC3", {0, 0, 0, 1, 0, 0, 0, 1, 0}},
                                                   {"COLOR_0", "VEC4", {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}}},
                                                  {0, 1, 2}));
  auto scene = Load(dir.file("colours.gltf"));
  ASSERT_TRUE(scene);
  host::Node* tri = NodeOf(*scene, "Tri");
  EXPECT_TRUE(tri->vertexColors);
  Mesh& mesh = MeshOf(tri);
  ASSERT_EQ(mesh.getNumVertCol(), 3);
  std::set<std::vector<float>> colours;
  for (int i = 0; i < 3; ++i) colours.insert({mesh.vertCol()[i].x, mesh.vertCol()[i].y, mesh.vertCol()[i].z});
  EXPECT_EQ(colours, (std::set<std::vector<float>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
}

// One node of two meshes, the first with colours: the second's corners are white, as colours
// multiply the material's.
TEST(InterchangeScene, CornersOfAMeshWithoutColoursAreWhite) {
  TempDir dir;
  WriteFile(
      dir.file("two.gltf"),
      GltfWithBuffer(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Two", "mesh": 0}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2, "material": 0},
                               {"attributes": {"POSITION": 0}, "indices": 2, "material": 1}]}],
    "materials": [{"name": "Painted"}, {"name": "Plain"}],
    "buffers": [@BUFFER@],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                    {"buffer": 0, "byteOffset": 72, "byteLength": 12}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
                  {"bufferView": 2, "componentType": 5125, "count": 3, "type": "SCALAR"}]})",
                     Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + Floats({1, 0, 0, 0, 1, 0, 0, 0, 1}) + U32s({0, 1, 2})));
  auto scene = Load(dir.file("two.gltf"));
  ASSERT_TRUE(scene);
  Mesh& mesh = MeshOf(NodeOf(*scene, "Two"));
  ASSERT_EQ(mesh.getNumFaces(), 2);
  EXPECT_EQ(mesh.getNumVerts(), 3);  // the positions are shared
  for (int f = 0; f < 2; ++f) {
    const bool painted = f == 0;
    for (int k = 0; k < 3; ++k) {
      const Point3 p = mesh.verts[mesh.faces[f].v[k]];
      const Point3 expected = !painted               ? Point3(1, 1, 1)
                              : p == Point3(0, 0, 0) ? Point3(1, 0, 0)
                              : p == Point3(1, 0, 0) ? Point3(0, 1, 0)
                                                     : Point3(0, 0, 1);
      ExpectNear(mesh.vertCol()[mesh.vcFace()[f].t[k]], expected);
    }
  }
}

TEST(InterchangeScene, FilesThatCannotBeReadAreNamedWithTheReason) {
  TempDir dir;
  WriteFile(dir.file("cut.gltf"), R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [)");
  std::filesystem::create_directory(dir.file("folder.obj"));
  // A pipe that nothing writes to: opened, it would wait for ever.
  ASSERT_EQ(mkfifo(dir.file("pipe.glb").c_str(), 0600), 0);
  struct Case {
    std::string file;
    std::string reason;  // within the message, after "<file>: "
  };
  for (const Case& c : {Case{"cut.gltf", ""}, Case{"missing.glb", "cannot open the file: No such file or directory"},
                        Case{"folder.obj", "cannot read the file: Is a directory"},
                        Case{"pipe.glb", "not a file that can be read: a pipe, device or socket"}}) {
    std::string error;
    EXPECT_EQ(host::LoadScene(dir.file(c.file), {}, &error), nullptr) << c.file;
    EXPECT_TRUE(error.starts_with(dir.file(c.file) + ": ")) << error;
    EXPECT_GT(error.size(), dir.file(c.file).size() + 2) << "no reason: " << error;
    if (!c.reason.empty()) {
      EXPECT_EQ(error, dir.file(c.file) + ": " + c.reason);
    }
  }
}

// A chain of nodes beside one more top-level node (so that the file's root is the scene).
std::string Chain(int levels) {
  std::string nodes;
  for (int i = 0; i < levels; ++i)
    nodes += "{\"name\": \"N" + std::to_string(i) + "\"" +
             (i + 1 < levels ? ", \"children\": [" + std::to_string(i + 1) + "]" : "") + "}, ";
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, )" + std::to_string(levels) +
         "]}], \"nodes\": [" + nodes + "{\"name\": \"Beside\"}]}";
}

TEST(InterchangeScene, NodesNestAtMost1000LevelsDeep) {
  TempDir dir;
  WriteFile(dir.file("deep.gltf"), Chain(1000));
  EXPECT_TRUE(Load(dir.file("deep.gltf")));
  // Far deeper than a main thread's stack lets Assimp's reader walk: refused all the same.
  for (int levels : {1001, 50000}) {
    WriteFile(dir.file("deeper.gltf"), Chain(levels));
    std::string error;
    EXPECT_EQ(host::LoadScene(dir.file("deeper.gltf"), {}, &error), nullptr) << levels;
    EXPECT_EQ(error, dir.file("deeper.gltf") + ": nodes nest deeper than 1000 levels") << levels;
  }
}

// A COLLADA file of a camera alone: Assimp would add a mesh of bones for viewers to show.
TEST(InterchangeScene, AFileWithoutMeshesGainsNone) {
  TempDir dir;
  WriteFile(dir.file("camera.dae"), R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
  <library_cameras><camera id="c" name="C"><optics><technique_common><perspective><xfov>60</xfov>
    <znear>0.5</znear><zfar>200</zfar></perspective></technique_common></optics></camera></library_cameras>
  <library_visual_scenes><visual_scene id="Scene" name="Scene">
    <node id="Cam" name="Cam"><translate>5 0 0</translate><instance_camera url="#c"/></node>
  </visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#Scene"/></scene>
</COLLADA>
)");
  std::string information;
  auto scene = Load(dir.file("camera.dae"), {}, &information);
  ASSERT_TRUE(scene);
  EXPECT_EQ(information, "");
  std::vector<std::string> names;
  for (host::Node* n : scene->nodes) {
    names.push_back(n->name);
    EXPECT_EQ(dynamic_cast<TriObject*>(n->object), nullptr) << n->name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Cam", "Cam.Target"}));
  auto* camera = ObjectOf<host::HostCamera>(NodeOf(*scene, "Cam"));
  ASSERT_TRUE(camera);
  EXPECT_NEAR(camera->state.fov, PI / 3, 1e-6f);
}

// Motion capture (BVH): a skeleton without meshes, read as its animated nodes; a file of nothing
// at all is still refused.
TEST(InterchangeScene, ASkeletonWithoutMeshesIsItsAnimatedNodes) {
  TempDir dir;
  WriteFile(dir.file("walk.bvh"),
            "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
            "Yrotation\n"
            "  End Site\n  {\n    OFFSET 0 1 0\n  }\n}\nMOTION\nFrames: 2\nFrame Time: 0.0333333\n0 0 0 0 0 0\n3 0 2 0 "
            "0 0\n");
  std::string information;
  auto scene = Load(dir.file("walk.bvh"), {}, &information);
  ASSERT_TRUE(scene);
  EXPECT_EQ(information, "");
  for (host::Node* n : scene->nodes) EXPECT_EQ(dynamic_cast<TriObject*>(n->object), nullptr) << n->name;
  // Frame 1 at 30 frames per second: (3, 0, 2), Y-up, is the host's (3, -2, 0).
  host::Node* hips = NodeOf(*scene, "Hips");
  ExpectNear(hips->GetNodeTM(0).GetTrans(), Point3(0, 0, 0));
  ExpectNear(hips->GetNodeTM(160).GetTrans(), Point3(3, -2, 0));

  WriteFile(dir.file("nothing.obj"), "# nothing but a comment, and some more words to be long enough\n");
  std::string error;
  EXPECT_EQ(host::LoadScene(dir.file("nothing.obj"), {}, &error), nullptr);
}

// Lists in glTF extras: one line per item, numbered from 0 after the list's name.
TEST(InterchangeScene, ExtrasListsAreNumbered) {
  TempDir dir;
  WriteFile(dir.file("lists.gltf"), R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"name": "Rack", "extras": {"tags": ["wood", "old"], "one": [5], "hold": {"slots": [1, 2]}}}]})");
  auto scene = Load(dir.file("lists.gltf"));
  ASSERT_TRUE(scene);
  EXPECT_EQ(NodeOf(*scene, "Rack")->userProps,
            "tags.0 = wood\r\ntags.1 = old\r\none.0 = 5\r\nhold.slots.0 = 1\r\nhold.slots.1 = 2");
}

// Binary glTF and FBX files are known by their first bytes whatever their names (build caches
// name files by their hash).
TEST(InterchangeScene, BinaryModelFilesAreKnownByTheirContent) {
  TempDir dir;
  const std::string bin = Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}) + U32s({0, 1, 2});
  const std::string glb = Glb(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
    "nodes": [{"name": "Tri", "mesh": 0, "translation": [0, 2, 0]}, {"name": "Beside"}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
    "buffers": [{"byteLength": 48}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5125, "count": 3, "type": "SCALAR"}]})",
                              bin);
  for (const char* name : {"3f9c0a71", "tri.bin", "tri.json"}) {
    WriteFile(dir.file(name), glb);
    auto scene = Load(dir.file(name));
    ASSERT_TRUE(scene) << name;
    // Read as glTF: metres, Y-up (glTF y = 2 is the host's z).
    EXPECT_EQ(scene->unitSystem, UNITS_METERS) << name;
    ExpectNear(NodeOf(*scene, "Tri")->GetNodeTM(0).GetTrans(), Point3(0, 0, 2));
    EXPECT_EQ(MeshOf(NodeOf(*scene, "Tri")).getNumFaces(), 1) << name;
  }
  const std::string fbx = "/usr/share/assimp/models/FBX/box.fbx";
  if (!std::filesystem::exists(fbx)) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::filesystem::copy_file(fbx, dir.file("box-model"));
  auto scene = Load(dir.file("box-model"));
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->unitSystem, UNITS_CENTIMETERS);
}

TEST(InterchangeScene, SceneFilesKeepTheirLoader) {
  TempDir dir;
  // A scene file whatever its name, unless Assimp reads files of that name.
  for (const char* name : {"level.scene.json", "level.json", "level.txt", "level"}) {
    WriteFile(dir.file(name), R"({"version": 1, "nodes": [{"name": "Box01", "object": {"type": "box"}}]})");
    auto scene = Load(dir.file(name));
    ASSERT_TRUE(scene) << name;
    EXPECT_NE(scene->FindNode("Box01"), nullptr) << name;
  }
}

}  // namespace
