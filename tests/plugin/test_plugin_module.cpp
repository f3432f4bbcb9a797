// The module as the host sees it: its four exports, the class descriptor, the string table and
// the published scripting interface.
#include <cstdint>
#include <cstring>

#include "tests/support/plugin_fixture.h"
#include "win32/exports.h"

using namespace plugin_test;

namespace {

using ModuleTest = PluginTest;

// The host learns what the module offers through its exported functions, so the test compares what
// the loader recorded with what the exports themselves return.
TEST_F(ModuleTest, ExportsAnnounceOneUtilityClass) {
  const host::PluginModule& m = Module();
  EXPECT_TRUE(m.isPlugin);
  EXPECT_EQ(m.description, "Tarvold 3DSMax Utilities");
  EXPECT_EQ(m.version, 0x0FA00800u);
  ASSERT_EQ(m.classes.size(), 1u);

  auto libClassDesc = ExportOf<ClassDesc* (*)(int)>(m.handle, "LibClassDesc");
  auto libNumberClasses = ExportOf<int (*)()>(m.handle, "LibNumberClasses");
  ASSERT_TRUE(libClassDesc && libNumberClasses);
  EXPECT_EQ(libNumberClasses(), 1);
  // Index 0 is the single valid class index. The neighbours on both sides, 1 and -1, must give
  // null rather than read outside the class list.
  EXPECT_EQ(libClassDesc(0), m.classes[0]);
  EXPECT_EQ(libClassDesc(1), nullptr);
  EXPECT_EQ(libClassDesc(-1), nullptr);
}

TEST_F(ModuleTest, ClassDescriptorAnswers) {
  ClassDesc* d = Desc();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->IsPublic(), 1);
  EXPECT_STREQ(d->ClassName(), "Tarvold");
  EXPECT_EQ(d->SuperClassID(), 0x1020u);
  EXPECT_EQ(d->ClassID(), Class_ID(0x6dd06f4c, 0x7289ef69));
  EXPECT_STREQ(d->Category(), "Tarvold");
  EXPECT_STREQ(d->InternalName(), "Tarvold Interactive");
  EXPECT_EQ(d->HInstance(), ModuleHandle());
  EXPECT_EQ(d->OkToCreate(scene.get()), TRUE);
  EXPECT_EQ(d->HasClassParams(), FALSE);
  EXPECT_EQ(d->NumActionTables(), 0);
  EXPECT_EQ(d->InitialRollupPageState(), 0x7FFFFFFF);
  // Create hands out the one static utility object every time.
  void* first = d->Create(FALSE);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(d->Create(TRUE), first);
}

TEST_F(ModuleTest, StringTable) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {1, "Tarvold 3DSMax Utilities"},
      {2, "Tarvold"},
      {3, "Tarvold"},
      {4, "Export"},
      {5, "Spin"},
      {6, "Miscellaneous"},
      {7, "ExportOps2"},
      {8, "filename2"},
      {9, "frame"},
      {10, "export"},
      {11, "selected"},
  };
  for (const auto& c : cases) {
    char buffer[256];
    // LoadStringA returns the number of characters copied without the terminator, so it is
    // compared with strlen: ID 5, "Spin", gives 4.
    EXPECT_EQ(LoadStringA(ModuleHandle(), c.id, buffer, int(sizeof buffer)), int(std::strlen(c.text))) << c.id;
    EXPECT_STREQ(buffer, c.text) << c.id;
  }
  char buffer[8] = "x";
  // ID 12 is one past the last string of the table, and an ID without a string gives 0.
  EXPECT_EQ(LoadStringA(ModuleHandle(), 12, buffer, int(sizeof buffer)), 0);
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, int(sizeof buffer)), 0);
  // A short buffer receives what fits and the terminator.
  EXPECT_EQ(LoadStringA(ModuleHandle(), 1, buffer, int(sizeof buffer)), 7);
  // Eight bytes hold seven characters and the terminator, so "Tarvold 3DSMax Utilities" is cut
  // right after its first word.
  EXPECT_STREQ(buffer, "Tarvold");
}

TEST_F(ModuleTest, ExportOpsDescription) {
  FPInterface* fpi = loader.FindInterface(kExportOps);
  ASSERT_TRUE(fpi);
  FPInterfaceDesc* desc = fpi->GetDesc();
  ASSERT_TRUE(desc);
  EXPECT_EQ(desc->ID, kExportOps);
  EXPECT_EQ(desc->internal_name, "ExportOps");
  // The description is stored as a string-table ID and resolved through the descriptor, here to
  // the text that the table holds under ID 7.
  EXPECT_EQ(desc->GetRsrcString(desc->description_id), "ExportOps2");
  EXPECT_EQ(desc->cd, Desc());
  EXPECT_EQ(desc->flags, 0u);
  // The interface is attached to the class descriptor.
  EXPECT_EQ(Desc()->NumInterfaces(), 1);
  EXPECT_EQ(Desc()->GetInterface(kExportOps), fpi);

  ASSERT_EQ(desc->functions.size(), 1u);
  const FPFunctionDef& fn = desc->functions[0];
  EXPECT_EQ(fn.id, 0);
  EXPECT_EQ(fn.internalName, "export");
  EXPECT_EQ(desc->GetRsrcString(fn.localNameId), "export");
  // The type codes here and in the table below are written as numbers, so a renumbered constant
  // fails the test even if the module and the test share its name.
  EXPECT_EQ(fn.resultType, 4);
  EXPECT_EQ(fn.flags, 0u);
  const struct {
    const char* name;
    const char* localName;
    int type;
  } params[] = {{"filename", "filename2", 8}, {"frame", "frame", 1}, {"selected", "selected", 4}};
  // The assertion ends the test on a different count, which keeps the loop from indexing past the
  // parameters.
  ASSERT_EQ(fn.params.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fn.params[i].internalName, params[i].name);
    // Internal and local names are separate: the first parameter is "filename" to a script, while
    // its local name comes from the string table as "filename2".
    EXPECT_EQ(desc->GetRsrcString(fn.params[i].localNameId), params[i].localName);
    EXPECT_EQ(fn.params[i].type, params[i].type);
  }
}

TEST_F(ModuleTest, DispatchOfAnUnknownFunctionDoesNothing) {
  FPInterface* fpi = loader.FindInterface(kExportOps);
  ASSERT_TRUE(fpi);
  // The result starts as the integer 7 so that a write by a failed dispatch would show.
  FPValue result = FPValue::Int(7);
  FPParams params;
  // The description lists function 0 alone, so 1 is the nearest ID that must be rejected.
  EXPECT_EQ(fpi->Invoke(1, 0, result, &params), FPS_NO_SUCH_FUNCTION);
  EXPECT_EQ(result.type, TYPE_INT);
  EXPECT_EQ(result.i, 7);
  // Function 0 without its three arguments fails instead of reading past them.
  EXPECT_EQ(fpi->Invoke(0, 0, result, &params), FPS_FAIL);
  EXPECT_EQ(fpi->Invoke(0, 0, result, nullptr), FPS_FAIL);
  EXPECT_TRUE(messages.messages.empty());
}

// The loader checks a call by name against the published description. The rows fail in turn on the
// function name, the argument count and an argument's type.
TEST_F(ModuleTest, CallsAreCheckedAgainstTheDescription) {
  const struct {
    const char* function;
    std::vector<FPValue> args;
    const char* error;
  } cases[] = {
      {"import", {}, "ExportOps has no function \"import\""},
      {"export",
       {FPValue::String("a.zrf"), FPValue::Int(0)},
       "ExportOps.export takes 3 arguments (filename, frame, selected), not 2"},
      {"export",
       {FPValue::String("a.zrf"), FPValue::Bool(true), FPValue::Bool(false)},
       "ExportOps.export: argument 2 (frame) must be an integer, not a boolean"},
  };
  for (const auto& c : cases) {
    std::string error;
    FPValue result;
    EXPECT_FALSE(loader.CallFunction(kExportOps, c.function, c.args, &result, &error));
    // Arguments are counted from 1 in the message: frame has index 1 in the list and is reported
    // as argument 2.
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_FALSE(loader.CallFunction(Interface_ID(1, 2), "export", {}, nullptr, &error));
  EXPECT_EQ(error, "no interface (0x1, 0x2) is published");
}

TEST_F(ModuleTest, PhysicsModuleIsLoadedFromTheSameFolder) {
  const host::PluginModule* physics = loader.FindModule("havokplugins.dlu");
  ASSERT_TRUE(physics);
  EXPECT_EQ(physics->path, pluginDir.file("havokplugins.dlu"));
  // The file loads as a module but does not count as a plug-in, so it contributes no classes.
  EXPECT_FALSE(physics->isPlugin);
  EXPECT_TRUE(physics->classes.empty());
  // Modules that load it by name find it there.
  EXPECT_EQ(win32::ModuleSearchPath(), pluginDir.path());
}

#if defined(__GNUC__) && !defined(_WIN32)
// The virtual-table slot of a member function (a virtual member pointer holds 1 + the slot's
// byte offset in this ABI).
template <class F>
std::ptrdiff_t Slot(F member) {
  // Mirrors the two words of a member pointer in this ABI, so that the first can be read as a
  // number.
  struct {
    std::uintptr_t ptr;
    std::ptrdiff_t adjust;
  } raw;
  static_assert(sizeof member == sizeof raw);
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers the third virtual function lies at offset 16 and its pointer holds 17, so
  // (17 - 1) / 8 gives slot 2.
  return std::ptrdiff_t(raw.ptr - 1) / std::ptrdiff_t(sizeof(void*));
}

// The host calls these operations by their place in the virtual table. A virtual function declared
// ahead of them, a destructor included, would shift the slots and make the host call the wrong
// one.
TEST(UtilityObjTest, TheHostsFiveOperationsHoldTheFirstSlotsInOrder) {
  EXPECT_EQ(Slot(&UtilityObj::BeginEditParams), 0);
  EXPECT_EQ(Slot(&UtilityObj::EndEditParams), 1);
  EXPECT_EQ(Slot(&UtilityObj::SelectionSetChanged), 2);
  EXPECT_EQ(Slot(&UtilityObj::DeleteThis), 3);
  EXPECT_EQ(Slot(&UtilityObj::SetStartupParam), 4);
}
#endif

TEST(PluginLoaderTest, MissingModuleIsNamed) {
  TempDir empty;
  host::PluginLoader loader;
  std::string error;
  EXPECT_FALSE(loader.LoadPluginFolder(empty.path(), &error));
  EXPECT_EQ(error, empty.file("TarvoldMax.dlu") + ": no such plug-in module");
}

TEST(PluginLoaderTest, AFileThatIsNoModuleIsNamed) {
  TempDir dir;
  WriteFile(dir.file("TarvoldMax.dlu"), "not a module");
  host::PluginLoader loader;
  std::string error;
  EXPECT_FALSE(loader.LoadPluginFolder(dir.path(), &error));
  // Finding the prefix at position 0 checks the path and the start of the message, leaving the
  // reason that follows free to vary.
  EXPECT_EQ(error.rfind(dir.file("TarvoldMax.dlu") + ": cannot be loaded", 0), 0u) << error;
}

}  // namespace
