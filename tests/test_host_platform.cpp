// The POSIX stand-in of the Win32 subset: message and debug sinks, folder search, folder
// creation, file copy and module loading.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"
#include "win32/host_hooks.h"
#include "win32/windows.h"

namespace {

TEST(HostPlatform, MessagesAndDebugOutputGoToTheSinks) {
  // Has to exist before the calls below, because it collects messages and debug output only while
  // it lives.
  MessageCapture capture;
  EXPECT_EQ(MessageBoxA(nullptr, "Could not open file stream", "Quorvex Error", MB_OK), IDOK);
  OutputDebugStringA("list failed\n");
  // An ASSERT, since the next lines index element 0 and must not run on an empty list.
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].caption, "Quorvex Error");
  EXPECT_EQ(capture.messages[0].text, "Could not open file stream");
  ASSERT_EQ(capture.debug.size(), 1u);
  EXPECT_EQ(capture.debug[0], "list failed\n");
}

TEST(HostPlatform, WithoutAHandlerTheSaveDialogIsCancelled) {
  char name[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  // The setter returns the handler it replaces, which is put back at the end so that later tests
  // find the earlier state. The lambda writes through lpstrFile into name, bounded by nMaxFile.
  auto old = win32::SetSaveDialogHandler([](OPENFILENAMEA& o) {
    std::snprintf(o.lpstrFile, o.nMaxFile, "%s", "chosen.zrf");
    return true;
  });
  EXPECT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::filesystem::path(name).filename().string(), "chosen.zrf");  // Windows makes it a full name
  win32::SetSaveDialogHandler(std::move(old));
}

TEST(HostPlatform, FoldersAndCopiesAcceptBothSeparators) {
  TempDir dir;
  const std::string native = dir.path() + "/maps";
  // The same path with every slash turned into a backslash; the test creates and searches by one
  // spelling and checks through the other.
  std::string windows = native;
  for (char& c : windows)
    if (c == '/') c = '\\';

  WIN32_FIND_DATAA found;
  EXPECT_EQ(FindFirstFileA(windows.c_str(), &found), INVALID_HANDLE_VALUE);
  // The trailing backslash must not keep the folder from being created.
  EXPECT_TRUE(CreateDirectoryA((windows + "\\").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(native.c_str(), nullptr));  // it exists now
  EXPECT_FALSE(CreateDirectoryA((native + "/a/b").c_str(), nullptr));  // one level only
  HANDLE h = FindFirstFileA(windows.c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_STREQ(found.cFileName, "maps");
  EXPECT_TRUE(FindClose(h));

  WriteFile(dir.file("wood.bmp"), "BMfirst");
  const std::string target = windows + "\\wood.bmp";
  // The last argument is bFailIfExists: FALSE overwrites, TRUE refuses when the target exists. The
  // two contents, BMfirst and BMsecond, show which copy took effect.
  EXPECT_TRUE(CopyFileA(dir.file("wood.bmp").c_str(), target.c_str(), FALSE));
  EXPECT_EQ(ReadFile(native + "/wood.bmp"), "BMfirst");
  WriteFile(dir.file("wood.bmp"), "BMsecond");
  EXPECT_FALSE(CopyFileA(dir.file("wood.bmp").c_str(), target.c_str(), TRUE));  // kept
  EXPECT_EQ(ReadFile(native + "/wood.bmp"), "BMfirst");
  EXPECT_TRUE(CopyFileA(dir.file("wood.bmp").c_str(), target.c_str(), FALSE));  // replaced
  EXPECT_EQ(ReadFile(native + "/wood.bmp"), "BMsecond");
  EXPECT_FALSE(CopyFileA(dir.file("missing.bmp").c_str(), target.c_str(), FALSE));
}

TEST(HostPlatform, ModulesLoadFromThePluginFolder) {
  // Set before the load, because the module is asked for by its bare name.
  win32::SetModuleSearchPath(BinaryPath(""));
  HMODULE module = LoadLibraryA("TarvoldMax.dlu");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "LibVersion"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  // Resets the search path, which is shared by the whole process, so later tests do not inherit
  // this folder.
  win32::SetModuleSearchPath("");
  EXPECT_EQ(LoadLibraryA("no-such-module.dlu"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
}

}  // namespace
