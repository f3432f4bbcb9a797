// The dependency file of an export for make and ninja: each scene's model files depend on the
// scene file and on every bitmap its model names, in the form C compilers write
// ("out/a.zrf: scenes/a.scene.json textures/wood.bmp"), with an empty rule for each bitmap
// so that a bitmap that is gone makes the model out of date instead of stopping the build.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct DependencyRule {
  std::vector<std::string> targets;  // the model files
  std::string scene;                 // empty for a scene read from the standard input
  std::vector<std::string> bitmaps;
};

// The name a rule lists for a file an export read or looked for: the file itself, or, for one
// that is not there, the nearest folder above it that is. make and ninja take a name that is not
// there for out of date on every run; a folder's time changes when a file appears in it, so the
// model is made again once the file is there, and not before.
std::string DependencyOf(const std::string& path);

// Gives the files the time now: written before the last file of the run was put in a folder they
// depend on, they would seem older than it.
void MarkUpToDate(const std::vector<std::string>& files);

// The dependency file's text. Blanks, "#" and ":" stand behind a backslash and "$" is doubled,
// as both make and ninja read them. A name that cannot be written so that make reads it as a
// name (a line break ends the rule, ";" starts a command, "=" makes an assignment) gives no
// text, and *problem says which name and why.
std::optional<std::string> DepfileText(const std::vector<DependencyRule>& rules, std::string* problem);

// Writes the dependency file whole or not at all, as every output file is written (a
// temporary file beside it, put in its place once on the disk); false with the platform's
// reason in *why when it cannot.
bool WriteDepfile(const std::string& path, const std::string& text, std::string* why);
