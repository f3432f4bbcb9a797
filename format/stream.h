// The model file stream: binary or text form, the two file headers, raw and formatted output,
// raw input and the text indentation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/output_file.h"

enum StreamMode : int32_t { Binary = 0, Text = 1 };

constexpr int32_t kFormatVersion = 3;
constexpr int kMaxIndent = 255;

// The text form's name of a model type 1 to 4 ("Basic Model"); nullptr for any other.
const char* ModelTypeLabel(int32_t type);

class ZR_Stream {
 public:
  ZR_Stream() = default;
  ZR_Stream(const ZR_Stream&) = delete;
  ZR_Stream& operator=(const ZR_Stream&) = delete;
  virtual ~ZR_Stream();

  // Opens path for writing in the given mode (Binary or Text); 1 when open, 0 otherwise (see
  // WriteError). A file still open is closed first. The bytes go to a temporary file beside
  // path, which takes path's place only when Close finds it complete (see OutputFile). Text
  // form: every "\n" written becomes CR LF, on every platform.
  int Open(const char* path, int mode);
  // Opens the process's standard output for writing in the given mode.
  int OpenStandardOutput(int mode);
  // Writes in the given mode to sink, which takes the bytes in order and returns false to fail
  // the write; nothing is put in place. Close ends it.
  int OpenSink(std::function<bool(const char* data, size_t size)> sink, int mode);
  // Opens path for reading binary data. A pipe or a terminal (no size, no seeking) opens with
  // a failure already recorded (see ReadError), so that nothing is read from it.
  int OpenRead(const char* path);
  // Opens data for reading as OpenRead opens a file; name is the one messages give.
  int OpenReadMemory(std::string data, const char* name);
  // Closes the file if one is open. A file written in full takes its target's place; one with
  // a failed write, or whose last bytes or whose move into place failed, leaves the target as it
  // was and returns 0 (reported as "Error Writing Data" unless a failed write was reported
  // already). Returns 1 otherwise.
  int Close();
  // Closes the file being written without putting it in place: the finished file is handed to
  // the caller, who commits it (with others: CommitOutputs) or drops it. nullptr when the file
  // could not be written in full (reported as Close reports it).
  std::unique_ptr<OutputFile> Finish();
  bool IsOpen() const { return file != nullptr || Writing(); }
  // The first failure of the latest file written (opening, writing, closing or putting it in
  // place); code 0 when there was none.
  const SystemError& WriteError() const { return writeError; }

  int WriteHeader(const char* comment, int modelType);
  int WriteRaw(const void* data, size_t size, size_t count);
  // Writes the text as C's printf formats it (see format/printf.h), the same bytes on every
  // platform; 0 when it could not be written or holds a conversion that is not written.
  int Printf(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  // Text already in the file's form (in the text form, its line ends are CR LF), written as it is.
  int WriteFileText(const char* text, size_t length);
  // Reads count items of size bytes. Every read is bounded by the bytes that remain: a read
  // past the end of the file is a failure, and reads nothing. The first failure is kept (see
  // ReadError) and every later read fails at once, so that a damaged file is never read on
  // from the place where it went wrong.
  int ReadRaw(void* buffer, size_t size, size_t count);
  // The same, naming what is read ("vertex count") in the failure it may record.
  int ReadRaw(void* buffer, size_t size, size_t count, const char* what);
  // Bytes left to read in a stream opened with OpenRead (0 otherwise).
  int64_t Remaining() const;
  // Byte offset of the next read or write.
  int64_t Offset() const;
  // Moves the read position of a stream opened with OpenRead to offset (0 to its size);
  // 1 on success. A recorded failure stays.
  int Seek(int64_t offset);

  // The first failed read of a stream opened with OpenRead: where it started, the scopes that
  // were open (ReadScope, outermost first, joined by ": ") and what went wrong.
  struct ReadFailure {
    int64_t offset = 0;
    std::string context;
    std::string detail;
    // "offset 1234: *MESH: vertex list: 12 values of 4 bytes need 48 bytes, 20 remain"
    std::string Text() const;
  };
  // Records a failure at offset (kept only when it is the first) and returns 0.
  int FailRead(int64_t offset, const std::string& detail);
  bool ReadFailed() const { return readFailure.has_value(); }
  const std::optional<ReadFailure>& ReadError() const { return readFailure; }
  // Names of what is being read, pushed and popped by ReadScope.
  std::vector<std::string> readScopes;

  const char* Indent();
  void IncIndent() {
    if (indentLevel < kMaxIndent) ++indentLevel;
  }
  void DecIndent() {
    if (indentLevel > 0) --indentLevel;
  }

  FILE* file = nullptr;  // a file opened for reading
  int32_t mode = Text;
  std::optional<std::string> fileName;
  std::optional<std::string> comment;
  int32_t commentLength = 0;
  int32_t headerSize = 0;
  int32_t modelType = 1;
  int64_t bytesRead = 0;
  std::string indentText;
  int32_t indentLevel = 0;

 private:
  // Open and OpenStandardOutput: name is the file's (none: nothing is opened).
  int OpenOutput(std::optional<std::string> name, int mode, bool standardOutput);
  // Closes what is open and starts a read of the stream named name from its beginning.
  void BeginRead(const char* name);
  int WriteBinaryHeader();
  int WriteTextHeader();
  int WriteText(const char* text, size_t length);
  bool Put(const void* data, size_t length);  // raw bytes; marks writeFailed on failure
  bool Writing() const { return output != nullptr || sink != nullptr; }

  std::unique_ptr<OutputFile> output;             // the file being written
  std::function<bool(const char*, size_t)> sink;  // or where the bytes go instead
  int64_t sinkBytes = 0;
  SystemError writeError;
  int64_t fileSize = 0;  // of a stream opened for reading
  std::string memory;    // what a stream opened with OpenReadMemory reads
  bool inMemory = false;
  bool writeFailed = false;  // a write of the open file failed and was reported
  int64_t readPos = 0;       // offset of the next read
  bool reading = false;      // opened with OpenRead
  std::optional<ReadFailure> readFailure;
  std::string formatBuffer;
  std::string lineBuffer;  // text with its CR LF line ends, on its way to the file
};
