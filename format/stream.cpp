#include "format/stream.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "format/messages.h"
#include "format/printf.h"

namespace {
constexpr size_t kLineBufferSize = 1 << 16;  // text converted to CR LF before it is written
constexpr const char* kModelTypeNames[] = {nullptr, "Basic Model", "Attachment", "Arena", "Hazard"};
}  // namespace

const char* ModelTypeLabel(int32_t type) { return type >= 1 && type <= 4 ? kModelTypeNames[type] : nullptr; }

ZR_Stream::~ZR_Stream() {
  // Left as an exception goes by (out of memory part-way through a file): the file is not
  // complete and is dropped, not put in place.
  if (std::uncaught_exceptions() > 0) output.reset();
  Close();
}

int ZR_Stream::Open(const char* path, int newMode) {
  return OpenOutput(path ? std::optional<std::string>(path) : std::nullopt, newMode, false);
}

int ZR_Stream::OpenStandardOutput(int newMode) { return OpenOutput(kStandardOutputName, newMode, true); }

int ZR_Stream::OpenSink(std::function<bool(const char*, size_t)> to, int newMode) {
  Close();
  mode = newMode;
  fileName.reset();
  writeError = {};
  if (!to || (newMode != Binary && newMode != Text)) return 0;
  sink = std::move(to);
  sinkBytes = 0;
  return 1;
}

int ZR_Stream::OpenOutput(std::optional<std::string> name, int newMode, bool standardOutput) {
  Close();
  mode = newMode;
  fileName = std::move(name);
  writeError = {};
  if (!fileName || (newMode != Binary && newMode != Text)) return 0;
  // Both forms are written as bytes: the text form's line ends are written by WriteText, so the
  // bytes are the same on every platform.
  auto out = std::make_unique<OutputFile>();
  if (!(standardOutput ? out->OpenStandardOutput() : out->Open(*fileName))) {
    writeError = out->Failure();
    return 0;
  }
  output = std::move(out);
  return 1;
}

void ZR_Stream::BeginRead(const char* name) {
  Close();
  mode = Binary;
  fileName = name ? std::optional<std::string>(name) : std::nullopt;
  readFailure.reset();
  readScopes.clear();
  readPos = 0;
  fileSize = 0;
}

int ZR_Stream::OpenRead(const char* path) {
  BeginRead(path);
  if (!path) return 0;
  file = std::fopen(path, "rb");
  if (!file) return 0;
  reading = true;
  // The size is taken once: every read is bounded by it, whatever the file does later. A pipe
  // has no size and no way back: it is refused, rather than read as an empty file.
  errno = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) {
    const int error = errno;
    const std::string reason = error ? std::string(" (") + std::strerror(error) + ")" : std::string();
    FailRead(0, "cannot be read from a pipe or a terminal" + reason + ": give the path of the model file itself");
    return 1;
  }
  long end = std::ftell(file);
  fileSize = end > 0 ? end : 0;
  std::rewind(file);
  return 1;
}

int ZR_Stream::OpenReadMemory(std::string data, const char* name) {
  BeginRead(name);
  memory = std::move(data);
  inMemory = true;
  reading = true;
  fileSize = int64_t(memory.size());
  return 1;
}

int64_t ZR_Stream::Remaining() const {
  if ((!file && !inMemory) || !reading) return 0;
  const int64_t left = fileSize - readPos;
  return left > 0 ? left : 0;
}

int64_t ZR_Stream::Offset() const {
  if (output) return output->Size();
  if (sink) return sinkBytes;
  return (file || inMemory) && reading ? readPos : 0;
}

int ZR_Stream::Seek(int64_t offset) {
  if ((!file && !inMemory) || !reading || offset < 0 || offset > fileSize) return 0;
  if (inMemory) {
    readPos = offset;
    return 1;
  }
  if (std::fseek(file, long(offset), SEEK_SET) != 0) return 0;
  readPos = offset;
  return 1;
}

int ZR_Stream::FailRead(int64_t offset, const std::string& detail) {
  if (readFailure) return 0;
  ReadFailure failure;
  failure.offset = offset;
  // Deep nesting (sub-maps of sub-maps...) shows its outermost and innermost levels only.
  constexpr size_t kShownEachEnd = 6;
  const size_t levels = readScopes.size();
  const bool elide = levels > 2 * kShownEachEnd + 4;
  for (size_t i = 0; i < levels; ++i) {
    if (elide && i == kShownEachEnd) {
      failure.context += ": (" + std::to_string(levels - 2 * kShownEachEnd) + " more levels)";
      i = levels - kShownEachEnd - 1;
      continue;
    }
    if (!failure.context.empty()) failure.context += ": ";
    failure.context += readScopes[i];
  }
  failure.detail = detail;
  readFailure = std::move(failure);
  return 0;
}

std::string ZR_Stream::ReadFailure::Text() const {
  std::string text = "offset " + std::to_string(offset) + ": ";
  if (!context.empty()) text += context + ": ";
  return text + detail;
}

std::unique_ptr<OutputFile> ZR_Stream::Finish() {
  if (!output) return nullptr;
  std::unique_ptr<OutputFile> done = std::move(output);
  // The last buffered bytes reach the file only here: a full disk may show up now.
  const bool finished = done->Finish();
  writeError = done->Failure();
  if (!finished && !writeFailed) ShowMessage("Error Writing Data", kStreamErrorTitle);
  writeFailed = false;
  return finished ? std::move(done) : nullptr;
}

int ZR_Stream::Close() {
  int ok = 1;
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  if (inMemory) {
    inMemory = false;
    memory.clear();
    memory.shrink_to_fit();
  }
  if (sink) {
    sink = nullptr;
    if (writeFailed) ok = 0;
  }
  if (output) {
    std::unique_ptr<OutputFile> done = Finish();
    if (!done) {
      ok = 0;
    } else if (!CommitOutputs({done.get()})) {
      writeError = done->Failure();
      ShowMessage("Error Writing Data", kStreamErrorTitle);
      ok = 0;
    }
  }
  writeFailed = false;
  fileSize = 0;
  reading = false;
  return ok;
}

int ZR_Stream::WriteHeader(const char* text, int type) {
  if (!Writing()) return 0;
  modelType = type;
  if (text) {
    commentLength = int32_t(std::strlen(text) + 1);
    comment = text;
  }
  if (mode == Binary) return WriteBinaryHeader();
  if (mode == Text) return WriteTextHeader();
  return 1;
}

int ZR_Stream::WriteBinaryHeader() {
  auto put = [this](const void* p, size_t n) {
    if (Put(p, n)) return true;
    ShowMessage("Error Writing Binary Header", kStreamErrorTitle);
    return false;
  };
  const int32_t version = kFormatVersion;
  if (!put("ZR", 2) || !put("I", 1) || !put(&version, 4) || !put(&modelType, 4) || !put(&commentLength, 4)) return 0;
  if (comment && commentLength > 0 && !put(comment->c_str(), size_t(commentLength))) return 0;
  headerSize = 1 + 2 + commentLength + 12;  // letter, magic, comment, and the three int32 before it
  return put(&headerSize, 4) ? 1 : 0;
}

int ZR_Stream::WriteTextHeader() {
  auto line = [](int ok) {
    if (ok) return true;
    ShowMessage("Error Writing Text Header", kStreamErrorTitle);
    return false;
  };
  if (!line(Printf("%s%s\n", "ZR", "A"))) return 0;
  if (!line(Printf("%s\t%d\n", "*TARVOLD_ASCIIEXPORT", kFormatVersion))) return 0;
  if (ModelTypeLabel(modelType) && !line(Printf("%s\t%s\n", "*MODEL_TYPE", ModelTypeLabel(modelType)))) return 0;
  if (comment && !line(Printf("%s\t%s\n", "*COMMENT", comment->c_str()))) return 0;
  return 1;
}

bool ZR_Stream::Put(const void* data, size_t length) {
  if (length == 0) return true;
  if (sink) {
    sinkBytes += int64_t(length);
    if (sink(static_cast<const char*>(data), length)) return true;
  } else if (output->Write(data, length)) {
    return true;
  }
  writeFailed = true;
  return false;
}

int ZR_Stream::WriteText(const char* text, size_t length) {
  if (mode != Text) return Put(text, length);
  // "\n" becomes CR LF, as a text-mode file on the original host writes it. The converted text
  // is gathered in a bounded buffer, so that a long text takes a few writes instead of two a line.
  lineBuffer.clear();
  const char* end = text + length;
  while (text < end) {
    const char* nl = static_cast<const char*>(std::memchr(text, '\n', size_t(end - text)));
    const char* runEnd = nl ? nl : end;
    if (!lineBuffer.empty() && lineBuffer.size() + size_t(runEnd - text) + 2 > kLineBufferSize) {
      if (!Put(lineBuffer.data(), lineBuffer.size())) return 0;
      lineBuffer.clear();
    }
    lineBuffer.append(text, runEnd);
    if (nl) lineBuffer.append("\r\n", 2);
    text = nl ? nl + 1 : end;
  }
  return Put(lineBuffer.data(), lineBuffer.size());
}

int ZR_Stream::WriteRaw(const void* data, size_t itemSize, size_t count) {
  if (!Writing()) return 0;
  // A text-form file turns "\n" into CR LF here too, as a text-mode file does.
  const bool ok =
      mode == Text ? WriteText(static_cast<const char*>(data), itemSize * count) : Put(data, itemSize * count);
  if (!ok) {
    ShowMessage("Error Writing Data", kStreamErrorTitle);
    return 0;
  }
  return 1;
}

int ZR_Stream::Printf(const char* format, ...) {
  if (!Writing() || !format) return 0;
  // Formatted by our own code, whatever its length, with the text form's CR LF written as it
  // goes; then written without being read again.
  formatBuffer.clear();
  va_list args;
  va_start(args, format);
  const bool formatted = AppendPrintf(formatBuffer, mode == Text, format, args);
  va_end(args);
  if (!formatted) return 0;
  return Put(formatBuffer.data(), formatBuffer.size()) ? 1 : 0;
}

int ZR_Stream::WriteFileText(const char* text, size_t length) {
  if (!Writing()) return 0;
  return Put(text, length) ? 1 : 0;
}

int ZR_Stream::ReadRaw(void* buffer, size_t itemSize, size_t count) {
  return ReadRaw(buffer, itemSize, count, nullptr);
}

int ZR_Stream::ReadRaw(void* buffer, size_t itemSize, size_t count, const char* what) {
  if (!file && !inMemory) return 0;
  bytesRead += int64_t(itemSize * count);
  if (readFailure) return 0;
  auto label = [what] { return what ? std::string(what) + ": " : std::string(); };
  const int64_t left = Remaining();
  if (count != 0 && itemSize > size_t(left) / count) {
    // Reaching the end of the file leaves fields unread: an error, before anything is read.
    const bool overflows = itemSize > SIZE_MAX / count;
    const std::string needed = overflows ? "more than " + std::to_string(SIZE_MAX) : std::to_string(itemSize * count);
    return FailRead(
        readPos, label() + "unexpected end of file: " + needed + " bytes needed, " + std::to_string(left) + " remain");
  }
  const size_t bytes = itemSize * count;
  if (inMemory) {
    if (bytes) std::memcpy(buffer, memory.data() + readPos, bytes);
    readPos += int64_t(bytes);
    return 1;
  }
  errno = 0;
  size_t got = bytes ? std::fread(buffer, 1, bytes, file) : 0;
  if (std::ferror(file) || got != bytes) {
    ShowMessage("Error Reading Data", kStreamErrorTitle);
    const int error = errno;
    FailRead(readPos, label() + "the file could not be read" + (error ? std::string(": ") + std::strerror(error) : ""));
    readPos += int64_t(got);
    return 0;
  }
  readPos += int64_t(bytes);
  return 1;
}

const char* ZR_Stream::Indent() {
  indentText.assign(size_t(indentLevel), '\t');
  return indentText.c_str();
}
