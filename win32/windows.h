// The subset of the Win32 API the system calls. On Windows this is the real API; on POSIX
// these declarations are implemented in win32/posix/ (message boxes and debug output go to
// sinks that the host installs, see win32/host_hooks.h).
#pragma once

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// Included after windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>
// Everything the host's side of the platform exports is exported by its DLL as a whole.
#define WINAPI_EXPORT
#else

#include <cstddef>
#include <cstdint>

#define WINAPI_EXPORT __attribute__((visibility("default")))
#define WINAPI
#define CALLBACK
#define APIENTRY

using BOOL = int;
using BYTE = unsigned char;
using WORD = unsigned short;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using HANDLE = void*;
using FARPROC = void (*)();

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((reinterpret_cast<UINT_PTR>(p) >> 16) == 0)
#define LOWORD(l) (static_cast<WORD>(static_cast<UINT_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<UINT_PTR>(l) >> 16) & 0xFFFF))
#define MAKEWPARAM(l, h) \
  (static_cast<WPARAM>((static_cast<DWORD>(static_cast<WORD>(l))) | (static_cast<DWORD>(static_cast<WORD>(h)) << 16)))

constexpr DWORD MAX_PATH = 260;

// Message boxes.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_APPLMODAL = 0x0;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
extern "C" WINAPI_EXPORT int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
extern "C" WINAPI_EXPORT HWND GetActiveWindow();
extern "C" WINAPI_EXPORT void OutputDebugStringA(LPCSTR lpOutputString);

// Save-file dialog.
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_EXPLORER = 0x00080000;
struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // pairs of NUL-terminated texts, ended by an empty text
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // in: initial name; out: the chosen name
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;
extern "C" WINAPI_EXPORT BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);

// Files and folders.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  char cFileName[MAX_PATH];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
extern "C" WINAPI_EXPORT HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
extern "C" WINAPI_EXPORT BOOL FindClose(HANDLE hFindFile);
extern "C" WINAPI_EXPORT BOOL CreateDirectoryA(LPCSTR lpPathName, void* lpSecurityAttributes);
// The POSIX copy is written to a temporary file beside the target and renamed over it when
// complete: a failed copy leaves the target as it was. A missing source fails with
// ERROR_FILE_NOT_FOUND, a source that is not a regular file (a folder, a pipe, a device) with
// ERROR_ACCESS_DENIED, a target that exists under bFailIfExists with ERROR_FILE_EXISTS, a copy
// the host stops (win32::SetCopyCancel) with ERROR_REQUEST_ABORTED.
extern "C" WINAPI_EXPORT BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);

// File handles: CreateFileA with the dispositions below (share modes, security attributes,
// flags and templates are accepted and ignored on POSIX), WriteFile, FlushFileBuffers (the data
// reaches the disk), CloseHandle.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;     // fails with ERROR_FILE_EXISTS when the file exists
constexpr DWORD CREATE_ALWAYS = 2;  // created or truncated
constexpr DWORD OPEN_EXISTING = 3;  // fails when the file does not exist
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;          // on POSIX: a device, pipe or socket
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD STD_INPUT_HANDLE = DWORD(-10);
constexpr DWORD STD_OUTPUT_HANDLE = DWORD(-11);
constexpr DWORD STD_ERROR_HANDLE = DWORD(-12);
extern "C" WINAPI_EXPORT HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                            void* lpSecurityAttributes, DWORD dwCreationDisposition,
                                            DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
extern "C" WINAPI_EXPORT BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                        DWORD* lpNumberOfBytesWritten, void* lpOverlapped);
extern "C" WINAPI_EXPORT BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                       DWORD* lpNumberOfBytesRead, void* lpOverlapped);
extern "C" WINAPI_EXPORT BOOL FlushFileBuffers(HANDLE hFile);
extern "C" WINAPI_EXPORT BOOL CloseHandle(HANDLE hObject);
extern "C" WINAPI_EXPORT HANDLE GetStdHandle(DWORD nStdHandle);
// The attributes of a file or folder, or INVALID_FILE_ATTRIBUTES. A symbolic link has
// FILE_ATTRIBUTE_REPARSE_POINT; on POSIX with the attributes of what it points at, if anything.
extern "C" WINAPI_EXPORT DWORD GetFileAttributesA(LPCSTR lpFileName);
extern "C" WINAPI_EXPORT BOOL DeleteFileA(LPCSTR lpFileName);
// Renames a file in one step. Without MOVEFILE_REPLACE_EXISTING an existing target fails the
// move (ERROR_ALREADY_EXISTS); with it the target is replaced, unless it is read-only or a
// folder (ERROR_ACCESS_DENIED).
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
extern "C" WINAPI_EXPORT BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// A second name for an existing file.
extern "C" WINAPI_EXPORT BOOL CreateHardLinkA(LPCSTR lpFileName, LPCSTR lpExistingFileName, void* lpSecurityAttributes);

// Waits the given milliseconds.
extern "C" WINAPI_EXPORT void Sleep(DWORD dwMilliseconds);

// Errors: the code of the calling thread's last failure, and the system's text for a code.
extern "C" WINAPI_EXPORT DWORD GetLastError();
extern "C" WINAPI_EXPORT void SetLastError(DWORD dwErrCode);
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
// FORMAT_MESSAGE_FROM_SYSTEM into the caller's buffer: the length of the text (which ends in
// CR LF), or 0 for a code without a text or a buffer too small.
extern "C" WINAPI_EXPORT DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                              LPSTR lpBuffer, DWORD nSize, void* Arguments);
// The codes the POSIX file calls set (errno values are mapped to them).
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_IO_DEVICE = 1117;
constexpr DWORD ERROR_REQUEST_ABORTED = 1235;
constexpr DWORD ERROR_DISK_QUOTA_EXCEEDED = 1295;
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

// Modules.
extern "C" WINAPI_EXPORT HMODULE LoadLibraryA(LPCSTR lpLibFileName);
extern "C" WINAPI_EXPORT FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
extern "C" WINAPI_EXPORT BOOL FreeLibrary(HMODULE hLibModule);
extern "C" WINAPI_EXPORT int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
extern "C" WINAPI_EXPORT void InitCommonControls();

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

// Window messages the system handles.
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT BN_CLICKED = 0;

#include "win32/posix/dialogs.h"

#endif  // _WIN32

#include "win32/paths.h"
