// Names tarvold info gives to the numbers of a model file, in both of its forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

const char* ModelTypeName(int32_t type);   // "Basic Model", or "unknown"
const char* ShadingName(int32_t shading);  // "Blinn", or none
const char* SlotName(int32_t slot);        // "diffuse", "sub-map", or "unknown slot"

// "12 vertices", "1 vertex".
std::string Plural(int64_t n, const char* one, const char* many);
// A text in quotes, or "(no name)" when absent.
std::string Quoted(const std::optional<std::string>& text);
