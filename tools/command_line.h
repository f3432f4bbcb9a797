// The command line of every command, parsed the same way: CLI11's errors print with the
// command's name ("tarvold export: ..."), name the nearest option or command when a word looks
// like a typo, and point to --help.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

// The candidate closest to word when it is close enough to be a likely typo of it (a few
// letters changed, added, dropped or swapped); empty otherwise.
std::string NearestName(const std::string& word, const std::vector<std::string>& candidates);

// Parses the command's arguments (argv[0] is "tarvold NAME"). Returns the exit status when the
// command ends here: 0 after --help (printed on stdout), 2 after a bad command line (explained
// on stderr); nothing when the command goes on.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// --config-dir DIR: the folder of the saved preferences, for the commands that read or save them.
void AddConfigDirOption(CLI::App& app, std::string& dir);
// The folder of the saved preferences: dir as given with --config-dir, else the user's
// configuration folder ($XDG_CONFIG_HOME/tarvold, else ~/.config/tarvold; on Windows
// %APPDATA%\tarvold first).
std::string ConfigDir(const std::string& dir);
