// Command-line options that take one of a few names for an int32 setting: the output format
// and the units of the export preferences.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <map>
#include <string>

using Choices = std::map<std::string, int32_t>;

// "text", "binary", "both" and "generic", "inches", "feet", "centimeters", "meters", "miles",
// with their OutputFormat and ExportUnits values.
const Choices& FormatChoices();
const Choices& UnitChoices();

// The name of value, or "unknown".
const char* ChoiceName(const Choices& choices, int32_t value);

// An option whose value is one of the names (in any case); any other text is refused with a
// message that lists them. choices must outlive the parse.
void AddChoice(CLI::App& app, const std::string& name, const Choices& choices, const std::string& typeName,
               const std::string& label, int32_t& value);
