// Assimp's file access with a record of it: the files a reader opened and those it looked for
// in vain, so that a build knows every file an export depends on.
#pragma once

#include <assimp/DefaultIOSystem.h>

#include <set>
#include <string>
#include <vector>

namespace host::interchange {

class RecordedIOSystem : public Assimp::DefaultIOSystem {
 public:
  bool Exists(const char* file) const override;
  Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;

  // Each file once, in the order first met, as the reader named it (its folder joined to the
  // name a file refers to: "models/ship.mtl").
  mutable std::vector<std::string> opened;
  mutable std::vector<std::string> missing;

 private:
  void Note(const char* file, std::vector<std::string>& list) const;
  mutable std::set<std::string> seen;
};

}  // namespace host::interchange
