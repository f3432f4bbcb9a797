// tarvold: the command line tool. Dispatches to the sub-command named by the first argument.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "format/stream.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/platform/platform.h"

namespace {

const Command kCommands[] = {
    {"export", "export a scene file or a model file (glTF, FBX, OBJ, ...) to a Tarvold model file (.zrf)", RunExport},
    {"dump", "write the text form of a model file (binary or text)", RunDump},
    {"info", "summarise model files: materials, node tree, mesh sizes", RunInfo},
    {"render", "draw a preview picture (PNG) of a model file", RunRender},
    {"convert", "turn a model file back into a scene file that exports to the same model", RunConvert},
    {"prefs", "show or set the saved export preferences (the plug-in's Preferences dialog)", RunPrefs},
    {"formats", "list the inputs export reads: scene files and the model formats of Assimp", RunFormats},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: tarvold COMMAND [ARGS...]\n"
               "       tarvold COMMAND --help   explains a command and its options\n"
               "       tarvold --version        the version and the model file format it writes\n"
               "\n"
               "Commands:\n");
  for (const Command& c : kCommands) std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out,
               "\n"
               "Exit status: 0 done, 1 the work failed, 2 a bad command line or an input that cannot be read.\n");
}

// The command of that name; none, after saying so with the usage, for an unknown one.
const Command* Find(const char* name) {
  std::vector<std::string> names;
  for (const Command& c : kCommands) {
    if (std::strcmp(c.name, name) == 0) return &c;
    names.push_back(c.name);
  }
  const std::string nearest = NearestName(name, names);
  if (!nearest.empty())
    std::fprintf(stderr, "tarvold: unknown command '%s'; did you mean '%s'?\n\n", name, nearest.c_str());
  else
    std::fprintf(stderr, "tarvold: unknown command '%s'\n\n", name);
  PrintUsage(stderr);
  return nullptr;
}

int Run(const Command& command, int argc, char** argv) {
  // The command sees "tarvold NAME" as its program name, then its own arguments.
  std::string program = std::string("tarvold ") + command.name;
  std::vector<char*> args{program.data()};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  try {
    return command.run(int(args.size() - 1), args.data());
  } catch (const std::bad_alloc&) {
    // The commands' own work reports it where it knows the file; anything else ends here, not
    // by an abort. Whatever was being written is dropped as the stack unwinds.
    std::fprintf(stderr, "tarvold %s: not enough memory\n", command.name);
    return kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The same bytes as on every platform: no CR before each LF (a model's text form written to
  // the standard output keeps its own CR LF).
  platform::SetBinary(stdout);
  platform::SetBinary(stderr);
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  const char* word = argv[1];
  if (!std::strcmp(word, "--help") || !std::strcmp(word, "-h")) {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (!std::strcmp(word, "--version") || !std::strcmp(word, "-V")) {
    std::printf("tarvold %s (model file format version %d)\n", TARVOLD_VERSION, kFormatVersion);
    return kExitOk;
  }
  if (!std::strcmp(word, "help")) {
    if (argc < 3) {
      PrintUsage(stdout);
      return kExitOk;
    }
    const Command* c = Find(argv[2]);
    if (!c) return kExitUsage;
    char help[] = "--help";
    char* helpArgs[] = {help};
    return Run(*c, 1, helpArgs);
  }
  const Command* c = Find(word);
  if (!c) return kExitUsage;
  return Run(*c, argc - 2, argv + 2);
}
