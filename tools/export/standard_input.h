// The standard input as the scene of an export. It is read whole into a file of its own, named
// for what its content is, and that file is exported as a named one is: a scene description
// (NAME.scene.json) in this process, a model file of an interchange format (NAME.glb, NAME.obj,
// ...) with its reader in a copy of this process (tools/export/worker.h). Content of neither
// kind keeps a name without an extension and is refused as a named file of no format is.
#pragma once

#include <memory>
#include <string>

#include "host/scene/catalogue.h"
#include "tools/export/scene_export.h"
#include "tools/platform/platform.h"

class StandardInputScene {
 public:
  // Reads the standard input into its file: kExitOk, or with *error kExitUsage when it cannot be
  // read and kExitFailed when its file cannot be written. In a copy of the process that read it
  // (platform::CopyInput), that process's file.
  int Read(std::string* error);
  // The file that holds it.
  const std::string& Path() const { return path; }
  // The result as it concerns the standard input: its texts name it "standard input" instead of
  // its file, and the files it names beside itself by their relative names; those files (which
  // the reader looked for beside its file) are none the export depends on.
  void Rename(SceneResult& result) const;
  // Tells the copies of this process that export its file (tools/export/worker.h) of it.
  platform::CopyInput TellCopies() const { return platform::CopyInput(path); }

 private:
  std::unique_ptr<host::TemporaryFolder> folder;
  std::string path;
};
