// The model file stream: binary or text form, the two file headers, raw and formatted output,
// raw input and the text indentation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

enum StreamMode : int32_t { Binary = 0, Text = 1 };

constexpr int32_t kFormatVersion = 3;
constexpr int kMaxIndent = 255;

class ZR_Stream {
 public:
  ZR_Stream() = default;
  ZR_Stream(const ZR_Stream&) = delete;
  ZR_Stream& operator=(const ZR_Stream&) = delete;
  virtual ~ZR_Stream();

  // Opens path for writing in the given mode (Binary or Text); 1 when open, 0 otherwise.
  // Text form: every "\n" written becomes CR LF, on every platform.
  int Open(const char* path, int mode);
  // Opens path for reading binary data.
  int OpenRead(const char* path);
  void Close();
  bool IsOpen() const { return file != nullptr; }

  int WriteHeader(const char* comment, int modelType);
  int WriteRaw(const void* data, size_t size, size_t count);
  int Printf(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  int ReadRaw(void* buffer, size_t size, size_t count);
  // Bytes left to read in a stream opened with OpenRead (0 otherwise).
  int64_t Remaining() const;
  // Byte offset of the next read or write.
  int64_t Offset() const;

  const char* Indent();
  void IncIndent() { if (indentLevel < kMaxIndent) ++indentLevel; }
  void DecIndent() { if (indentLevel > 0) --indentLevel; }

  FILE* file = nullptr;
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
  int WriteBinaryHeader();
  int WriteTextHeader();
  int WriteText(const char* text, size_t length);

  int64_t fileSize = 0;  // of a stream opened for reading
  std::string formatBuffer;
  char* ioBuffer = nullptr;
};
