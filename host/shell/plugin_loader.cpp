// Plug-in modules, published interfaces and utilities of the stand-in host.
#include "host/shell/plugin_loader.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "host/scene/scene.h"
#include "sdk/maxconst.h"
#include "win32/error_text.h"
#include "win32/exports.h"
#include "win32/host_hooks.h"

// ---- Function publishing ------------------------------------------------------------------

namespace {
// Every published interface, in the order of publication.
std::vector<FPInterfaceDesc*>& Published() {
  // Built on first use, so a descriptor that is a static object can register itself before the
  // globals of this file are set up. The list is complete before such a descriptor's constructor
  // ends, so it also outlives it and is still there for the destructor's erase.
  static std::vector<FPInterfaceDesc*> published;
  return published;
}

// The article is part of the text because CallFunction puts it straight into a sentence: "must be
// a boolean, not an integer".
const char* TypeName(int type) {
  switch (type) {
    case TYPE_INT:
      return "an integer";
    case TYPE_BOOL:
      return "a boolean";
    case TYPE_STRING:
      return "a string";
    default:
      return "a value of an unknown type";
  }
}
}  // namespace

// The description comes as untyped variadic values, so a caller must pass them in exactly the
// order and types read here and end with p_end. A function takes six values (id, name, local name
// id, result type, flags, parameter count) and three more per parameter (name, local name id,
// type): with two parameters, twelve values come before the next function id. A wrong count shifts
// all that follows.
FPInterfaceDesc::FPInterfaceDesc(Interface_ID id, const char* internalName, int descriptionId, ClassDesc* cd,
                                 ULONG flags, ...)
    : ID(id), internal_name(internalName ? internalName : ""), description_id(descriptionId), cd(cd), flags(flags) {
  va_list ap;
  va_start(ap, flags);
  for (int fid = va_arg(ap, int); fid != p_end; fid = va_arg(ap, int)) {
    FPFunctionDef fn;
    fn.id = FunctionID(fid);
    const char* name = va_arg(ap, const char*);
    fn.internalName = name ? name : "";
    fn.localNameId = va_arg(ap, int);
    fn.resultType = va_arg(ap, int);
    fn.flags = ULONG(va_arg(ap, int));
    const int count = va_arg(ap, int);
    for (int i = 0; i < count; ++i) {
      FPParamDef param;
      const char* paramName = va_arg(ap, const char*);
      param.internalName = paramName ? paramName : "";
      param.localNameId = va_arg(ap, int);
      param.type = va_arg(ap, int);
      fn.params.push_back(param);
    }
    functions.push_back(std::move(fn));
  }
  va_end(ap);
  // Published after the functions are filled in, so a lookup finds a complete description. With no
  // class descriptor, this list is the one place the interface is entered.
  Published().push_back(this);
  if (cd) cd->AddInterface(this);
}

FPInterfaceDesc::~FPInterfaceDesc() {
  auto& all = Published();
  // Erasing keeps the order of the others, which decides who wins when two share an ID.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// The pointer leads into this descriptor's own list and lasts no longer than the descriptor. Names
// are compared with their case.
const FPFunctionDef* FPInterfaceDesc::GetFnDef(const std::string& name) const {
  for (const FPFunctionDef& fn : functions)
    if (fn.internalName == name) return &fn;
  return nullptr;
}

// The string comes from the resources of the module that owns the class, so an interface without a
// class has none. A missing string also gives an empty text, and one longer than 255 characters is
// cut to fit the buffer.
std::string FPInterfaceDesc::GetRsrcString(int id) const {
  char buffer[256];
  HINSTANCE module = cd ? cd->HInstance() : nullptr;
  if (!module || !LoadStringA(module, UINT(id), buffer, int(sizeof buffer))) return {};
  return buffer;
}

FPInterface* GetCOREInterface(Interface_ID id) {
  for (FPInterfaceDesc* desc : Published())
    if (desc->ID == id) return desc;
  return nullptr;
}

// ---- Modules and utilities ----------------------------------------------------------------

namespace host {

namespace {
using LibDescriptionFn = const char* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc* (*)(int);
using LibVersionFn = ULONG (*)();

template <class F>
F Export(HMODULE module, const char* name) {
  return ExportOf<F>(module, name);
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

std::string Text(const char* s) { return s ? s : ""; }

// Why the platform's loader refused the module just asked for, when it says.
std::string LoadFailure() {
#if defined(_WIN32)
  return PlatformErrorText(GetLastError());
#else
  // dlerror hands out its message once and clears it, so a second call would find nothing.
  const char* why = dlerror();
  return why ? why : "";
#endif
}

std::string Hex(ULONG v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%08lx", v);
  return buffer;
}
}  // namespace

std::string ProgramFolder() {
#if defined(_WIN32)
  std::vector<char> name(MAX_PATH);
  DWORD n = 0;
  // A result equal to the buffer size means the path was cut off, so the buffer doubles (260, 520,
  // 1040, ...) until the path fits with room to spare. A failure returns 0, which also ends the
  // loop.
  while ((n = GetModuleFileNameA(nullptr, name.data(), DWORD(name.size()))) == name.size())
    name.resize(name.size() * 2);
  if (n == 0) return ".";
  const std::filesystem::path exe(std::string(name.data(), n));
#else
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
#endif
  return exe.parent_path().string();
}

std::string InterfaceIdText(Interface_ID id) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(0x%lx, 0x%lx)", id.PartA(), id.PartB());
  return buffer;
}

PluginLoader::~PluginLoader() {
  // The utility's code lives in one of the modules, so it must be closed and deleted before they
  // are unloaded.
  CloseUtility();
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) FreeLibrary(it->handle);
}

// A module joins the list at the very end, once its checks have passed; a refused one is freed and
// leaves no entry. Adding one may move the list, so a pointer from FindModule should not be kept
// across this call.
bool PluginLoader::LoadModule(const std::string& folder, const std::string& fileName, std::string* error) {
  const std::string path = (std::filesystem::path(folder) / fileName).string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return Fail(error, path + ": no such plug-in module");
  win32::SetModuleSearchPath(folder);
#if !defined(_WIN32)
  // Clears a message left by an earlier call, so that LoadFailure reports this load.
  dlerror();
#endif
  HMODULE handle = LoadLibraryA(path.c_str());
  if (!handle) {
    // Fetched first, since later calls may overwrite the platform's last error.
    const std::string why = LoadFailure();
    return Fail(error, path + ": cannot be loaded" + (why.empty() ? std::string() : ": " + why));
  }
  win32::WatchModule(handle);
  PluginModule module;
  module.path = path;
  module.handle = handle;
  auto description = Export<LibDescriptionFn>(handle, "LibDescription");
  auto numberClasses = Export<LibNumberClassesFn>(handle, "LibNumberClasses");
  auto classDesc = Export<LibClassDescFn>(handle, "LibClassDesc");
  auto version = Export<LibVersionFn>(handle, "LibVersion");
  // A library lacking one of the four exports is still kept as loaded, but with no classes;
  // LoadPluginFolder decides whether that will do.
  module.isPlugin = description && numberClasses && classDesc && version;
  if (module.isPlugin) {
    module.version = version();
    // Checked before the descriptors are asked for, because a class built against another SDK
    // version may have a different layout.
    if (module.version != VERSION_3DSMAX) {
      FreeLibrary(handle);
      return Fail(error,
                  path + ": built for SDK version " + Hex(module.version) + "; this host runs " + Hex(VERSION_3DSMAX));
    }
    module.description = Text(description());
    const int count = numberClasses();
    for (int i = 0; i < count; ++i) {
      ClassDesc* desc = classDesc(i);
      // The module must deliver all the indices from 0 to count - 1; one gap refuses it as a
      // whole, so FindClass never meets a null descriptor.
      if (!desc) {
        FreeLibrary(handle);
        return Fail(error,
                    path + ": announces " + std::to_string(count) + " classes but has no class " + std::to_string(i));
      }
      module.classes.push_back(desc);
    }
  }
  modules.push_back(std::move(module));
  return true;
}

bool PluginLoader::LoadPluginFolder(const std::string& folder, std::string* error) {
  if (!LoadModule(folder, kExporterModule, error)) return false;
  if (!modules.back().isPlugin)
    return Fail(error,
                modules.back().path + ": not a plug-in module (it lacks LibClassDesc and the other plug-in exports)");
  std::error_code ec;
  // A missing physics module is no failure, but one that is there and cannot be loaded makes the
  // whole call fail.
  if (std::filesystem::is_regular_file(std::filesystem::path(folder) / kPhysicsModule, ec))
    return LoadModule(folder, kPhysicsModule, error);
  return true;
}

// Compares the last part of the path, case included, so the folder plays no part; the first loaded
// wins.
const PluginModule* PluginLoader::FindModule(const std::string& fileName) const {
  for (const PluginModule& m : modules)
    if (std::filesystem::path(m.path).filename() == fileName) return &m;
  return nullptr;
}

ClassDesc* PluginLoader::FindClass(SClass_ID superClass, Class_ID id) const {
  for (const PluginModule& m : modules)
    for (ClassDesc* desc : m.classes)
      if (desc->SuperClassID() == superClass && desc->ClassID() == id) return desc;
  return nullptr;
}

FPInterface* PluginLoader::FindInterface(Interface_ID id) const {
  // The interfaces of this loader's classes first, then those published without a class.
  for (const PluginModule& m : modules)
    for (ClassDesc* desc : m.classes)
      if (FPInterface* fpi = desc->GetInterface(id)) return fpi;
  return GetCOREInterface(id);
}

// Checks run from the interface to the function, the argument count and the types, and nothing is
// invoked until all have passed. *result is written on success alone.
bool PluginLoader::CallFunction(Interface_ID id, const std::string& function, const std::vector<FPValue>& args,
                                FPValue* result, std::string* error, TimeValue t) {
  FPInterface* fpi = FindInterface(id);
  FPInterfaceDesc* desc = fpi ? fpi->GetDesc() : nullptr;
  if (!desc) return Fail(error, "no interface " + InterfaceIdText(id) + " is published");
  const std::string name = desc->internal_name + "." + function;
  const FPFunctionDef* fn = desc->GetFnDef(function);
  if (!fn) return Fail(error, desc->internal_name + " has no function \"" + function + "\"");
  // Must come before the type check, which indexes the parameters by argument number.
  if (args.size() != fn->params.size()) {
    std::string names;
    for (const FPParamDef& p : fn->params) names += (names.empty() ? "" : ", ") + p.internalName;
    return Fail(error, name + " takes " + std::to_string(fn->params.size()) + " arguments (" + names + "), not " +
                           std::to_string(args.size()));
  }
  FPParams params;
  for (size_t i = 0; i < args.size(); ++i) {
    const FPParamDef& p = fn->params[i];
    // Types must be equal, with no conversion: an integer given for a boolean is refused.
    // Positions in the message count from 1.
    if (args[i].type != p.type)
      return Fail(error, name + ": argument " + std::to_string(i + 1) + " (" + p.internalName + ") must be " +
                             TypeName(p.type) + ", not " + TypeName(args[i].type));
    params.params.Append(1, &args[i]);
  }
  FPValue value;
  const FPStatus status = fpi->Invoke(fn->id, t, value, &params);
  if (status != FPS_OK) return Fail(error, name + " failed (status " + std::to_string(status) + ")");
  if (result) *result = value;
  return true;
}

bool PluginLoader::OpenUtility(Class_ID id, std::string* error) {
  // Looked up before the open utility is closed, so an unknown class leaves that one open. If
  // Create then fails, none is open.
  ClassDesc* desc = FindClass(UTILITY_CLASS_ID, id);
  if (!desc)
    return Fail(error,
                "no loaded module has the utility class " + InterfaceIdText(Interface_ID(id.PartA(), id.PartB())));
  CloseUtility();
  auto* object = static_cast<UtilityObj*>(desc->Create(FALSE));
  if (!object) return Fail(error, Text(desc->ClassName()) + ": the class descriptor created no utility");
  // Both members are set before BeginEditParams, so a call back into this loader from there
  // already sees the new utility and its scene.
  utility = object;
  utilityHost = GetCOREInterface();
  utility->BeginEditParams(utilityHost, this);
  return true;
}

void PluginLoader::CloseUtility() {
  if (!utility) return;
  UtilityObj* object = utility;
  // Cleared before the utility is told, so that a nested CloseUtility from EndEditParams returns
  // at once instead of ending and deleting it twice. utilityHost stays until the end, as
  // EndEditParams needs the interface that BeginEditParams got.
  utility = nullptr;
  object->EndEditParams(utilityHost, this);
  object->DeleteThis();
  utilityHost = nullptr;
}

HWND PluginLoader::RollupPage(const std::string& title) const {
  // Every core interface of this host is a scene.
  auto* scene = static_cast<Scene*>(utilityHost ? utilityHost : GetCOREInterface());
  // A window can be gone without its page being marked deleted, hence the IsWindow test. Among
  // equal titles the page added first wins.
  for (const Scene::RollupPage& page : scene->rollupPages)
    if (!page.deleted && page.title == title && IsWindow(page.hwnd)) return page.hwnd;
  return nullptr;
}

LRESULT PluginLoader::SendMouseMessage(HWND page, UINT message, int x, int y, WPARAM keys) {
  // Packs x into the low and y into the high 16 bits, as Windows mouse messages carry them: (10,
  // 20) becomes 0x0014000A. The WORD casts keep a negative x from spilling into y: -1 becomes
  // 0xFFFF.
  const LPARAM position = LPARAM((DWORD(WORD(x))) | (DWORD(WORD(y)) << 16));
  return SendMessageA(page, message, keys, position);
}

}  // namespace host
