/*
 * Holds the table of information kinds and maps text onto it in two directions.
 * ExporterMessageKinds sorts a message by its wording, and ParseInformationKinds checks the words
 * of --strict against the table. The names are compared as plain strings, so a name in the table
 * and the literal inserted for it must stay the same.
 */
#include "tools/export/information.h"

#include <sstream>

// Built on the first call and shared afterwards; callers get a reference to the one list.
const std::vector<InformationKind>& InformationKinds() {
  static const std::vector<InformationKind> kinds = {
      {"missing-bitmap", "a bitmap or texture file that is not there, or is a folder or no file at all"},
      {"bitmap-collision", "two different bitmaps of one file name for one copy"},
      {"unmapped-texture",
       "a texture of a kind without a map slot, a second one of a kind, or one whose slot is taken"},
      {"dropped-data",
       "what a model file holds that the model cannot (bones, morph targets, later animations, points "
       "and lines, numbers that are not finite, ...)"},
      {"approximated",
       "what is read as the nearest thing the model has (area lights as omni lights, cameras "
       "without a field of view, unknown \"tarvold\" kinds)"},
      {"scene-globals", "an environment map, an animated background colour or ambient light"},
      {"physics-world", "a physics set-up without the world settings utility"},
      {"preferences", "a preferences file that cannot be read (the defaults are used)"},
      {"other", "any other information message"},
  };
  return kinds;
}

std::string InformationKindsHelp(const char* indent) {
  std::string text;
  for (const InformationKind& k : InformationKinds()) text += std::string(indent) + k.name + ": " + k.what + "\n";
  return text;
}

// Recognition rests on the exact wording of the messages, so a change of wording turns a message
// into "other". A message about copies can give several kinds, one with the fixed openings below
// gives one.
std::set<std::string> ExporterMessageKinds(const std::string& text) {
  std::set<std::string> kinds;
  if (text.find("could not be copied:") != std::string::npos) {
    // One line per bitmap, each with its reason.
    std::istringstream lines(text);
    // Each line is judged by its own reason: one line ending in "the file was not found" and
    // another naming a bitmap of the same name give both kinds.
    for (std::string line; std::getline(lines, line);) {
      if (line.ends_with(": the file was not found") || line.ends_with(": it is a folder, not a file") ||
          line.ends_with(": not a file: a pipe, a device or a socket"))
        kinds.insert("missing-bitmap");
      else if (line.find(", a bitmap of the same name") != std::string::npos)
        kinds.insert("bitmap-collision");
    }
  } else if (text.starts_with("Environment Texture maps") || text.starts_with("Animated Background") ||
             text.starts_with("Animated Ambient")) {
    kinds.insert("scene-globals");
  } else if (text.starts_with("Havok World settings not found")) {
    kinds.insert("physics-world");
  }
  // The result is therefore never empty.
  if (kinds.empty()) kinds.insert("other");
  return kinds;
}

// kinds is cleared first and filled word by word, so after a failure it may hold the words before
// the bad one. Words are not trimmed: "other, preferences" fails on " preferences".
bool ParseInformationKinds(const std::string& text, std::set<std::string>& kinds, std::string* problem) {
  kinds.clear();
  if (text.empty() || text == "all") {
    for (const InformationKind& k : InformationKinds()) kinds.insert(k.name);
    return true;
  }
  std::istringstream words(text);
  for (std::string word; std::getline(words, word, ',');) {
    bool known = word == "all";
    for (const InformationKind& k : InformationKinds()) known = known || word == k.name;
    if (!known) {
      std::string names;
      for (const InformationKind& k : InformationKinds()) names += std::string(names.empty() ? "" : ", ") + k.name;
      *problem = "--strict: \"" + word + "\" is no kind of information message; the kinds are " + names + " (or all)";
      return false;
    }
    // The call with an empty text clears the words gathered so far and puts in the whole table;
    // "all" itself never enters the set.
    if (word == "all") return ParseInformationKinds("", kinds, problem);
    kinds.insert(word);
  }
  return true;
}
