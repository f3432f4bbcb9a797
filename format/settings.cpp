/*
 * Defines the state that exports share and checks a texture subfolder by its text alone, without
 * looking at the disk.
 */
#include "format/settings.h"

#include "win32/paths.h"

ExportSettings exportSettings;
double unitScale = 1.0;
int64_t oversizedLengths = 0;

std::string TextureSubfolderProblem(const std::string& subfolder) {
  if (!subfolder.empty() && IsPathSeparator(subfolder[0]))
    return "the subfolder \"" + subfolder + "\" is absolute: give a folder below the model file's folder";
  if (subfolder.size() >= 2 && subfolder[1] == ':')
    return "the subfolder \"" + subfolder + "\" names a drive: give a folder below the model file's folder";
  size_t start = 0;
  while (start <= subfolder.size()) {
    size_t end = start;
    while (end < subfolder.size() && !IsPathSeparator(subfolder[end])) ++end;
    // Levels are compared whole, so "a..b" passes, while "maps/../x" is refused even though it
    // would end inside the folder.
    if (subfolder.compare(start, end - start, "..") == 0)
      return "the subfolder \"" + subfolder + "\" climbs out of the model file's folder with \"..\"";
    start = end + 1;
  }
  return {};
}
