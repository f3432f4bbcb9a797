#include "tools/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/commands.h"
#include "win32/paths.h"

namespace {

// Edits (insert, delete, replace, swap of neighbours) that turn a into b.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The names a user may type for the command's visible options ("--format", "-o").
std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty()) continue;  // hidden
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// " (did you mean --format?)" for the first unexpected word that looks like a mistyped option.
std::string Suggestion(const CLI::App& app, const std::vector<std::string>& unexpected) {
  const std::vector<std::string> names = OptionNames(app);
  for (std::string word : unexpected) {
    if (!word.starts_with("--")) continue;
    word = word.substr(0, word.find('='));
    const std::string nearest = NearestName(word, names);
    if (!nearest.empty()) return "; did you mean " + nearest + "?";
  }
  return {};
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& candidates) {
  // A typo changes about one letter in four, at most three.
  const size_t allowed = std::clamp<size_t>(word.size() / 4, 1, 3);
  std::string best;
  size_t bestDistance = allowed + 1;
  for (const std::string& candidate : candidates) {
    const size_t distance = EditDistance(word, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  // Options are -x and --name everywhere: "/path" is a file name on Windows too (CLI11 would
  // take it for an option there).
  app.allow_windows_style_options(false);
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::CallForHelp& e) {
    app.exit(e);
    return kExitOk;
  } catch (const CLI::CallForAllHelp& e) {
    app.exit(e);
    return kExitOk;
  } catch (const CLI::ExtrasError& e) {
    std::fprintf(stderr, "%s: %s%s\n", app.get_name().c_str(), e.what(), Suggestion(app, app.remaining()).c_str());
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), e.what());
  }
  std::fprintf(stderr, "Run '%s --help' for its options.\n", app.get_name().c_str());
  return kExitUsage;
}

void AddConfigDirOption(CLI::App& app, std::string& dir) {
  app.add_option("--config-dir", dir,
                 "Folder of the saved preferences, TarvoldMax.cfg (default: $XDG_CONFIG_HOME/tarvold, else "
                 "~/.config/tarvold; on Windows %APPDATA%\\tarvold first)")
      ->type_name("DIR");
}

std::string ConfigDir(const std::string& dir) {
  if (!dir.empty()) return dir;
#if defined(_WIN32)
  // The user's application data, as Windows programs keep their settings.
  const char* appData = std::getenv("APPDATA");
  if (appData && *appData) return std::string(appData) + kPathSeparator + "tarvold";
#endif
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + kPathSeparator + "tarvold";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + kPathSeparator + ".config" + kPathSeparator + "tarvold";
  return ".";
}
