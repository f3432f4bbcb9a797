// The registration side of the SDK: class descriptors, utility objects, function-published
// interfaces.
#pragma once

#include <string>
#include <vector>

#include "sdk/interface.h"
#include "sdk/maxtypes.h"

// The functions a plug-in module exports for the host to find by name.
#if defined(_WIN32)
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

// The SDK version a module reports from LibVersion: release 4000, interface 8, revision 0.
constexpr ULONG MAX_RELEASE = 4000;
constexpr ULONG MAX_API_NUM = 8;
constexpr ULONG MAX_SDK_REV = 0;
constexpr ULONG VERSION_3DSMAX = (MAX_RELEASE << 16) | (MAX_API_NUM << 8) | MAX_SDK_REV;

class IUtil {
 public:
  virtual ~IUtil() = default;
  virtual void CloseUtility() = 0;
};

// Base of utility plug-ins: the host calls BeginEditParams when the user opens the utility in
// its panel and EndEditParams when it closes. The host calls these five through their slots in
// this order; the destructor comes after them.
class SDKAPI UtilityObj {
 public:
  virtual void BeginEditParams(Interface* ip, IUtil* iu) = 0;
  virtual void EndEditParams(Interface* ip, IUtil* iu) = 0;
  virtual void SelectionSetChanged(Interface* ip, IUtil* iu) {}
  virtual void DeleteThis() = 0;
  virtual void SetStartupParam(MSTR param) {}
  virtual ~UtilityObj() = default;
};

// ---- Function publishing ------------------------------------------------------------------

class Interface_ID {
 public:
  constexpr Interface_ID() = default;
  constexpr Interface_ID(ULONG a, ULONG b) : a(a), b(b) {}
  constexpr ULONG PartA() const { return a; }
  constexpr ULONG PartB() const { return b; }
  constexpr bool operator==(const Interface_ID& o) const { return a == o.a && b == o.b; }
  constexpr bool operator!=(const Interface_ID& o) const { return !(*this == o); }

 private:
  ULONG a = 0xFFFFFFFF;
  ULONG b = 0xFFFFFFFF;
};

using FunctionID = short;
using FPStatus = int;
constexpr FPStatus FPS_FAIL = 0;
constexpr FPStatus FPS_OK = 1;
constexpr FPStatus FPS_NO_SUCH_FUNCTION = -1;

// Parameter and result types of published functions (the host's type numbers).
enum ParamType2 : int {
  TYPE_INT = 1,
  TYPE_BOOL = 4,
  TYPE_STRING = 8,
};

// Ends the description given to an FPInterfaceDesc constructor.
enum : int { p_end = 0x7FFFFFFF };

// A typed value passed to or returned from a published function. Texts are borrowed: the
// caller keeps them alive for the call.
struct FPValue {
  int type = TYPE_INT;
  union {
    int i;
    BOOL b;
    const char* s;
  };
  FPValue() : i(0) {}
  static FPValue Int(int v) {
    FPValue x;
    x.type = TYPE_INT;
    x.i = v;
    return x;
  }
  static FPValue Bool(bool v) {
    FPValue x;
    x.type = TYPE_BOOL;
    x.b = v ? TRUE : FALSE;
    return x;
  }
  static FPValue String(const char* v) {
    FPValue x;
    x.type = TYPE_STRING;
    x.s = v;
    return x;
  }
};

// The arguments of one call, in the order of the function's parameters.
class FPParams {
 public:
  Tab<FPValue> params;
};

class FPInterfaceDesc;

// A function-published interface: the host calls its functions by ID with typed parameters.
class SDKAPI FPInterface {
 public:
  virtual ~FPInterface() = default;
  virtual FPInterfaceDesc* GetDesc() = 0;
  // Runs function fid at time t; the result goes to result.
  FPStatus Invoke(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) { return _dispatch_fn(fid, t, result, p); }

 protected:
  virtual FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) {
    return FPS_NO_SUCH_FUNCTION;
  }
};

struct FPParamDef {
  std::string internalName;
  int localNameId = 0;  // string resource of the module
  int type = TYPE_INT;
};

struct FPFunctionDef {
  FunctionID id = 0;
  std::string internalName;
  int localNameId = 0;
  int resultType = TYPE_INT;
  ULONG flags = 0;
  std::vector<FPParamDef> params;
};

class ClassDesc;

// The description of a published interface, itself the interface object of a static
// interface. The constructor reads the description from its trailing arguments and publishes
// the interface to the host (and to cd); the destructor withdraws it. The arguments after flags,
// repeated for each function and ended by p_end (all of them int or text):
//   int functionId, const char* internalName, int localNameId, int resultType, int flags,
//   int paramCount, then paramCount times: const char* internalName, int localNameId, int type.
// Local names are string resources of cd's module, read when asked for.
class SDKAPI FPInterfaceDesc : public FPInterface {
 public:
  FPInterfaceDesc(Interface_ID id, const char* internalName, int descriptionId, ClassDesc* cd, ULONG flags, ...);
  ~FPInterfaceDesc() override;
  FPInterfaceDesc(const FPInterfaceDesc&) = delete;
  FPInterfaceDesc& operator=(const FPInterfaceDesc&) = delete;

  FPInterfaceDesc* GetDesc() override { return this; }
  Interface_ID GetID() const { return ID; }
  const FPFunctionDef* GetFnDef(const std::string& internalName) const;
  // A string resource of the describing module (through cd's instance), or none.
  std::string GetRsrcString(int id) const;

  Interface_ID ID;
  std::string internal_name;
  int description_id = 0;
  ClassDesc* cd = nullptr;
  ULONG flags = 0;
  std::vector<FPFunctionDef> functions;
};

// A published interface by ID, or none.
SDKAPI FPInterface* GetCOREInterface(Interface_ID id);

// ---- Class descriptors --------------------------------------------------------------------

// What a module tells the host about one of its classes.
class ClassDesc {
 public:
  virtual ~ClassDesc() = default;
  virtual int IsPublic() = 0;
  virtual void* Create(BOOL loading = FALSE) = 0;
  virtual const char* ClassName() = 0;
  virtual SClass_ID SuperClassID() = 0;
  virtual Class_ID ClassID() = 0;
  virtual const char* Category() = 0;
  virtual BOOL OkToCreate(Interface* i) { return TRUE; }
  virtual BOOL HasClassParams() { return FALSE; }
  virtual int NumActionTables() { return 0; }
  virtual int InitialRollupPageState() { return 0x7FFFFFFF; }
  // The name scripts know the class by, and the module that holds its resources.
  virtual const char* InternalName() { return nullptr; }
  virtual HINSTANCE HInstance() { return nullptr; }

  // The function-published interfaces of the class.
  virtual int NumInterfaces() { return int(interfaces.size()); }
  virtual FPInterface* GetInterfaceAt(int i) {
    return i >= 0 && i < int(interfaces.size()) ? interfaces[size_t(i)] : nullptr;
  }
  virtual FPInterface* GetInterface(Interface_ID id) {
    for (FPInterface* fpi : interfaces)
      if (fpi->GetDesc() && fpi->GetDesc()->GetID() == id) return fpi;
    return nullptr;
  }
  virtual void AddInterface(FPInterface* fpi) {
    if (fpi) interfaces.push_back(fpi);
  }
  virtual void RemoveInterface(FPInterface* fpi) {
    for (size_t i = 0; i < interfaces.size(); ++i)
      if (interfaces[i] == fpi) {
        interfaces.erase(interfaces.begin() + long(i));
        break;
      }
  }

 private:
  std::vector<FPInterface*> interfaces;
};

// The descriptor base of classes that publish interfaces and name themselves to scripts.
class ClassDesc2 : public ClassDesc {};
