// The examples of docs/scene-files.md load: each JSON block of the page goes into the list of
// its section, and the whole is one scene; the blocks of "Top level" and "Physics set-up" are
// whole files.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "tests/support/test_support.h"

namespace {

using json = nlohmann::ordered_json;

// The examples as they are written (numbers in user properties keep their spelling), by list.
struct Examples {
  std::string scene;  // the value of "scene"
  std::map<std::string, std::vector<std::string>> lists;
  std::vector<std::string> wholeFiles;
  int fragments = 0;
  std::string Text() const {
    std::string text = "{\"version\": 1";
    if (!scene.empty()) text += ",\n\"scene\": " + scene;
    for (const auto& [list, items] : lists) {
      text += ",\n\"" + list + "\": [";
      for (size_t i = 0; i < items.size(); ++i) text += (i ? ",\n" : "\n") + items[i];
      text += "]";
    }
    return text + "}";
  }
};

// Every ```json block, each holding one or more JSON values, filed by the "## " heading above it.
Examples ReadExamples(const std::string& page) {
  Examples out;
  std::istringstream lines(page);
  std::string line, section, block;
  bool inBlock = false;
  while (std::getline(lines, line)) {
    if (!inBlock && line.rfind("## ", 0) == 0) section = line.substr(3);
    if (!inBlock && line == "```json") {
      inBlock = true;
      block.clear();
    } else if (inBlock && line == "```") {
      inBlock = false;
      if (section == "Top level" || section == "Physics set-up") {
        out.wholeFiles.push_back(block);
        continue;
      }
      std::istringstream values(block);
      while ((values >> std::ws).peek() != EOF) {
        const auto start = values.tellg();
        json value;
        values >> value;  // one value, to find where it ends
        const std::string text = block.substr(size_t(start), size_t(values.tellg() - start));
        ++out.fragments;
        if (section == "`scene`") {
          EXPECT_TRUE(out.scene.empty()) << "one scene example at most";
          out.scene = text;
        } else if (section == "`nodes`" || section == "Objects") {
          out.lists["nodes"].push_back(text);
        } else if (section == "`materials`" || section == "`maps`" || section == "`utilities`") {
          out.lists[section.substr(1, section.size() - 2)].push_back(text);
        } else {
          ADD_FAILURE() << "an example under \"" << section << "\", which has no list: " << block;
        }
      }
    } else if (inBlock) {
      block += line + "\n";
    }
  }
  EXPECT_FALSE(inBlock) << "a block is not closed";
  return out;
}

TEST(HostSceneDocs, EveryExampleLoads) {
  const std::string page = ReadFile(SourcePath("docs/scene-files.md"));
  ASSERT_FALSE(page.empty());
  const Examples examples = ReadExamples(page);
  ASSERT_FALSE(examples.wholeFiles.empty());
  for (const std::string& file : examples.wholeFiles) {
    std::string error;
    EXPECT_NE(host::LoadSceneText(file, "scene-files.md", &error), nullptr) << error;
  }
  // One example per object kind, and more.
  EXPECT_GE(examples.fragments, 20);
  auto scene = SceneFromJson(examples.Text(), "scene-files.md");
  ASSERT_TRUE(scene);

  // Each kind in its node, with what the page says of it.
  struct Case {
    const char* node;
    SClass_ID superClass;
    const char* className;
  } cases[] = {
      {"Wedge01", GEOMOBJECT_CLASS_ID, "Editable Mesh"},
      {"Crate01", GEOMOBJECT_CLASS_ID, "Box"},
      {"Ball01", GEOMOBJECT_CLASS_ID, "Sphere"},
      {"Barrel01", GEOMOBJECT_CLASS_ID, "Cylinder"},
      {"Sign01", GEOMOBJECT_CLASS_ID, "Plane"},
      {"Line01", SHAPE_CLASS_ID, "Line"},
      {"Spot01", LIGHT_CLASS_ID, "Target Spot"},
      {"Fill01", LIGHT_CLASS_ID, "Omni"},
      {"Camera01", CAMERA_CLASS_ID, "Target Camera"},
      {"Grip01", HELPER_CLASS_ID, "Point"},
      {"Info01", HELPER_CLASS_ID, "DataTag"},
      {"Crates", HELPER_CLASS_ID, "RBCollection"},
      {"Custom01", HELPER_CLASS_ID, "Custom"},
      {"Thing01", 96, "Thing"},
      {"Turntable01", HELPER_CLASS_ID, "Dummy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    INode* node = scene->FindNode(c.node);
    ASSERT_NE(node, nullptr);
    Object* obj = node->EvalWorldState(0).obj;
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->SuperClassID(), c.superClass);
    TSTR className;
    obj->GetClassName(className);
    EXPECT_EQ(className, c.className);
  }
  EXPECT_EQ(scene->FindNode("Sign01")->GetParentNode(), scene->FindNode("Turntable01"));
  TSTR props;
  scene->FindNode("Turntable01")->GetUserPropBuffer(props);
  EXPECT_EQ(props, "Spin = 1.50\r\nLabel = Show piece");
  EXPECT_EQ(GetTicksPerFrame(), 192);  // 4800 / 25
}

}  // namespace
