// The kinds of information message an export shows (it still stands), each with the name that
// --strict=KINDS gives it.
#pragma once

#include <set>
#include <string>
#include <vector>

struct InformationKind {
  const char* name;
  const char* what;
};

// Every kind, in the order --help lists them.
const std::vector<InformationKind>& InformationKinds();

// "missing-bitmap: a bitmap file that is not there ...", one line per kind, each indented.
std::string InformationKindsHelp(const char* indent);

// The kinds of one message of the exporter ("Quorvex Information", text).
std::set<std::string> ExporterMessageKinds(const std::string& text);

// The kinds of --strict=KINDS ("missing-bitmap,dropped-data"; "all" or empty: every kind);
// false with *problem naming a word that is no kind.
bool ParseInformationKinds(const std::string& text, std::set<std::string>& kinds, std::string* problem);
