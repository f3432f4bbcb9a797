// The POSIX stand-in of the Win32 subset: message and debug sinks, folder search, folder
// creation, file handles, renames, file copy, error codes and their texts, module loading.
// On Windows the same calls are the real API's: what both have is checked against both.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>

#if !defined(_WIN32)
#include <sys/stat.h>

#endif
#include "tests/support/test_support.h"
#include "win32/error_text.h"
#include "win32/host_hooks.h"
#include "win32/windows.h"

namespace {

TEST(HostPlatform, MessagesAndDebugOutputGoToTheSinks) {
  // The capture has to exist before the calls, since it is what records them. Message boxes and
  // debug output land in separate lists, so one entry in each also shows that neither call reached
  // the other's sink.
  MessageCapture capture;
  EXPECT_EQ(MessageBoxA(nullptr, "Could not open file stream", "Quorvex Error", MB_OK), IDOK);
  OutputDebugStringA("list failed\n");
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
  // The dialog hands its result back through this buffer, and nMaxFile is the limit the handler
  // below passes to snprintf.
  ofn.lpstrFile = name;
  ofn.nMaxFile = MAX_PATH;
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  // Installing a handler returns the one before it. That one is put back at the end, as a handler
  // left in place would make the cancelled case above fail if it ran again in this process.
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
  // One folder in two spellings: folders are made and searched through either, and files are
  // written through the backslash form and read back through the other.
  const std::string native = dir.path() + "/maps";
  std::string windows = native;
  for (char& c : windows)
    if (c == '/') c = '\\';

  // The search has to fail before the folder is made; otherwise the success further down would
  // prove nothing about CreateDirectoryA.
  WIN32_FIND_DATAA found;
  EXPECT_EQ(FindFirstFileA(windows.c_str(), &found), INVALID_HANDLE_VALUE);
  // The name ends in a separator here, which must not keep the folder from being made.
  EXPECT_TRUE(CreateDirectoryA((windows + "\\").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(native.c_str(), nullptr));             // it exists now
  EXPECT_FALSE(CreateDirectoryA((native + "/a/b").c_str(), nullptr));  // one level only
  HANDLE h = FindFirstFileA(windows.c_str(), &found);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  // A search without a wildcard finds the folder itself rather than its contents, and reports only
  // the last part of the path.
  EXPECT_STREQ(found.cFileName, "maps");
  EXPECT_TRUE(FindClose(h));

  WriteFile(dir.file("wood.bmp"), "BMfirst");
  const std::string target = windows + "\\wood.bmp";
  EXPECT_TRUE(CopyFileA(dir.file("wood.bmp").c_str(), target.c_str(), FALSE));
  EXPECT_EQ(ReadFile(native + "/wood.bmp"), "BMfirst");
  // The source now differs from the copy, so the text read back tells whether a call replaced the
  // target. The last argument of CopyFileA decides it: TRUE refuses an existing target and FALSE
  // overwrites it.
  WriteFile(dir.file("wood.bmp"), "BMsecond");
  EXPECT_FALSE(CopyFileA(dir.file("wood.bmp").c_str(), target.c_str(), TRUE));  // kept
  EXPECT_EQ(ReadFile(native + "/wood.bmp"), "BMfirst");
  EXPECT_TRUE(CopyFileA(dir.file("wood.bmp").c_str(), target.c_str(), FALSE));  // replaced
  EXPECT_EQ(ReadFile(native + "/wood.bmp"), "BMsecond");
  EXPECT_FALSE(CopyFileA(dir.file("missing.bmp").c_str(), target.c_str(), FALSE));
}

#if !defined(_WIN32)  // POSIX permissions
// A copy is never more readable than its source (a bitmap only its owner and group may read
// stays so beside the model), and its owner can replace it with the next export's.
TEST(HostPlatform, ACopyKeepsItsSourcesPermissions) {
  TempDir dir;
  // The mask of the process takes part in the result, so it is fixed for the test and restored at
  // the end. With 022 a source of 0666 gives a copy of 0644.
  const mode_t umaskBefore = umask(022);
  const struct {
    mode_t source, copy;
  } cases[] = {{0640, 0640}, {0600, 0600}, {0644, 0644}, {0666, 0644}, {0444, 0644}, {0400, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    WriteFile(dir.file("src.bmp"), "BM");
    ASSERT_EQ(chmod(dir.file("src.bmp").c_str(), c.source), 0);
    // The second round copies onto the result of the first. For a read-only source this works
    // because the copy was given owner write permission.
    for (int twice = 0; twice < 2; ++twice) {  // made, then replaced
      ASSERT_TRUE(CopyFileA(dir.file("src.bmp").c_str(), dir.file("copy.bmp").c_str(), FALSE));
      struct stat st;
      ASSERT_EQ(stat(dir.file("copy.bmp").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, c.copy);
    }
    // Both files go before the next case. A new copy then shows its own mode rather than one left
    // over, and a source of mode 0444 or 0400 does not stand in the way of writing the next one.
    std::filesystem::remove(dir.file("copy.bmp"));
    std::filesystem::remove(dir.file("src.bmp"));
  }
  umask(umaskBefore);
}
#endif

TEST(HostPlatform, ModulesLoadFromThePluginFolder) {
  win32::SetModuleSearchPath(BinaryPath(""));
  HMODULE module = LoadLibraryA("TarvoldMax.dlu");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "LibVersion"), nullptr);
  // A missing export gives null instead of failing the load, so callers can probe for a name.
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  // With the search path cleared, an unknown name and an empty one must both give a null module.
  win32::SetModuleSearchPath("");
  EXPECT_EQ(LoadLibraryA("no-such-module.dlu"), nullptr);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
}

}  // namespace

namespace {

// The code a call leaves when it fails, and the errno it stands for (whose text the tool
// shows), with the folder dir holding a file "plain", a folder "sub", a read-only file "locked"
// and a pipe "pipe".
struct ErrorCase {
  const char* what;
  // The result follows the Win32 calls, so each case in the table has to return false. The code
  // and the errno are read after it returns, so a call that cleans up must leave both as the
  // failure set them.
  std::function<bool(const TempDir&)> call;  // true on success
  DWORD error;
  int number;
};

#if !defined(_WIN32)  // a pipe, /dev/full, and the fault sweeps' helpers
// All cases share one folder and run in order, so each relies on the earlier ones having changed
// nothing. A rename that went through, for example, would take "plain" away from the cases after
// it.
TEST(HostPlatform, FileCallsFailWithThePlatformsCodes) {
  TempDir dir;
  WriteFile(dir.file("plain"), "x");
  WriteFile(dir.file("locked"), "x");
  std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_read);
  std::filesystem::create_directory(dir.file("sub"));
  // No failing case uses the pipe; it is there for the attribute checks at the end.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  auto create = [](const std::string& name, DWORD disposition) {
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The short circuit keeps an invalid handle from being closed, so the last error still belongs
    // to CreateFileA.
    return h != INVALID_HANDLE_VALUE && CloseHandle(h);
  };
  const ErrorCase cases[] = {
      {"a new file in a missing folder", [&](const TempDir& d) { return create(d.file("none/x"), CREATE_NEW); },
       ERROR_PATH_NOT_FOUND, ENOENT},
      {"a new file below a file", [&](const TempDir& d) { return create(d.file("plain/x"), CREATE_ALWAYS); },
       ERROR_PATH_NOT_FOUND, ENOTDIR},
      {"a missing file", [&](const TempDir& d) { return create(d.file("none"), OPEN_EXISTING); }, ERROR_FILE_NOT_FOUND,
       ENOENT},
      {"a new file that exists", [&](const TempDir& d) { return create(d.file("plain"), CREATE_NEW); },
       ERROR_FILE_EXISTS, EEXIST},
      {"a folder", [&](const TempDir& d) { return create(d.file("sub"), OPEN_EXISTING); }, ERROR_ACCESS_DENIED, EISDIR},
      {"an empty name", [&](const TempDir&) { return create("", CREATE_ALWAYS); }, ERROR_PATH_NOT_FOUND, ENOENT},
      {"a name too long", [&](const TempDir& d) { return create(d.file(std::string(300, 'n')), CREATE_NEW); },
       ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {"a write to a full disk",
       [](const TempDir&) {
         HANDLE h = CreateFileA("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         // It starts at 1 so that the test can see the failed write set it to 0. The case counts
         // as failed only if the result is FALSE and the count is zero.
         DWORD written = 1;
         const BOOL ok = WriteFile(h, "x", 1, &written, nullptr);
         // The code is saved before the handle is closed and set again afterwards, because
         // CloseHandle may change the last error.
         const DWORD error = GetLastError();
         CloseHandle(h);
         SetLastError(error);
         return ok != FALSE || written != 0;
       },
       ERROR_DISK_FULL, ENOSPC},
      {"a rename onto a file without replacing",
       [](const TempDir& d) { return MoveFileExA(d.file("plain").c_str(), d.file("locked").c_str(), 0) != FALSE; },
       ERROR_ALREADY_EXISTS, EEXIST},
      {"a rename onto a read-only file",
       [](const TempDir& d) {
         // POSIX rename goes by the permissions of the folder, not those of the file being
         // replaced, so this refusal needs a check of the target's own mode.
         return MoveFileExA(d.file("plain").c_str(), d.file("locked").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
       },
       ERROR_ACCESS_DENIED, EACCES},
      {"a rename onto a folder",
       [](const TempDir& d) {
         // The replace flag covers files only; a folder as the target is refused even with it.
         return MoveFileExA(d.file("plain").c_str(), d.file("sub").c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
       },
       ERROR_ACCESS_DENIED, EISDIR},
      {"a rename of a missing file",
       [](const TempDir& d) { return MoveFileExA(d.file("none").c_str(), d.file("x").c_str(), 0) != FALSE; },
       ERROR_FILE_NOT_FOUND, ENOENT},
      {"a rename into a missing folder",
       [](const TempDir& d) { return MoveFileExA(d.file("plain").c_str(), d.file("none/x").c_str(), 0) != FALSE; },
       ERROR_PATH_NOT_FOUND, ENOENT},
      {"a second name that exists",
       [](const TempDir& d) {
         // CreateHardLinkA takes the new name first and the existing file second, so "locked" is
         // the name that is already taken.
         return CreateHardLinkA(d.file("locked").c_str(), d.file("plain").c_str(), nullptr) != FALSE;
       },
       ERROR_ALREADY_EXISTS, EEXIST},
      {"a missing file deleted", [](const TempDir& d) { return DeleteFileA(d.file("none").c_str()) != FALSE; },
       ERROR_FILE_NOT_FOUND, ENOENT},
      // A missing source, wherever it is missing, tells itself from a target that cannot be written.
      {"a copy of a missing file",
       [](const TempDir& d) { return CopyFileA(d.file("none").c_str(), d.file("x").c_str(), FALSE) != FALSE; },
       ERROR_FILE_NOT_FOUND, ENOENT},
      {"a copy of a file in a missing folder",
       [](const TempDir& d) { return CopyFileA(d.file("none/x").c_str(), d.file("x").c_str(), FALSE) != FALSE; },
       ERROR_FILE_NOT_FOUND, ENOENT},
      {"a copy into a missing folder",
       [](const TempDir& d) { return CopyFileA(d.file("plain").c_str(), d.file("none/x").c_str(), FALSE) != FALSE; },
       ERROR_PATH_NOT_FOUND, ENOENT},
      {"a copy onto a read-only file",
       [](const TempDir& d) { return CopyFileA(d.file("plain").c_str(), d.file("locked").c_str(), FALSE) != FALSE; },
       ERROR_ACCESS_DENIED, EACCES},
      {"a copy onto a file it must not replace",
       [](const TempDir& d) { return CopyFileA(d.file("plain").c_str(), d.file("locked").c_str(), TRUE) != FALSE; },
       ERROR_FILE_EXISTS, EEXIST},
      {"a copy of a folder",
       [](const TempDir& d) { return CopyFileA(d.file("sub").c_str(), d.file("x").c_str(), FALSE) != FALSE; },
       ERROR_ACCESS_DENIED, EISDIR},
      {"a folder whose parent is missing",
       [](const TempDir& d) { return CreateDirectoryA(d.file("none/x").c_str(), nullptr) != FALSE; },
       ERROR_PATH_NOT_FOUND, ENOENT},
      {"a folder below a file",
       [](const TempDir& d) { return CreateDirectoryA(d.file("plain/x").c_str(), nullptr) != FALSE; },
       ERROR_PATH_NOT_FOUND, ENOTDIR},
  };
  for (const ErrorCase& c : cases) {
    // Clearing the code first keeps one left by the previous case from passing for this one.
    SetLastError(0);
    EXPECT_FALSE(c.call(dir)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    // The errno tells apart what the code merges: ERROR_PATH_NOT_FOUND stands for ENOENT when a
    // folder is missing, but for ENOTDIR when a file stands in its place.
    EXPECT_EQ(GetLastErrno(), c.number) << c.what;
  }
  // Nothing was made or changed by the failed calls.
  EXPECT_EQ(FilesBelow(dir.path()), (std::set<std::string>{"locked", "pipe", "plain", "sub"}));
  // The comparison above covers names only. The contents are read as well because "locked" is the
  // target of several refused renames and copies.
  EXPECT_EQ(ReadFile(dir.file("locked")), "x");

  EXPECT_EQ(GetFileAttributesA(dir.file("plain").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA(dir.file("locked").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA(dir.file("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // Pipes and character devices report the device attribute alone, which sets them apart from
  // ordinary files.
  EXPECT_EQ(GetFileAttributesA(dir.file("pipe").c_str()), FILE_ATTRIBUTE_DEVICE);
  EXPECT_EQ(GetFileAttributesA("/dev/null"), FILE_ATTRIBUTE_DEVICE);
  // A missing file gives the invalid value rather than an empty set of attributes, and the reason
  // is left in the last error.
  EXPECT_EQ(GetFileAttributesA(dir.file("none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

#endif

TEST(HostPlatform, ErrorCodesHaveThePlatformsTexts) {
  if (UnderWine()) GTEST_SKIP() << "Wine words these texts in its own way (\"Access denied.\")";
  const struct {
    DWORD code;
    const char* text;
  } cases[] = {
      {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
      {ERROR_WRITE_PROTECT, "The media is write protected.\r\n"},
      {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
      {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error.\r\n"},
  };
  for (const auto& c : cases) {
    char text[256];
    // The return value is the length without the terminator. Building the string from it checks
    // the count and the text together, including the closing line break.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code, 0, text,
                                   DWORD(sizeof text), nullptr);
    EXPECT_EQ(std::string(text, n), c.text) << c.code;
  }
  // The disk-full text has 40 characters with its line break, far more than 8 bytes hold. The call
  // must then return 0 and give the reason, not a shortened text.
  char small[8];
  EXPECT_EQ(
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_DISK_FULL, 0, small, DWORD(sizeof small), nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char text[256];
  // A code without a text also returns 0, so only the last error tells it from a buffer that is
  // too small.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 99999, 0, text, DWORD(sizeof text), nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
}

#if !defined(_WIN32)
// A copy takes the target's place only when complete, under a name of its own on the way.
TEST(HostPlatform, ACopyThatFailsLeavesTheEarlierCopy) {
  TempDir dir;
  WriteFile(dir.file("wood.bmp"), "BMnew");
  std::filesystem::create_directory(dir.file("out"));
  // An earlier copy is already in place, so a failed copy has something to damage.
  WriteFile(dir.file("out/wood.bmp"), "BMold");
  // A source that cannot be copied leaves the target alone.
  EXPECT_FALSE(CopyFileA(dir.file("out").c_str(), dir.file("out/wood.bmp").c_str(), FALSE));
  EXPECT_EQ(ReadFile(dir.file("out/wood.bmp")), "BMold");
  EXPECT_TRUE(CopyFileA(dir.file("wood.bmp").c_str(), dir.file("out/wood.bmp").c_str(), FALSE));
  EXPECT_EQ(ReadFile(dir.file("out/wood.bmp")), "BMnew");
  // Only the finished copy may remain in the folder: a leftover under the temporary name, from the
  // failed copy or the successful one, would show up here.
  EXPECT_EQ(FilesBelow(dir.file("out")), std::set<std::string>{"wood.bmp"});
}

#endif

}  // namespace
