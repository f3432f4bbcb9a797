// The dependency file of an export for make and ninja: each scene's model files depend on the
// scene file and on every bitmap its model names, in the form C compilers write
// ("out/a.zrf: scenes/a.scene.json textures/wood.bmp"), with an empty rule for each bitmap
// so that a bitmap that is gone makes the model out of date instead of stopping the build.
#pragma once

#include <string>
#include <vector>

struct DependencyRule {
  std::vector<std::string> targets;  // the model files
  std::string scene;                 // empty for a scene read from the standard input
  std::vector<std::string> bitmaps;
};

std::string DepfileText(const std::vector<DependencyRule>& rules);

// Writes text to path whole or not at all (a temporary file beside it, renamed over it); false
// with *why when it cannot.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string* why);
