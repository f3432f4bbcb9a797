// The stand-in host's live scene: the core interface over a node tree, the objects, materials,
// maps and utilities a scene description file fills it with, plus hooks for hosts and tests.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/scene_api.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/object.h"

namespace host {

class Node;

// A controller that only reports whether its value is animated.
class SDKAPI FlagControl : public Control {
 public:
  explicit FlagControl(bool animated = false) : animated(animated) {}
  BOOL IsAnimated() override { return animated ? TRUE : FALSE; }
  bool animated;
};

class SDKAPI Scene : public Interface {
 public:
  Scene();
  ~Scene() override;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Interface.
  INode* GetRootNode() override;
  TimeValue GetTime() override { return time; }
  Interval GetAnimRange() override { return animRange; }
  TSTR& GetCurFileName() override { return fileName; }
  Texmap* GetEnvironmentMap() override { return environmentMap; }
  Point3 GetBackGround(TimeValue t, Interval& valid) override;
  Control* GetBackGroundController() override { return &backgroundControl; }
  Point3 GetAmbient(TimeValue t, Interval& valid) override;
  Control* GetAmbientController() override { return &ambientControl; }
  HWND GetMAXHWnd() override;
  BOOL ProgressStart(const char* title, BOOL dispBar, LPTHREAD_START_ROUTINE fn, LPVOID arg) override;
  void ProgressEnd() override;
  BOOL GetCancel() override;
  void SetCancel(BOOL sw) override { cancelled = sw != 0; }
  HWND AddRollupPage(HINSTANCE hInst, const char* dlgTemplate, DLGPROC dlgProc, const char* title, LPARAM param = 0,
                     DWORD flags = 0, int category = ROLLUP_CAT_STANDARD) override;
  void DeleteRollupPage(HWND hRollup) override;
  void RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) override;
  const char* GetDir(int which) override;
  Animatable* FindUtility(SClass_ID sid, Class_ID cid) override;

  // The node of that name (the root is not searched), or none.
  INode* FindNode(std::string_view name);
  Node* FindHostNode(std::string_view name);
  // The plug-in configuration folder GetDir(APP_PLUGCFG_DIR) reports (default ".").
  void SetConfigDir(std::string dir) { configDir = std::move(dir); }
  // Makes this the scene GetCOREInterface returns.
  void MakeCurrent();
  void SetTime(TimeValue t) { time = t; }
  // GetCancel answers false for the next n calls, then true.
  void CancelAfterQueries(int n) {
    cancelAfter = n;
    cancelQueries = 0;
  }

  // How many units of the type one scene unit is (GetMasterScale).
  double MasterScale(int type) const;
  // Whether the file is one the scene made itself, such as an embedded texture its loader wrote
  // out: no file of the user's, and gone with the scene.
  virtual bool MadeFile(const std::string& path) const { return false; }

  // Takes ownership of an object, material, map or utility of the scene; returns it.
  template <class T>
  T* Own(std::unique_ptr<T> a) {
    T* raw = a.get();
    owned.push_back(std::move(a));
    return raw;
  }
  // A new node, owned by the scene; the caller links it into the tree.
  Node* NewNode(std::string name);

  // Scene values (see docs/scene-files.md).
  TSTR fileName;
  int frameRate = 30;
  int ticksPerFrame = 160;
  Interval animRange{0, 100 * 160};
  TimeValue time = 0;
  Color background{0.0f, 0.0f, 0.0f};
  Color ambient{0.0f, 0.0f, 0.0f};
  FlagControl backgroundControl;
  FlagControl ambientControl;
  Texmap* environmentMap = nullptr;
  int unitSystem = UNITS_INCHES;
  double unitScale = 1.0;
  // Where the unit came from: the file, the loader's choice for a file without one, or the
  // loader's options.
  enum class UnitOrigin { File, Assumed, Given } unitOrigin = UnitOrigin::File;
  // The files the loader read besides the one it was given (an OBJ file's .mtl, a glTF file's
  // .bin), and those it looked for and did not find, each once, as it named them.
  std::vector<std::string> readFiles;
  std::vector<std::string> missingFiles;
  // The kinds of what the loader's information message names ("missing-bitmap", "dropped-data",
  // "unmapped-texture", "approximated"), none when it has none.
  std::set<std::string> informationKinds;
  std::string configDir = ".";
  std::vector<Mtl*> materials;
  std::vector<Texmap*> maps;
  std::vector<Animatable*> utilities;
  std::vector<Node*> nodes;  // every node but the root, in file order

  // Recorded calls, for tests.
  int progressStarts = 0;
  int progressEnds = 0;
  std::vector<std::string> progressTitles;
  bool cancelled = false;
  int cancelAfter = -1;
  int cancelQueries = 0;
  struct RollupPage {
    HWND hwnd = nullptr;
    HINSTANCE hInst = nullptr;
    int templateId = 0;        // the template given as a number
    std::string templateName;  // or by name
    DLGPROC proc = nullptr;
    std::string title;
    LPARAM param = 0;
    DWORD flags = 0;
    int category = 0;
    bool deleted = false;
  };
  std::vector<RollupPage> rollupPages;
  struct MouseMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<MouseMessage> mouseMessages;

 private:
  std::unique_ptr<Node> root;
  std::vector<std::unique_ptr<Node>> ownedNodes;
  std::vector<std::unique_ptr<Animatable>> owned;
};

}  // namespace host
