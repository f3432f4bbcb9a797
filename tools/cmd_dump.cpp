// tarvold dump: reads a binary model file and writes its text form.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "format/stream.h"
#include "tools/commands.h"
#include "tools/read_model.h"

namespace {

constexpr const char* kDumpHelp =
    "Reads a binary model file (.zrf, beginning with ZRI) and writes its text form: the same\n"
    "bytes that an export in text form writes for the same scene (lines end in CR LF).\n"
    "One line cannot come back: the binary form does not carry a light's spot shape, so every\n"
    "light's \"*LIGHT_SPOTSHAPE\" line reads \"Rect\".\n"
    "\n"
    "A damaged file is refused with one message naming the byte offset and what was being read.\n"
    "A file in text form (beginning with ZRA) is refused too.\n"
    "\n"
    "Exit status: 0 written, 1 the output could not be written, 2 bad arguments or a model file\n"
    "that cannot be read.";

// Writes the model's text form to path; false with a message on stderr when it cannot.
bool WriteText(ZR_ModelFile& model, const std::string& path) {
  ZR_Stream stream;
  errno = 0;
  if (!stream.Open(path.c_str(), Text)) {
    const int error = errno;
    std::fprintf(stderr, "tarvold dump: %s: cannot be opened for writing%s%s\n", path.c_str(), error ? ": " : "",
                 error ? std::strerror(error) : "");
    return false;
  }
  bool written = model.WriteText(stream);
  // A full disk shows up when the last buffered bytes go out.
  written = std::fflush(stream.file) == 0 && !std::ferror(stream.file) && written;
  stream.Close();
  if (!written) {
    std::fprintf(stderr, "tarvold dump: %s: could not be written\n", path.c_str());
    return false;
  }
  return true;
}

// The text goes through a temporary file (the stream writes files) and then to stdout.
bool WriteToStdout(ZR_ModelFile& model) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = ".";
  std::random_device random;
  const std::filesystem::path temp = dir / ("tarvold-dump-" + std::to_string(random()) + ".txt");
  bool ok = WriteText(model, temp.string());
  if (ok) {
    std::FILE* in = std::fopen(temp.string().c_str(), "rb");
    ok = in != nullptr;
    char buffer[1 << 16];
    size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, stdout) == n;
    if (in) std::fclose(in);
    ok = std::fflush(stdout) == 0 && ok;
    if (!ok) std::fprintf(stderr, "tarvold dump: the text could not be written to the standard output\n");
  }
  std::filesystem::remove(temp, ec);
  return ok;
}

}  // namespace

int RunDump(int argc, char** argv) {
  CLI::App app("Write the text form of a binary model file.", "tarvold dump");
  app.allow_windows_style_options(false);  // "/path" is a file name on Windows too
  app.footer(kDumpHelp);
  std::string input, output;
  app.add_option("FILE", input, "the binary model file to read")->required();
  app.add_option("-o,--output", output, "where to write the text form (default: the standard output)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }

  std::error_code ec;
  if (!output.empty() && std::filesystem::equivalent(input, output, ec)) {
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
  const bool ok = output.empty() ? WriteToStdout(model) : WriteText(model, output);
  return ok ? kExitOk : kExitFailed;
}
