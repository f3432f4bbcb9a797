// Copying the bitmap files of an export's materials next to its model file.
#pragma once

#include <map>
#include <string>
#include <vector>

// What one round of copying did, and what it could not do.
struct TextureCopyReport {
  enum class Problem {
    Missing,     // the source file is not there
    Refused,     // the source is not a file, or another bitmap took the target's name
    WriteError,  // the copy could not be written (folder, disk, permissions)
  };
  struct Failure {
    std::string source;
    std::string reason;
    Problem problem;
  };
  std::vector<Failure> failures;
  std::vector<std::string> copied;      // targets written, each once, in order
  std::vector<std::string> copiedFrom;  // the source of each
  // Each target taken so far (as a comparable text) and the source that took it.
  std::map<std::string, std::string> claims;

  void Add(const std::string& source, const std::string& reason, Problem problem);
  int Count(Problem problem) const;
  // The text of the information message, or empty when everything was copied.
  std::string Message() const;
};

// The folder that receives the bitmaps: the model file's folder (the current folder for a name
// without one), then every level of subfolder, each followed by the platform separator.
std::string TextureDestination(const std::string& modelFileName, const std::string& subfolder);

// The file a bitmap name stands for: a relative name is found below root (the current folder
// when root is empty), an absolute one is kept.
std::string BitmapSource(const std::string& stored, const std::string& root);
