// tarvold dump: reads a model file and writes its text form.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "format/output_file.h"
#include "format/stream.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/read_model.h"
#include "tools/scoped_hook.h"
#include "win32/host_hooks.h"

namespace {

constexpr const char* kDumpHelp =
    "Reads a model file (.zrf) and writes its text form: the same bytes that an export in text\n"
    "form writes for the same scene (lines end in CR LF). A binary file (beginning with ZRI)\n"
    "gives the text form of the same records; one line cannot come back from it: the binary\n"
    "form does not carry a light's spot shape, so every light's \"*LIGHT_SPOTSHAPE\" line reads\n"
    "\"Rect\". A text file (beginning with ZRA) gives its own bytes back. FILE \"-\" reads the\n"
    "standard input.\n"
    "\n"
    "A damaged file is refused with one message naming the byte offset (the line, in the text\n"
    "form) and what was being read; so is a text that is not exactly what the exporter writes.\n"
    "\n"
    "The file given with -o is replaced only once the text is written in full: a failure leaves\n"
    "the earlier file as it was. The standard output is written directly.\n"
    "\n"
    "Exit status: 0 written, 1 the output could not be written, 2 bad arguments or a model file\n"
    "that cannot be read.";

std::string Because(const SystemError& error) { return error ? ": " + SystemErrorText(error) : std::string(); }

// Writes the model's text form to path, or to the standard output when path is empty; false
// with a message on stderr when it cannot. A file appears only when written in full: a
// failure leaves what was there.
bool WriteText(ZR_ModelFile& model, const std::string& path) {
  // The stream's own failure messages stay quiet: the command names the failure itself, with
  // the platform's reason.
  const ScopedHook quiet(win32::SetMessageSink, [](HWND, const char*, const char*, UINT) { return IDOK; });
  ZR_Stream stream;
  const bool toStdout = path.empty();
  if (!(toStdout ? stream.OpenStandardOutput(Text) : stream.Open(path.c_str(), Text))) {
    std::fprintf(stderr, "tarvold dump: %s: cannot be opened for writing%s\n",
                 toStdout ? "the standard output" : path.c_str(), Because(stream.WriteError()).c_str());
    return false;
  }
  const bool written = model.WriteText(stream);
  std::unique_ptr<OutputFile> file = stream.Finish();
  SystemError error = stream.WriteError();
  if (file && written) {
    if (CommitOutputs({file.get()})) return true;
    error = file->Failure();
  }
  if (toStdout)
    std::fprintf(stderr, "tarvold dump: the text could not be written to the standard output%s\n",
                 Because(error).c_str());
  else
    std::fprintf(stderr, "tarvold dump: %s: could not be written in full%s\n", path.c_str(), Because(error).c_str());
  return false;
}

}  // namespace

int RunDump(int argc, char** argv) {
  CLI::App app("Write the text form of a model file.", "tarvold dump");
  app.footer(kDumpHelp);
  std::string input, output;
  app.add_option("FILE", input, "The model file to read, binary or text (- for the standard input)")->required();
  app.add_option("-o,--output", output, "Where to write the text form (default: the standard output)");
  bool quiet = false;  // dump prints nothing but the text and its errors anyway
  app.add_flag("-q,--quiet", quiet,
               "Accepted as by every command: dump prints nothing but the text and its errors anyway");
  if (const std::optional<int> status = ParseCommandLine(app, argc, argv)) return *status;

  std::error_code ec;
  if (!output.empty() && input != "-" && std::filesystem::equivalent(input, output, ec)) {
    std::fprintf(stderr, "tarvold dump: %s: the output would overwrite the model file it is read from\n",
                 output.c_str());
    return kExitUsage;
  }
  ZR_ModelFile model;
  std::string error;
  if (!ReadModelForCommand(input, model, error)) {
    std::fprintf(stderr, "tarvold dump: %s\n", error.c_str());
    return kExitUsage;
  }
  return WriteText(model, output) ? kExitOk : kExitFailed;
}
