// The host's plug-in loader: loads plug-in modules from a plug-in folder and asks their four
// exports for the class descriptors, opens and closes utilities in the command panel, passes
// the user's mouse messages to rollup pages, and calls the functions of published interfaces
// with typed arguments, as the host's scripting language does.
#pragma once

#include <string>
#include <vector>

#include "sdk/plugapi.h"

namespace host {

constexpr const char* kExporterModule = "TarvoldMax.dlu";
constexpr const char* kPhysicsModule = "havokplugins.dlu";
// The strip above each rollup page of the command panel that holds its title (all that a
// rolled-up page shows), in pixels.
constexpr int kRollupTitleHeight = 16;

struct PluginModule {
  std::string path;
  HMODULE handle = nullptr;
  bool isPlugin = false;    // it exports LibDescription, LibNumberClasses, LibClassDesc, LibVersion
  std::string description;  // LibDescription
  ULONG version = 0;        // LibVersion
  std::vector<ClassDesc*> classes;
};

class SDKAPI PluginLoader : public IUtil {
 public:
  PluginLoader() = default;
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;
  // Closes the open utility and unloads the modules, the last loaded first.
  ~PluginLoader() override;

  // Loads folder/fileName with LoadLibraryA (the folder becomes the module search path, so that
  // a module finds its neighbours by name). A plug-in's version must be the host's and its
  // classes are read through its exports. False, with *error naming the file, on failure.
  bool LoadModule(const std::string& folder, const std::string& fileName, std::string* error);
  // The exporter (required, and it must be a plug-in) and the physics module (when present).
  bool LoadPluginFolder(const std::string& folder, std::string* error);
  const std::vector<PluginModule>& Modules() const { return modules; }
  const PluginModule* FindModule(const std::string& fileName) const;

  ClassDesc* FindClass(SClass_ID superClass, Class_ID id) const;

  // The published interface with this ID, or none.
  FPInterface* FindInterface(Interface_ID id) const;
  // Calls a function of a published interface by its internal name. The arguments must match
  // the function's description in number and types. True when the function ran (status
  // FPS_OK), with its result in *result; otherwise false and *error says why.
  bool CallFunction(Interface_ID id, const std::string& function, const std::vector<FPValue>& args, FPValue* result,
                    std::string* error, TimeValue t = 0);

  // Opens the utility of that class in the command panel of the current scene (Create, then
  // BeginEditParams with the core interface and this loader); an open utility is closed first.
  bool OpenUtility(Class_ID id, std::string* error);
  // Closes the open utility (EndEditParams, then DeleteThis), if any.
  void CloseUtility() override;
  UtilityObj* OpenUtilityObject() const { return utility; }

  // The open rollup page with that title in the current scene's command panel, or none.
  HWND RollupPage(const std::string& title) const;
  // A mouse message at (x, y) in a rollup page, as the user's pointer sends it.
  LRESULT SendMouseMessage(HWND page, UINT message, int x, int y, WPARAM keys = 0);

 private:
  std::vector<PluginModule> modules;
  UtilityObj* utility = nullptr;
  Interface* utilityHost = nullptr;
};

// The folder of the running program: the host's plug-in folder unless it is given one.
SDKAPI std::string ProgramFolder();

// A text naming an interface ID: "(0x71ce5c97, 0x58de01d4)".
SDKAPI std::string InterfaceIdText(Interface_ID id);

}  // namespace host
