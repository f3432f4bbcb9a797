// Output files that appear whole or not at all. An OutputFile is written to a temporary file in
// its target's folder; once finished (written, flushed to the disk and closed) it is put in the
// target's place by CommitOutputs, one file or several together. Whatever fails on the way,
// the targets keep what they held and no temporary file stays behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32/error_text.h"  // SystemError, the failure of Failure()
#include "win32/windows.h"

// The name an output to the process's standard output goes by (its Target()).
constexpr const char* kStandardOutputName = "(standard output)";

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An unfinished or uncommitted file is dropped: its temporary file is removed.
  ~OutputFile();

  // Creates the temporary file for target. A target that is a device or a pipe (/dev/null, a
  // FIFO) has no place to be renamed into and is written directly. False, with Error(), when
  // neither can be opened (a missing folder, a target that is a folder, ...).
  bool Open(const std::string& target);
  // Writes to the process's standard output, which is neither closed nor renamed.
  bool OpenStandardOutput();
  bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }

  // Buffered; false once any write has failed (the first failure is kept in Error()).
  bool Write(const void* data, size_t size);
  // Writes out the buffer, makes the data durable and closes the file; false on failure.
  bool Finish();
  // Closes and removes the temporary file, leaving the target as it was.
  void Discard();

  const std::string& Target() const { return target; }
  // Bytes written so far.
  int64_t Size() const { return written + int64_t(buffer.size()); }
  // The first failure (none: code 0), its platform's code, and its text in the platform's words.
  const SystemError& Failure() const { return error; }
  DWORD Error() const { return error.code; }
  std::string Reason() const;

 private:
  friend bool CommitOutputs(const std::vector<OutputFile*>& files, OutputFile** failed, std::string* standing);
  void Reset(const std::string& name);
  bool Fail(const SystemError& failure);
  bool Flush();
  bool WriteOut(const char* data, size_t size);  // unbuffered
  void Writeback();                              // starts the disk on what was written since, waits when far ahead

  std::string target;
  std::string temp;  // empty when written directly
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool standardOutput = false;
  bool finished = false;   // written in full and closed
  bool committed = false;  // in the target's place (or written directly)
  SystemError error;
  int64_t written = 0;
  int64_t writebackStarted = 0;  // bytes whose writeback was started
  int64_t writebackAwaited = 0;  // bytes waited for
  std::vector<char> buffer;
};

// Puts finished files in their targets' places, all or none: when one cannot be put in place,
// the targets already replaced get back what they held (a file that did not exist is removed
// again), every temporary file is removed, *failed names the file that failed (its Error()
// says why) and false is returned. Files written directly are already in place.
// Several files are put in place by one writer at a time (a lock file beside the first target
// while it lasts): two exports of a pair to one target never leave a pair of two exports. When
// a target cannot be given back, *standing (when given) says which files hold what, and where
// the earlier content is kept; it is empty otherwise.
bool CommitOutputs(const std::vector<OutputFile*>& files, OutputFile** failed = nullptr,
                   std::string* standing = nullptr);

// Tells made the name of every temporary file this process makes from now on (empty: none), as
// soon as it is there: a process that runs an export in another can remove what that one leaves
// when it dies before it could.
void ObserveTemporaryFiles(std::function<void(const std::string& name)> made);
