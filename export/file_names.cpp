#include "export/file_names.h"

#include "win32/paths.h"

std::string TextFileName(const std::string& name) {
  const char* separator = LastPathSeparator(name.c_str());
  const size_t fileStart = separator ? size_t(separator - name.c_str()) + 1 : 0;
  const size_t dot = name.rfind('.');
  // A dot that opens the file name part (".zrf") starts no extension.
  if (dot == std::string::npos || dot <= fileStart) return name + "_txt";
  return name.substr(0, dot) + "_txt" + name.substr(dot);
}
