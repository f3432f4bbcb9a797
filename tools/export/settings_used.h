// The settings an export starts from (the saved preferences, or the defaults), and the listing
// that -v prints of the settings it used.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "format/settings.h"

struct StartingSettings {
  ExportSettings settings;
  std::string origin;   // where they come from, in words
  std::string warning;  // a preferences file that is there but not used; empty otherwise
};

// The saved preferences of configDir, or the defaults when noPrefs is set, when the
// environment variable TARVOLD_NO_PREFS is set (to anything but "" or "0") or when none are
// saved.
StartingSettings ReadStartingSettings(const std::string& configDir, bool noPrefs);

// One "name value" line per setting (named as the flags that set them), after a line saying
// where they started from; more adds rows of the run (frame, selection).
std::string SettingsListing(const ExportSettings& settings, const std::string& origin,
                            const std::vector<std::pair<std::string, std::string>>& more);
