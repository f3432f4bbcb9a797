/*
 * Chooses the settings an export begins with and lists the settings in use as text. The sources
 * are tried in a fixed order: the flag, the environment variable, then the preferences file, and
 * the first that decides returns at once. Each outcome records its origin as a phrase that fits
 * the header line of the listing.
 */
#include "tools/export/settings_used.h"

#include <cstdlib>
#include <filesystem>

#include "plugin/config_file.h"
#include "tools/choice_option.h"
#include "win32/paths.h"

StartingSettings ReadStartingSettings(const std::string& configDir, bool noPrefs) {
  StartingSettings start;
  if (noPrefs) {
    start.origin = "the defaults (--no-prefs)";
    return start;
  }
  const char* variable = std::getenv("TARVOLD_NO_PREFS");
  // An empty value or exactly "0" goes on to the preferences file; other values, even "false",
  // select the defaults.
  if (variable && *variable && std::string(variable) != "0") {
    start.origin = std::string("the defaults (TARVOLD_NO_PREFS=") + variable + ")";
    return start;
  }
  std::string path = configDir;
  // An empty configDir gets no separator, so the name stays relative to the current folder instead
  // of pointing at the root.
  if (!path.empty() && !IsPathSeparator(path.back())) path += kPathSeparator;
  path += kConfigFileName;
  std::error_code ec;
  // With ec, a path that cannot be examined raises no exception and counts as having no saved
  // preferences.
  if (!std::filesystem::exists(path, ec)) {
    start.origin = "the defaults (no saved preferences in " + path + ")";
    return start;
  }
  std::string why;
  // On failure the settings are reset as a whole, so nothing a partial read may have stored mixes
  // with the defaults.
  if (!ReadSettingsFile(path, start.settings, &why)) {
    // A file that is there but not used is worth a word, or the run would silently differ
    // from what the user saved.
    start.settings = ExportSettings();
    start.origin = "the defaults (" + path + " is not used)";
    start.warning = "warning: " + path + ": not used (" + why + "); exporting with the default preferences";
    return start;
  }
  start.origin = "the saved preferences in " + path;
  return start;
}

std::string SettingsListing(const ExportSettings& s, const std::string& origin,
                            const std::vector<std::pair<std::string, std::string>>& more) {
  const char* on[] = {"off", "on"};
  std::vector<std::pair<std::string, std::string>> rows = {
      {"format", ChoiceName(FormatChoices(), s.outputFormat)},
      {"d3d", on[s.direct3DFormat]},
      {"world-space", on[s.worldSpace]},
      {"units", ChoiceName(UnitChoices(), s.units)},
      {"remove-scaling", on[s.removeScaling]},
      {"copy-textures", on[s.copyTextures]},
      {"texture-subfolder", s.textureSubfolder.empty() ? "(none)" : s.textureSubfolder},
      {"texture-root", s.textureRoot.empty() ? "(the current folder)" : s.textureRoot},
      {"comment", s.comment ? "\"" + *s.comment + "\"" : "(none)"},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  std::string text = "settings: " + origin + ", then the command line:\n";
  // Pads names to 19 columns: "format" gets 13 spaces, "texture-subfolder" 2. Names in more must
  // not be longer than 19, because the subtraction is unsigned.
  for (const auto& [name, value] : rows) text += "  " + name + std::string(19 - name.size(), ' ') + value + "\n";
  return text;
}
