/*
 * Translates between the names typed on the command line and the int32 values of the settings. The
 * tables are built on first use and last until the program ends, so the reference that AddChoice's
 * validator keeps stays valid during the parse.
 */
#include "tools/choice_option.h"

#include "format/settings.h"

const Choices& FormatChoices() {
  static const Choices choices = {
      {"text", int32_t(OutputFormat::Text)},
      {"binary", int32_t(OutputFormat::Binary)},
      {"both", int32_t(OutputFormat::Both)},
  };
  return choices;
}

const Choices& UnitChoices() {
  static const Choices choices = {
      {"generic", int32_t(ExportUnits::MaxGeneric)}, {"inches", int32_t(ExportUnits::Inches)},
      {"feet", int32_t(ExportUnits::Feet)},          {"centimeters", int32_t(ExportUnits::Centimeters)},
      {"meters", int32_t(ExportUnits::Meters)},      {"miles", int32_t(ExportUnits::Miles)},
  };
  return choices;
}

const char* ChoiceName(const Choices& choices, int32_t value) {
  // The map is keyed by name, so a value is found by going through it.
  for (const auto& [name, number] : choices)
    if (number == value) return name.c_str();
  return "unknown";
}

void AddChoice(CLI::App& app, const std::string& name, const Choices& choices, const std::string& typeName,
               const std::string& label, int32_t& value) {
  auto toValue = [&choices](std::string& text) -> std::string {
    auto found = choices.find(CLI::detail::to_lower(text));
    if (found != choices.end()) {
      // The text is replaced by digits, which the option then parses as its int32; the empty
      // string returned means accepted.
      text = std::to_string(found->second);
      return {};
    }
    std::string names;
    for (const auto& [choice, number] : choices) names += (names.empty() ? "" : ", ") + choice;
    return "'" + text + "' is not one of " + names;
  };
  app.add_option(name, value, label)->transform(CLI::Validator(toValue, ""))->type_name(typeName);
}
