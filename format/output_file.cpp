#include "format/output_file.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "win32/paths.h"
#include "win32/temporary_names.h"
#include "win32/writeback.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr DWORD kLargestWrite = 1u << 30;
constexpr int kNameAttempts = 100;
// A temporary file goes to the disk while it is written: each piece's writeback starts once it is
// written, and the writer waits for a piece only when it is this far ahead of the disk, so that
// the flush at the end waits for the last pieces alone and the dirty pages stay few.
constexpr int64_t kWritebackPiece = 8 << 20;
constexpr int64_t kWritebackLead = 64 << 20;

// A name in the folder of target: "~", the start of the target's file name, then tail.
std::string NameBeside(const std::string& target, const std::string& tail) {
  const char* separator = LastPathSeparator(target.c_str());
  const size_t leafStart = separator ? size_t(separator - target.c_str()) + 1 : 0;
  // A short part of the file name is enough to tell whose file it is; a long one could make
  // the name too long where the target's is not.
  size_t leafLength = std::min<size_t>(target.size() - leafStart, 40);
  while (leafLength > 0 && leafStart + leafLength < target.size() &&
         (static_cast<unsigned char>(target[leafStart + leafLength]) & 0xC0) == 0x80)
    --leafLength;  // not inside a UTF-8 character
  return target.substr(0, leafStart) + "~" + target.substr(leafStart, leafLength) + tail;
}

// A name in the folder of target that no file has yet: "~", the start of the target's file
// name, a number made for this call and ".tmp" ("out/~car.zrf.3f2a9c01.tmp").
std::string TemporaryName(const std::string& target, unsigned attempt) {
  return NameBeside(target, "." + UniqueNamePart(attempt) + ".tmp");
}

std::function<void(const std::string&)>& Observer() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

// Tells the observer; one that cannot take the name (out of memory) does not fail the file.
void Made(const std::string& name) {
  try {
    if (Observer()) Observer()(name);
  } catch (const std::bad_alloc&) {
  }
}

// While it lives, the files of one set are put in place by this process alone: a lock file
// beside the first target ("~car.zrf.lock"), made only where none is, removed at the end. Other
// writers of the same set wait for it, so that a pair (the binary and the text form) always
// comes from one export. One left by a process that died is taken over after kLockWait.
class CommitLock {
 public:
  explicit CommitLock(const std::string& target) : name(NameBeside(target, ".lock")) {
    for (DWORD waited = 0;; waited += kLockPoll) {
      HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        held = true;
        Made(name);
        return;
      }
      // No lock can be made here (a read-only folder): the renames will say why.
      if (GetLastError() != ERROR_FILE_EXISTS) return;
      if (waited >= kLockWait) {
        DeleteFileA(name.c_str());
        waited = 0;
      }
      Sleep(kLockPoll);
    }
  }
  ~CommitLock() {
    if (held) DeleteFileA(name.c_str());
  }
  CommitLock(const CommitLock&) = delete;
  CommitLock& operator=(const CommitLock&) = delete;

 private:
  static constexpr DWORD kLockPoll = 5, kLockWait = 10000;  // milliseconds
  std::string name;
  bool held = false;
};

bool Exists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A second name holding what target holds now, so that it can be given back: a hard link, or a
// copy where the file system has none. False when neither can be made; true with an empty
// name when the target is no longer there.
bool KeepCopyOf(const std::string& target, std::string& kept) {
  kept.clear();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = TemporaryName(target, attempt);
    if (CreateHardLinkA(name.c_str(), target.c_str(), nullptr)) {
      kept = std::move(name);  // nothing allocated once the link is there
      Made(kept);
      return true;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;
    // Another writer may have just put its file in the target's place: that one is kept then.
    if (error == ERROR_FILE_NOT_FOUND) {
      if (!Exists(target)) return true;
      continue;
    }
    if (error != ERROR_INVALID_FUNCTION) return false;  // a file system with links that failed
    if (CopyFileA(target.c_str(), name.c_str(), TRUE)) {
      kept = std::move(name);
      Made(kept);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace

void ObserveTemporaryFiles(std::function<void(const std::string& name)> made) { Observer() = std::move(made); }

OutputFile::~OutputFile() {
  if (!committed) Discard();
}

bool OutputFile::Fail(const SystemError& failure) {
  if (!error) error = failure ? failure : SystemError{ERROR_GEN_FAILURE, EIO};
  return false;
}

void OutputFile::Reset(const std::string& name) {
  Discard();
  target = name;
  standardOutput = false;
  committed = false;
  error = {};
  written = 0;
  writebackStarted = 0;
  writebackAwaited = 0;
}

bool OutputFile::Open(const std::string& name) {
  Reset(name);
  // A name without a file name part ("", "out/") names no file.
  if (name.empty()) return Fail({ERROR_PATH_NOT_FOUND, ENOENT});
  if (IsPathSeparator(name.back())) return Fail({ERROR_PATH_NOT_FOUND, EISDIR});
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A folder or a read-only file cannot be replaced (and could not be written in place).
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail({ERROR_ACCESS_DENIED, EISDIR});
    if (attributes & FILE_ATTRIBUTE_READONLY) return Fail({ERROR_ACCESS_DENIED, EACCES});
    // A link is replaced by the new file, never written through, whatever it points at: only a
    // target that is itself a device or a pipe is written in place.
    if ((attributes & FILE_ATTRIBUTE_DEVICE) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
      return IsOpen() || Fail(LastSystemError());
    }
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // Named before the file is made: nothing is allocated between its making and its keeping.
    temp = TemporaryName(name, attempt);
    handle = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (IsOpen()) {
      Made(temp);
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  const SystemError failure = LastSystemError();
  temp.clear();
  return Fail(failure);
}

bool OutputFile::OpenStandardOutput() {
  Reset(kStandardOutputName);
  standardOutput = true;
  handle = GetStdHandle(STD_OUTPUT_HANDLE);
  return IsOpen() || Fail(LastSystemError());
}

bool OutputFile::WriteOut(const char* p, size_t size) {
  // A large piece is written a writeback piece at a time, so that the disk starts on it early.
  const size_t largest = temp.empty() ? size_t(kLargestWrite) : size_t(kWritebackPiece);
  while (size > 0) {
    const DWORD chunk = DWORD(std::min<size_t>(size, largest));
    DWORD done = 0;
    if (!WriteFile(handle, p, chunk, &done, nullptr)) return Fail(LastSystemError());
    written += done;
    p += done;
    size -= done;
    if (!temp.empty()) Writeback();
  }
  return true;
}

void OutputFile::Writeback() {
  while (written - writebackStarted >= kWritebackPiece) {
    StartWriteback(handle, writebackStarted, kWritebackPiece);
    writebackStarted += kWritebackPiece;
  }
  while (writebackStarted - writebackAwaited > kWritebackLead) {
    AwaitWriteback(handle, writebackAwaited, kWritebackPiece);
    writebackAwaited += kWritebackPiece;
  }
}

bool OutputFile::Flush() {
  const bool ok = WriteOut(buffer.data(), buffer.size());
  buffer.clear();
  return ok;
}

bool OutputFile::Write(const void* data, size_t size) {
  if (!IsOpen() || finished) return Fail({ERROR_INVALID_HANDLE, EBADF});
  if (error) return false;
  if (buffer.capacity() < kBufferSize) buffer.reserve(kBufferSize);
  const char* p = static_cast<const char*>(data);
  if (buffer.size() + size < kBufferSize) {
    buffer.insert(buffer.end(), p, p + size);
    return true;
  }
  // What fills the buffer goes out with it; a large piece goes out from where it is.
  if (!Flush()) return false;
  if (size < kBufferSize) {
    buffer.insert(buffer.end(), p, p + size);
    return true;
  }
  return WriteOut(p, size);
}

bool OutputFile::Finish() {
  if (!IsOpen()) return finished || Fail({ERROR_INVALID_HANDLE, EBADF});
  Flush();
  // A temporary file must be on the disk before it takes the target's place.
  if (!error && !temp.empty() && !FlushFileBuffers(handle)) Fail(LastSystemError());
  if (!standardOutput && !CloseHandle(handle)) Fail(LastSystemError());
  handle = INVALID_HANDLE_VALUE;
  if (error) {
    Discard();
    return false;
  }
  finished = true;
  if (temp.empty()) committed = true;  // written directly
  return true;
}

void OutputFile::Discard() {
  if (IsOpen() && !standardOutput) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
  buffer.clear();
  if (!temp.empty() && !committed) DeleteFileA(temp.c_str());
  temp.clear();
  finished = false;
}

std::string OutputFile::Reason() const { return error ? SystemErrorText(error) : std::string(); }

bool CommitOutputs(const std::vector<OutputFile*>& files, OutputFile** failed, std::string* standing) {
  struct Done {
    OutputFile* file;
    bool hadTarget;
    std::string kept;  // the target's earlier content, under a temporary name
  };
  std::vector<Done> done;
  if (standing) standing->clear();
  // Gives every replaced target back; what could not be is told in note.
  auto giveBack = [&done](std::string& note) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
      const std::string& target = it->file->target;
      if (it->hadTarget && !MoveFileExA(it->kept.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        note +=
            (note.empty() ? "" : "; ") + target + " holds the new file, and what it held before is kept in " + it->kept;
      else if (!it->hadTarget && !DeleteFileA(target.c_str()))
        note += (note.empty() ? "" : "; ") + target + " holds the new file (there was none before)";
      it->file->committed = false;
    }
    done.clear();
  };
  auto fail = [&](OutputFile* file, const SystemError& failure) {
    file->Fail(failure);
    if (failed) *failed = file;
    try {
      std::vector<std::string> untouched;  // the targets not replaced
      for (const OutputFile* f : files)
        if (!f->committed) untouched.push_back(f->target);
      std::string note;
      giveBack(note);
      if (standing && !note.empty()) {
        *standing = "the earlier files could not all be given back: " + note;
        for (const std::string& target : untouched) *standing += "; " + target + " holds what it held before";
      }
    } catch (const std::bad_alloc&) {
    }
    for (OutputFile* f : files) f->Discard();
    return false;
  };
  std::vector<OutputFile*> pending;
  try {
    // Nothing is allocated for the lists once the first target is replaced.
    done.reserve(files.size());
    pending.reserve(files.size());
  } catch (const std::bad_alloc&) {
    return files.empty() || fail(files.front(), {ERROR_NOT_ENOUGH_MEMORY, ENOMEM});
  }
  for (OutputFile* f : files) {
    if (!f->finished) return fail(f, f->error ? f->error : SystemError{ERROR_INVALID_HANDLE, EBADF});
    if (!f->committed) pending.push_back(f);
  }
  // The platform's calls may allocate (names): memory that runs out on the way gives every
  // target back like any other failure.
  Done step{nullptr, false, {}};
  try {
    std::optional<CommitLock> lock;
    if (pending.size() > 1) lock.emplace(pending.front()->target);
    for (size_t i = 0; i < pending.size(); ++i) {
      OutputFile* f = pending[i];
      step = Done{f, Exists(f->target), {}};
      // Only a file followed by another can need its target back.
      if (step.hadTarget && i + 1 < pending.size()) {
        if (!KeepCopyOf(f->target, step.kept)) return fail(f, LastSystemError());
        step.hadTarget = !step.kept.empty();
      }
      if (!MoveFileExA(f->temp.c_str(), f->target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const SystemError failure = LastSystemError();
        if (!step.kept.empty()) DeleteFileA(step.kept.c_str());
        return fail(f, failure);
      }
      f->temp.clear();
      f->committed = true;
      done.push_back(std::move(step));
      step = Done{nullptr, false, {}};
    }
  } catch (const std::bad_alloc&) {
    if (!step.kept.empty()) DeleteFileA(step.kept.c_str());
    return fail(step.file ? step.file : pending.front(), {ERROR_NOT_ENOUGH_MEMORY, ENOMEM});
  }
  for (const Done& d : done)
    if (!d.kept.empty()) DeleteFileA(d.kept.c_str());
  if (failed) *failed = nullptr;
  return true;
}
