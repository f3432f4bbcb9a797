#include "host/loaders/assimp/recorded_io.h"

#include <cstring>

namespace host::interchange {

bool RecordedIOSystem::Exists(const char* file) const {
  const bool found = DefaultIOSystem::Exists(file);
  if (!found) Note(file, missing);
  return found;
}

Assimp::IOStream* RecordedIOSystem::Open(const char* file, const char* mode) {
  Assimp::IOStream* stream = DefaultIOSystem::Open(file, mode);
  // Only what is read counts.
  if (mode && !std::strpbrk(mode, "wa+")) Note(file, stream ? opened : missing);
  return stream;
}

void RecordedIOSystem::Note(const char* file, std::vector<std::string>& list) const {
  // The names Assimp gives a file it reads from memory stand for no file.
  if (!file || !*file || std::strncmp(file, "$$$___magic___$$$", 17) == 0) return;
  const std::string name = std::string(&list == &opened ? "+" : "-") + file;
  if (seen.insert(name).second) list.push_back(file);
}

}  // namespace host::interchange
