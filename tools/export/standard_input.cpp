#include "tools/export/standard_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/scene_api.h"
#include "tools/commands.h"
#include "tools/platform/platform.h"
#include "win32/paths.h"

namespace {

constexpr const char* kName = "standard input";

std::string ReadAll() {
  const platform::TerminationAllowed waiting;  // no file is held yet
  platform::SetBinary(stdin);
  std::string bytes;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) bytes.append(buffer, n);
  return bytes;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

}  // namespace

int StandardInputScene::Read(std::string* error) {
  // A copy of the process that read it (started again, on Windows) exports that process's file.
  if (std::string file = platform::CopyInputFile(); !file.empty()) {
    path = std::move(file);
    return kExitOk;
  }
  const std::string bytes = ReadAll();
  if (std::ferror(stdin)) {
    *error = std::string(kName) + ": cannot be read: " + std::strerror(errno);
    return kExitUsage;
  }
  auto fail = [error](const std::string& why) {
    *error = std::string(kName) + ": " + why;
    return kExitFailed;
  };
  folder = std::make_unique<host::TemporaryFolder>("tarvold-input-");
  if (folder->Path().empty()) return fail("no temporary folder for its copy");
  // Without an extension, so that only its content tells the readers what it is.
  const std::string bare = folder->Path() + kPathSeparator + "standard-input";
  std::FILE* out = std::fopen(bare.c_str(), "wb");
  const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (!out || std::fclose(out) != 0 || !written) return fail("its copy could not be written");
  // A JSON text is a scene description unless it is a glTF file (which has an "asset").
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  const bool json = first != std::string::npos && bytes[first] == '{';
  const std::string extension = json ? (bytes.find("\"asset\"") == std::string::npos ? ".scene.json" : ".gltf")
                                     : host::InterchangeExtensionOf(bare);
  path = bare + extension;
  std::error_code ec;
  if (!extension.empty()) std::filesystem::rename(bare, path, ec);
  if (ec) return fail("its copy could not be named " + path + ": " + ec.message());
  return kExitOk;
}

void StandardInputScene::Rename(SceneResult& result) const {
  if (path.empty()) return;
  // The files it names beside itself are named as it names them (it has no folder of its own).
  const std::string below = folder->Path() + kPathSeparator;
  for (std::string* text : {&result.failure, &result.messages}) {
    Replace(*text, path, kName);
    Replace(*text, below, "");
  }
  for (std::vector<std::string>* files : {&result.inputs, &result.lookedFor, &result.bitmaps})
    std::erase_if(*files, [&below](const std::string& file) { return file.starts_with(below); });
}
