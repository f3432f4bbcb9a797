/*
 * Maps numbers to fixed words and builds small pieces of text for the summaries.
 */
#include "tools/info/names.h"

#include "format/object.h"
#include "format/stream.h"

const char* ModelTypeName(int32_t type) {
  const char* name = ModelTypeLabel(type);
  return name ? name : "unknown";
}

const char* ShadingName(int32_t shading) {
  switch (shading) {
    case ZRID_CONSTANT:
      return "Constant";
    case ZRID_PHONG:
      return "Phong";
    case ZRID_METAL:
      return "Metal";
    case ZRID_BLINN:
      return "Blinn";
    case ZRID_OTHER:
      return "Other";
    default:
      // Null instead of a word, so that the JSON writer can put null for a number it has no name
      // for.
      return nullptr;
  }
}

const char* SlotName(int32_t slot) {
  static constexpr const char* kSlots[] = {
      "ambient",           "diffuse",      "specular",      "shininess", "shininess strength",
      "self-illumination", "opacity",      "filter colour", "bump",      "reflection",
      "refraction",        "displacement", "map",           "sub-map"};
  // The bound is the last index of the 14 names above and has to change with them: 13 gives
  // "sub-map", 14 "unknown slot".
  return slot >= 0 && slot <= 13 ? kSlots[slot] : "unknown slot";
}

std::string Plural(int64_t n, const char* one, const char* many) {
  // Anything but 1 takes the plural, so zero reads "0 vertices".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "(no name)"; }
