// Bad scene files: each gives one error naming the file and the JSON path, and never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/scene/scene.h"
#include "sdk/maxconst.h"
#include "tests/support/test_support.h"

namespace {

// Loads a text that must be refused and hands back the loader's message for the caller to compare.
// The name "bad.json" passed here is the one that opens the expected messages. A load that
// succeeds is recorded as a failure here, and a refusal without a message comes back as an empty
// string, which matches none of the expected texts.
std::string LoadError(const std::string& json) {
  std::string error;
  auto scene = host::LoadSceneText(json, "bad.json", &error);
  // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, so it does not compile
  // in a function that returns a string. After a failure the function goes on, and the caller
  // still compares whatever message there is.
  EXPECT_EQ(scene, nullptr);
  return error;
}

// A mesh node with 8 vertices and the given faces.
std::string MeshWithFaces(const std::string& faces, const std::string& more = "") {
  // Both arguments are pasted in as raw JSON. The text of faces becomes the value of "faces", and
  // more follows it directly, so it must start with a comma to add further keys to the mesh
  // object. The closing "}}]}" ends the object, the node, the node list and the document. With 8
  // vertices the valid indices are 0 to 7: "[[0,1,2],[0,1,9]]" therefore fails at faces[1], the
  // second face, on index 9.
  return R"({"version": 1, "nodes": [{"name": "M", "object": {"type": "mesh",
      "vertices": [[0,0,0],[1,0,0],[0,1,0],[1,1,0],[0,0,1],[1,0,1],[0,1,1],[1,1,1]],
      "faces": )" +
         faces + more + "}}]}";
}

// Each row is loaded on its own through LoadError, and the start of the message is compared with
// the row's text. Where a row holds more than one fault, the expected text also fixes which is
// reported: "two transform forms" pairs a position with an empty matrix and expects the complaint
// about combining them, not one about missing rows.
TEST(HostLoaderErrors, EachBadFileGivesItsError) {
  struct Case {
    // Only a label for failure output; it takes no part in the comparison.
    const char* what;
    std::string json;
    // The expected start of the message, not always all of it: the first row stops after "invalid
    // JSON: " and the unknown helper class row stops before the list of classes, so the rest may
    // change freely. Columns count from 1. In "{\"version\": 1,,}" the second comma is the 15th
    // character, hence column 15. For a text that is cut short the column is one past its last
    // character: 39 characters give column 40.
    std::string error;
  } cases[] = {
      {"invalid JSON", "{\"version\": 1,,}", "bad.json: line 1, column 15: invalid JSON: "},
      {"number beyond a double", R"({"version": 1, "scene": {"frameRate": 1e309}})",
       "bad.json: line 1, column 43: invalid JSON: number overflow parsing '1e309'"},
      {"no version", "{}", "bad.json: missing required key \"version\""},
      {"other version", R"({"version": 2})", "bad.json: version: unsupported version 2 (expected 1)"},
      // Deep enough to exhaust the stack of a recursive print of the value.
      {"version nested deeply", "{\"version\": " + std::string(200000, '[') + std::string(200000, ']') + "}",
       "bad.json: version: expected the number 1, got an array"},
      {"top level not an object", "[]", "bad.json: expected an object, got an array"},
      {"wrong type", R"({"version": 1, "nodes": {}})", "bad.json: nodes: expected an array, got an object"},
      {"wrong type of a number", R"({"version": 1, "scene": {"frameRate": "30"}})",
       "bad.json: scene.frameRate: expected a number, got a string"},
      {"unknown key", R"({"version": 1, "nodes": [{"name": "A", "colour": [1, 0, 0]}]})",
       "bad.json: nodes[0].colour: unknown key"},
      {"unknown top-level key", R"({"version": 1, "node": []})", "bad.json: node: unknown key"},
      // The parser alone would keep the last of two values for one key: the first must not vanish.
      {"top-level key given twice", R"({"version": 1, "version": 1})", "bad.json: version: key given twice"},
      {"key given twice deep down", R"({"version": 1, "nodes": [{"name": "A"}, {"name": "B",
          "children": [{"name": "C", "transform": {"position": [1, 2, 3], "position": [4, 5, 6]}}]}]})",
       "bad.json: nodes[1].children[0].transform.position: key given twice"},
      {"key given twice after arrays of arrays", R"({"version": 1, "nodes": [{"name": "M", "object": {"type": "mesh",
          "vertices": [[0,0,0],[1,0,0],[0,1,0]], "faces": [[0,1,2]], "uv": {"vertices": [[0,0],[1,0],[0,1]],
          "faces": [[0,1,2]]}, "materialIds": [0], "uv": {}}}]})",
       "bad.json: nodes[0].object.uv: key given twice"},
      {"parameter given twice", R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "shape",
          "paramBlocks": {"0": {"7": 1, "3": 2, "7": 0}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.7: key given twice"},
      {"parameter given twice in two spellings", R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "shape",
          "paramBlocks": {"0": {"7": 1, "007": 0}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.007: parameter 7 is given twice"},
      {"block given twice in two spellings", R"({"version": 1, "utilities": [{"class": "physicsWorld",
          "paramBlocks": {"1": {}, "01": {}}}]})",
       "bad.json: utilities[0].paramBlocks.01: block 1 is given twice"},
      {"missing name", R"({"version": 1, "nodes": [{"object": {"type": "shape"}}]})",
       "bad.json: nodes[0]: missing required key \"name\""},
      {"missing object type", R"({"version": 1, "nodes": [{"name": "A", "object": {}}]})",
       "bad.json: nodes[0].object: missing required key \"type\""},
      {"dangling material", R"({"version": 1, "nodes": [{"name": "A", "material": "Steel"}]})",
       "bad.json: nodes[0].material: no material named \"Steel\""},
      {"dangling target", R"({"version": 1, "nodes": [{"name": "A", "target": "Ghost"}]})",
       "bad.json: nodes[0].target: no node named \"Ghost\""},
      {"own target", R"({"version": 1, "nodes": [{"name": "A", "target": "A"}]})",
       "bad.json: nodes[0].target: a node cannot be its own target"},
      {"dangling map", R"({"version": 1, "materials": [{"name": "M", "maps": {"diffuse": {"map": "Wood"}}}]})",
       "bad.json: materials[0].maps.diffuse.map: no map named \"Wood\""},
      {"dangling node in a parameter table",
       R"({"version": 1, "nodes": [{"name": "A", "object": {"type": "helper", "class": "rigidBodyCollection",
          "paramBlocks": {"0": {"1": {"nodes": ["A", "Gone"]}}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.1.nodes[1]: no node named \"Gone\""},
      {"duplicate node", R"({"version": 1, "nodes": [{"name": "A", "children": [{"name": "A"}]}]})",
       "bad.json: nodes[0].children[0].name: duplicate node name \"A\" (first at nodes[0])"},
      {"duplicate material", R"({"version": 1, "materials": [{"name": "M"}, {"name": "M"}]})",
       "bad.json: materials[1].name: duplicate material name \"M\" (first at materials[0])"},
      {"vertex index out of range", MeshWithFaces("[[0,1,2],[0,1,9]]"),
       "bad.json: nodes[0].object.faces[1]: vertex index 9 out of range (8 vertices)"},
      {"negative vertex index", MeshWithFaces("[[0,-1,2]]"),
       "bad.json: nodes[0].object.faces[0][1]: -1 out of range (0 to 4294967295)"},
      {"non-triangular face", MeshWithFaces("[[0,1,2,3]]"),
       "bad.json: nodes[0].object.faces[0]: a face has 3 vertex indices, got 4"},
      {"uv face index out of range",
       MeshWithFaces("[[0,1,2]]", R"(, "uv": {"vertices": [[0,0],[1,0]], "faces": [[0,1,2]]})"),
       "bad.json: nodes[0].object.uv.faces[0]: vertex index 2 out of range (2 vertices)"},
      {"vertex colour of two components",
       MeshWithFaces("[[0,1,2]]", R"(, "vertexColors": {"vertices": [[1, 0]], "faces": [[0,0,0]]})"),
       "bad.json: nodes[0].object.vertexColors.vertices[0]: expected [x, y, z]"},
      {"colour channel by number of two components",
       MeshWithFaces("[[0,1,2]]", R"(, "mapChannels": {"0": {"vertices": [[1, 0]], "faces": [[0,0,0]]}})"),
       "bad.json: nodes[0].object.mapChannels.0.vertices[0]: expected [x, y, z]"},
      {"uv faces do not match the faces",
       MeshWithFaces("[[0,1,2],[1,2,3]]", R"(, "uv": {"vertices": [[0,0]], "faces": [[0,0,0]]})"),
       "bad.json: nodes[0].object.uv.faces: has 1 entry, the mesh has 2 faces"},
      {"smoothing groups do not match the faces", MeshWithFaces("[[0,1,2]]", R"(, "smoothingGroups": [1, 2])"),
       "bad.json: nodes[0].object.smoothingGroups: has 2 entries, the mesh has 1 face"},
      {"material ID out of range", MeshWithFaces("[[0,1,2]]", R"(, "materialIds": [70000])"),
       "bad.json: nodes[0].object.materialIds[0]: 70000 out of range (0 to 65535)"},
      {"map channel out of range",
       MeshWithFaces("[[0,1,2]]", R"(, "mapChannels": {"100": {"vertices": [], "faces": []}})"),
       "bad.json: nodes[0].object.mapChannels.100: a map channel is a number from 0 to 99"},
      {"vertex not a point",
       R"({"version": 1, "nodes": [{"name": "M", "object": {"type": "mesh", "vertices": [[0,0,0],[1,0,"z"]], "faces": []}}]})",
       "bad.json: nodes[0].object.vertices[1][2]: expected a number, got a string"},
      {"frame rate out of range", R"({"version": 1, "scene": {"frameRate": 0}})",
       "bad.json: scene.frameRate: 0 out of range (1 to 4800)"},
      // A colour of too few plain numbers is a colour of the wrong size, not broken JSON.
      {"colour of two numbers", R"({"version": 1, "scene": {"background": [1, 2]}})",
       "bad.json: scene.background: expected a colour [r, g, b]"},
      {"light colour of one number",
       R"({"version": 1, "nodes": [{"name": "L", "object": {"type": "light", "color": [1]}}]})",
       "bad.json: nodes[0].object.color: expected a colour [r, g, b]"},
      {"unit scale out of range", R"({"version": 1, "scene": {"units": {"scale": -1}}})",
       "bad.json: scene.units.scale: -1 out of range (must be greater than 0)"},
      {"unknown unit", R"({"version": 1, "scene": {"units": {"system": "cubits"}}})",
       "bad.json: scene.units.system: unknown value \"cubits\" (expected one of inches, feet, miles, millimeters, "
       "centimeters, meters)"},
      {"unknown light kind",
       R"({"version": 1, "nodes": [{"name": "L", "object": {"type": "light", "kind": "laser"}}]})",
       "bad.json: nodes[0].object.kind: unknown value \"laser\" (expected one of omni, spot, directional, ambient)"},
      {"key of another object kind",
       R"({"version": 1, "nodes": [{"name": "C", "object": {"type": "camera", "hotspot": 3}}]})",
       "bad.json: nodes[0].object.hotspot: unknown key"},
      {"camera field of view out of range",
       R"({"version": 1, "nodes": [{"name": "C", "object": {"type": "camera", "fov": 180}}]})",
       "bad.json: nodes[0].object.fov: 180.0 out of range (0 to 180 degrees)"},
      {"keys out of order",
       R"({"version": 1, "nodes": [{"name": "A", "transform": {"keys": [{"frame": 5}, {"frame": 5}]}}]})",
       "bad.json: nodes[0].transform.keys[1].frame: keys must come in increasing frame order"},
      {"zero rotation axis",
       R"({"version": 1, "nodes": [{"name": "A", "transform": {"rotation": {"axis": [0, 0, 0], "angle": 5}}}]})",
       "bad.json: nodes[0].transform.rotation.axis: a rotation axis cannot be zero"},
      {"matrix with three rows",
       R"({"version": 1, "nodes": [{"name": "A", "transform": {"matrix": [[1,0,0],[0,1,0],[0,0,1]]}}]})",
       "bad.json: nodes[0].transform.matrix: expected four rows [[ax, ay, az], [bx, by, bz], [cx, cy, cz], [tx, ty, "
       "tz]]"},
      {"two transform forms",
       R"({"version": 1, "nodes": [{"name": "A", "transform": {"position": [0, 0, 0], "matrix": []}}]})",
       "bad.json: nodes[0].transform.position: cannot be combined with \"matrix\""},
      {"two rotation forms",
       R"({"version": 1, "nodes": [{"name": "A", "transform": {"rotation": {"euler": [0, 0, 0], "axis": [1, 0, 0]}}}]})",
       "bad.json: nodes[0].transform.rotation.axis: cannot be combined with \"euler\""},
      {"sub-material cycle", R"({"version": 1, "materials": [{"name": "A", "class": "multi", "subMaterials": ["B"]},
          {"name": "B", "class": "multi", "subMaterials": ["A"]}]})",
       "bad.json: materials[1].subMaterials[0]: material \"A\" would contain itself"},
      {"sub-map of itself", R"({"version": 1, "maps": [{"name": "T", "subMaps": ["T"]}]})",
       "bad.json: maps[0].subMaps[0]: map \"T\" would contain itself"},
      {"other material without its class name",
       R"({"version": 1, "materials": [{"name": "M", "class": "other", "classId": [1, 2]}]})",
       "bad.json: materials[0]: missing required key \"className\""},
      {"unknown helper class",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "ghost"}}]})",
       "bad.json: nodes[0].object.class: unknown helper class \"ghost\" (expected one of "},
      {"disabled pairs on a plain helper",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "dummy", "disabledPairs": []}}]})",
       "bad.json: nodes[0].object.disabledPairs: only a physics collection takes disabledPairs"},
      {"bad parameter value",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "dummy", "paramBlocks": {"0": {"3": "x"}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.3: expected a number, a point [x, y, z], {\"node\": NAME} or "
       "{\"nodes\": [...]}, got a string"},
      {"parameter beyond a float",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "shape", "paramBlocks": {"0": {"3": 1e300}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.3: number out of range"},
      {"bad parameter id",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "shape", "paramBlocks": {"0": {"p": 1}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.p: expected a number from 0 to 32767 as the key"},
      // The physics helpers' parameters that the exporter reads must have the kind it reads.
      {"solver constraints given as one node",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "constraintSolver", "paramBlocks": {"0": {"1": {"node": "H"}}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.1: parameter 1 of this helper is read as a node table {\"nodes\": "
       "[...]}, got a node {\"node\": NAME}"},
      {"hinge body given as a number",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "hinge", "paramBlocks": {"0": {"1": 3}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.1: parameter 1 of this helper is read as a node {\"node\": NAME}, got "
       "a number"},
      {"dashpot strength given as a point",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "dashpot", "paramBlocks": {"0": {"3": [1, 2, 3]}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.3: parameter 3 of this helper is read as a number, got a point [x, y, "
       "z]"},
      {"point-to-point pivot given as a table",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "pointToPoint", "paramBlocks": {"0": {"2": {"nodes": []}}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.2: parameter 2 of this helper is read as a node {\"node\": NAME}, got "
       "a node table"},
      {"wheel flag given as a node",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "classId": [1732407428, 1529360368], "paramBlocks": {"0": {"14": {"node": null}}}}}]})",
       "bad.json: nodes[0].object.paramBlocks.0.14: parameter 14 of this helper is read as a number, got a node"},
      // Classes the exporter takes for its own kinds cannot be claimed by objects of another kind.
      {"other material of the standard class",
       R"({"version": 1, "materials": [{"name": "M", "class": "other", "classId": [2, 0], "className": "X"}]})",
       "bad.json: materials[0].classId: [2, 0] is the standard material's class"},
      {"other map of the bitmap class",
       R"({"version": 1, "maps": [{"name": "T", "class": "other", "classId": [576, 0], "className": "X"}]})",
       "bad.json: maps[0].classId: [576, 0] is the bitmap map's class"},
      {"generic light",
       R"({"version": 1, "nodes": [{"name": "G", "object": {"type": "generic", "superClass": 48, "classId": [1, 0]}}]})",
       "bad.json: nodes[0].object.superClass: a generic object cannot have the light super class"},
      {"generic camera",
       R"({"version": 1, "nodes": [{"name": "G", "object": {"type": "generic", "superClass": 32, "classId": [1, 0]}}]})",
       "bad.json: nodes[0].object.superClass: a generic object cannot have the camera super class"},
      // A file cut in a number: the number may go on, so the end of the text is what is missing.
      {"cut after a whole number", R"({"version": 1, "scene": {"frameRate": 3)",
       "bad.json: line 1, column 40: invalid JSON: unexpected end of the text; expected ',' or '}'"},
      {"cut after the point", R"({"version": 1, "scene": {"frameRate": 1.)",
       "bad.json: line 1, column 41: invalid JSON: unexpected end of the text; expected a digit"},
      {"cut after the sign", R"({"version": 1, "scene": {"frameRate": -)",
       "bad.json: line 1, column 40: invalid JSON: unexpected end of the text; expected a digit"},
      {"cut in the exponent", R"({"version": 1, "scene": {"frameRate": 1e+)",
       "bad.json: line 1, column 42: invalid JSON: unexpected end of the text; expected a digit"},
      {"just beyond the largest double", R"({"version": 1, "scene": {"frameRate": 1.7976931348623159e308}})",
       "bad.json: line 1, column 60: invalid JSON: number overflow parsing '1.7976931348623159e308'"},
      // The model file's texts end at a NUL: a name holding one would be cut short there.
      {"NUL in a node name", R"({"version": 1, "nodes": [{"name": "n\u0000x"}]})",
       "bad.json: nodes[0].name: a text cannot hold a NUL character (\\u0000)"},
      {"NUL in a material name", R"({"version": 1, "materials": [{"name": "\u0000"}]})",
       "bad.json: materials[0].name: a text cannot hold a NUL character (\\u0000)"},
      {"NUL in a map name", R"({"version": 1, "maps": [{"name": "m\u0000"}]})",
       "bad.json: maps[0].name: a text cannot hold a NUL character (\\u0000)"},
      {"NUL in a bitmap's file name", R"({"version": 1, "maps": [{"name": "m", "file": "a.bmp\u0000.exe"}]})",
       "bad.json: maps[0].file: a text cannot hold a NUL character (\\u0000)"},
      {"NUL in the scene's file name", R"({"version": 1, "scene": {"fileName": "s\u0000.max"}})",
       "bad.json: scene.fileName: a text cannot hold a NUL character (\\u0000)"},
      {"NUL in a class name",
       R"({"version": 1, "nodes": [{"name": "H", "object": {"type": "helper", "class": "dummy", "className": "D\u0000"}}]})",
       "bad.json: nodes[0].object.className: a text cannot hold a NUL character (\\u0000)"},
      {"NUL in a user property's key", R"({"version": 1, "nodes": [{"name": "A", "userProps": {"k\u0000": 1}}]})",
       "bad.json: nodes[0].userProps.k\\u0000: a text cannot hold a NUL character (\\u0000)"},
      {"NUL in a user property's value", R"({"version": 1, "nodes": [{"name": "A", "userProps": {"k": "v\u0000"}}]})",
       "bad.json: nodes[0].userProps.k: a text cannot hold a NUL character (\\u0000)"},
  };
  // The checks are not fatal, so one run reports every row that fails and not just the first.
  for (const Case& c : cases) {
    // Adds the row's label to any failure inside this pass, including the one LoadError records
    // itself, whose own line would not tell which row was being loaded.
    SCOPED_TRACE(c.what);
    const std::string error = LoadError(c.json);
    // Compares only as many characters as the row gives. If the message is shorter, substr stops
    // at its end and the comparison fails without throwing. The whole message is printed because
    // the part beyond the expected text would otherwise not be seen.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << "whole error: " << error;
  }
}

// Sub-materials and sub-maps nest at most as deep as the model file reader reads them
// (MAX_MTL_NESTING levels), so that every scene that loads exports to a file that reads back.
// The chain is a0000 -> a0001 -> ..., below "top" when given: the walk, in name order, then
// meets a checked chain again below "top".
std::string Chain(const char* list, const char* subKey, int length, bool top) {
  // The zero padding makes the order of the names the same as the order of the numbers: "a0009"
  // sorts before "a0010", while "a9" would sort after "a10". This holds up to a9999. Every name
  // also sorts before "top", which is what lets the chain be walked before it.
  auto name = [](int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "a%04d", i);
    return std::string(buf);
  };
  // "top" is written first, so it has index 0 in the list although its name sorts last, and each
  // chain item moves up one index. It also adds a level: with top set, a length of 255 makes 256
  // levels.
  std::string items = top ? "{\"name\": \"top\", \"" + std::string(subKey) + "\": [\"a0000\"]}, " : "";
  // Writes every item but the last, each referring to the one after it. For a length of 1 the loop
  // writes nothing.
  for (int i = 0; i + 1 < length; ++i)
    items += "{\"name\": \"" + name(i) + "\", \"" + subKey + "\": [\"" + name(i + 1) + "\"]}, ";
  // The last item refers to nothing, which ends the chain, and has no comma after it, which JSON
  // would refuse. The length must be at least 1: with 0 this would write an item named "a-001".
  items += "{\"name\": \"" + name(length - 1) + "\"}";
  // The text holds one version key and one list and ends in "]}". The combined document further
  // down is cut and joined by relying on this layout.
  return "{\"version\": 1, \"" + std::string(list) + "\": [" + items + "]}";
}

// Checks the limit from both sides: exactly 256 levels must load and 257 must be refused. This is
// done for a plain chain, for a chain reached again from "top", and for materials whose maps carry
// the nesting on. The place named in the error shows at which reference the loader counted the
// level too many.
TEST(HostLoaderErrors, SubMaterialsAndSubMapsNestAtMostAsDeepAsTheReaderReads) {
  struct Case {
    const char* list;
    const char* subKey;
    // The word the message uses for what nests. It equals the list's key in both rows, but is kept
    // apart because one is a place in the JSON and the other is wording.
    const char* kind;
  } cases[] = {{"materials", "subMaterials", "materials"}, {"maps", "subMaps", "maps"}};
  const int limit = MAX_MTL_NESTING;
  // The messages and indices below are written out for 256, as are the lengths 200 and 57. If the
  // constant changes, stop here with a plain reason instead of a row of puzzling mismatches.
  ASSERT_EQ(limit, 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::string error;
    // 256 items, a0000 to a0255, are exactly the allowed number of levels.
    EXPECT_NE(host::LoadSceneText(Chain(c.list, c.subKey, limit, false), "deep.json", &error), nullptr) << error;
    // "top" and 255 items below it are again 256 levels, so the extra item on top has to be
    // counted but must not be counted twice.
    EXPECT_NE(host::LoadSceneText(Chain(c.list, c.subKey, limit - 1, true), "deep.json", &error), nullptr) << error;
    const std::string tail = std::string(": ") + c.kind + " nest deeper than 256 levels";
    // Met while walking down the chain: item 255 refers to the 257th level.
    EXPECT_EQ(LoadError(Chain(c.list, c.subKey, limit + 1, false)),
              "bad.json: " + std::string(c.list) + "[255]." + c.subKey + "[0]" + tail);
    // Met at "top", whose chain below was checked first.
    EXPECT_EQ(LoadError(Chain(c.list, c.subKey, limit, true)),
              "bad.json: " + std::string(c.list) + "[0]." + c.subKey + "[0]" + tail);
  }
  // A material's maps are levels below it: 200 materials above a chain of 57 maps are too deep.
  std::string materials = Chain("materials", "subMaterials", 200, false), maps = Chain("maps", "subMaps", 57, false);
  // Must match, character for character, how Chain writes its last item. If it is not found,
  // replace throws std::out_of_range. The reference to a0199 in the item before does not match,
  // since it stands in an array and not after "name".
  const std::string last = "{\"name\": \"a0199\"}";
  // Hangs the first map below the deepest material. That material is level 200, so map a0000 is
  // level 201 and map a0055 is level 256.
  materials.replace(materials.find(last), last.size(),
                    "{\"name\": \"a0199\", \"maps\": {\"bump\": {\"map\": \"a0000\"}}}");
  // Joins the two documents into one: the closing brace of the first is dropped, and the second is
  // taken from its "maps" key on, with its own closing brace. Its version key is left behind, as a
  // second one would be refused as given twice before any nesting is looked at.
  const std::string both = materials.substr(0, materials.size() - 1) + ", " + maps.substr(maps.find("\"maps\""));
  // The refused reference is the one from a0055, at level 256, to a0056, at level 257. The wording
  // differs from that of the plain chains because the levels are shared between materials and
  // maps.
  EXPECT_EQ(LoadError(both), "bad.json: maps[55].subMaps[0]: materials and their maps nest deeper than 256 levels");
  std::string error;
  // The same document one map shorter: 200 materials and 56 maps are 256 levels and load. The
  // search runs from the end because the materials also have an item named a0055, and find would
  // cut the text there. The new last map has no subMaps, and "]}" closes the list and the
  // document.
  EXPECT_NE(host::LoadSceneText(both.substr(0, both.rfind("{\"name\": \"a0055\"")) + "{\"name\": \"a0055\"}]}",
                                "deep.json", &error),
            nullptr)
      << error;
}

// A NUL byte is no JSON wherever it stands, also after the document (where it once ended the
// file, and what followed was never read): it is named with its offset, from text and files.
TEST(HostLoaderErrors, NulBytesAreRefusedWithTheirOffset) {
  using namespace std::string_literals;
  // The s suffix on the literals keeps their full length; a string made from a plain literal would
  // end at the first NUL and the case would test nothing. A digit placed straight after \0 would
  // be read as part of the octal escape, so new cases need another character there.
  struct Case {
    const char* what;
    std::string json;
    std::string error;
  } cases[] = {
      {"after the document", "{\"version\": 1}\0junk"s, "line 1, column 15: invalid JSON: a NUL byte at offset 14"},
      {"between values", "{\"version\": 1,\n\0\"nodes\": []}"s,
       "line 2, column 1: invalid JSON: a NUL byte at offset 15"},
      {"ending a number", "{\"version\": 1\0}"s, "line 1, column 14: invalid JSON: a NUL byte at offset 13"},
      {"in a string", "{\"version\": 1, \"nodes\": [{\"name\": \"a\0b\"}]}"s,
       "line 1, column 37: invalid JSON: a NUL byte at offset 36"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The message is compared whole here, not by its start, so nothing may follow the offset.
    EXPECT_EQ(LoadError(c.json), "bad.json: " + c.error);
    // The bytes must reach the disk unchanged for the same offsets to hold: a newline widened to
    // two bytes would move the NUL of the second case from 15 to 16.
    WriteFile(dir.file("zero.json"), c.json);
    std::string error;
    EXPECT_EQ(host::LoadSceneFile(dir.file("zero.json"), &error), nullptr);
    // A file is named by the path exactly as it was passed in, not by its last part alone.
    EXPECT_EQ(error, dir.file("zero.json") + ": " + c.error);
  }
}

// Generated geometry that no model file can hold is refused as the scene loads, before any of
// it is built: each sphere of 200 segments makes 19,802 vertices and 39,600 faces, which take
// at least 12 + 32 + 12 x 19,802 + 64 x 39,600 = 2,772,068 bytes (header, counts, positions,
// faces and normals); the 775th brings the scene to 2,148,352,700, beyond the 2,147,483,647 of
// an object list.
TEST(HostLoaderErrors, GeneratedGeometryBeyondAModelFileIsRefused) {
  // Builds a scene of n spheres as one flat list. The names S0, S1 and so on must differ, because
  // a repeated node name is an error of its own and would hide the one wanted here. The raw
  // literal is split inside the name so that the number can go between its quotes.
  auto spheres = [](int n) {
    std::string nodes;
    for (int i = 0; i < n; ++i)
      nodes += (i ? ", " : "") + std::string(R"({"name": "S)") + std::to_string(i) +
               R"(", "object": {"type": "sphere", "segments": 200}})";
    return R"({"version": 1, "nodes": [)" + nodes + "]}";
  };
  std::string error;
  // The largest scene that fits: 774 x 2,772,068 = 2,145,580,632 bytes, which leaves 1,903,015,
  // less than one more sphere needs.
  EXPECT_NE(host::LoadSceneText(spheres(774), "many.json", &error), nullptr) << error;
  // Far more spheres than needed are given, yet the error must name index 774, the 775th, with the
  // total up to that one. This shows that the sum is checked object by object and stops at the
  // first that does not fit, not after adding up all 2000.
  EXPECT_EQ(
      LoadError(spheres(2000)),
      "bad.json: nodes[774].object: the generated geometry does not fit a model file: with this object the scene's "
      "meshes need at least 2148352700 bytes, more than the 2147483647 a model file's object list holds");
}

// A file that cannot be read is named with the platform's reason.
TEST(HostLoaderErrors, UnreadableFilesAreNamedWithTheReason) {
  TempDir dir;
  // A folder fails at a different step on each platform: Windows refuses to open it, while
  // elsewhere the open succeeds and the first read fails. That is why the two expected texts
  // differ in "open" and "read" as well as in the reason.
  struct Case {
    std::string path, error;
  } cases[] = {
    {"/nonexistent/scene.json", "/nonexistent/scene.json: cannot open the file: No such file or directory"},
#if defined(_WIN32)
    {dir.path(), dir.path() + ": cannot open the file: Permission denied"},  // a folder does not open
#else
    {dir.path(), dir.path() + ": cannot read the file: Is a directory"},
#endif
  };
  for (const Case& c : cases) {
    std::string error;
    // The load must fail by returning null with a message, so both results are checked for each
    // path.
    EXPECT_EQ(host::LoadSceneFile(c.path, &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

// Every cut of a good file is a bad file: each must fail cleanly, naming the file.
TEST(HostLoaderErrors, EveryTruncationFailsCleanly) {
  const std::string good = ReadFile(SourcePath("tests/scenes/host_all_kinds.scene.json"));
  // Tells a scene file that could not be read apart from one that does not load, which the next
  // check would otherwise report as a JSON error.
  ASSERT_FALSE(good.empty());
  std::string error;
  // The whole text must load first. If it were bad in itself, every cut could fail for that same
  // reason and the loop would prove nothing about cutting.
  ASSERT_NE(host::LoadSceneText(good, "kinds.json", &error), nullptr) << error;
  // Tries the lengths 0, 7, 14 and so on, starting with the empty text; the step of 7 keeps the
  // number of loads down. Writing n + 1 < size instead of n < size - 1 avoids wrapping around for
  // an empty text, and leaves out the cut that removes only the last byte.
  for (size_t n = 0; n + 1 < good.size(); n += 7) {
    // Without this, a message left from an earlier cut would satisfy the check below even if this
    // load failed silently.
    error.clear();
    // The view has no NUL at its end: the rest of the good file follows directly in memory. A
    // loader that read past the length it is given would find the missing text there.
    auto scene = host::LoadSceneText(std::string_view(good).substr(0, n), "kinds.json", &error);
    if (scene) continue;  // a cut inside trailing blanks still parses
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix. The rest of the message is left open because it depends on where the cut falls.
    EXPECT_EQ(error.rfind("kinds.json: ", 0), 0u) << error;
  }
}

}  // namespace
