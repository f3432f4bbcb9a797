// tarvold formats: the inputs tarvold export reads.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>

#include "host/scene_api.h"
#include "tools/command_line.h"
#include "tools/commands.h"

// Prints one line for each readable format, its pattern and then its reader, and reports success
// only after the output has been flushed.
int RunFormats(int argc, char** argv) {
  CLI::App app("List the inputs tarvold export reads: file name patterns and the reader of each.", "tarvold formats");
  app.footer(
      "A name ending in .scene.json is a scene file (docs/scene-files.md); the other patterns, in a\n"
      "build with Assimp, are the model files read through it (docs/interchange-files.md), and so is a\n"
      "binary glTF or FBX file whatever its name.\n"
      "Exit status: 0 listed, 1 the list could not be written, 2 for a bad command line.");
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) return *status;
  // A pattern longer than 14 characters is not cut; it only pushes its reader to the right.
  for (const host::ReadableFormat& f : host::ReadableFormats())
    std::printf("%-14s %s\n", f.pattern.c_str(), f.reader.c_str());
  // Buffered text may fail only at the flush, while ferror remembers an earlier failed write.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
  std::fprintf(stderr, "tarvold formats: the list could not be written to the standard output\n");
  return kExitFailed;
}
