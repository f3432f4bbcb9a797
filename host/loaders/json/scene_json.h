// The text of a scene description file as a JSON tree.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace host {

using json = nlohmann::ordered_json;  // keeps the file's key order (user properties)

// A key given twice in one object, at its JSON path ("nodes[2].name").
struct DuplicateKey {
  std::string path;
};

// Text that is no JSON, or a number beyond a double: why, and the offset of the byte after the
// offending token.
struct JsonError {
  size_t byte;
  std::string what;
};

// Parses a scene file's text. Throws JsonError for text that is no JSON, and DuplicateKey for a key given twice in one object, which the parser alone would take silently,
// the last value replacing the first. A number with a fraction or an exponent that is the value
// of a key of a "userProps" object is kept as the text it is written as, since that text is what
// becomes the node's property.
json ParseSceneJson(std::string_view text);

}  // namespace host
