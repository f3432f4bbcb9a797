#include "host/loaders/json/scene_json.h"

#include <utility>
#include <vector>

namespace host {
namespace {

// Builds the tree from the parser's events, knowing at each value where it stands.
class TreeBuilder {
 public:
  explicit TreeBuilder(json& root) : root(root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool v) { return Put(v); }
  bool number_integer(json::number_integer_t v) { return Put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Put(v); }
  bool number_float(json::number_float_t v, const json::string_t& written) {
    return InUserProps() ? Put(written) : Put(v);
  }
  bool string(json::string_t& v) { return Put(std::move(v)); }
  bool binary(json::binary_t& v) { return Put(std::move(v)); }  // only binary formats have these
  bool start_object(std::size_t) { return Open(json::object()); }
  bool key(json::string_t& k) {
    open.back().key = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_array() { return Close(); }
  // The parser's syntax errors and its number overflow alike, without the library's prefix:
  // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ...".
  template <class Exception>
  bool parse_error(std::size_t byte, const std::string&, const Exception& e) {
    const std::string what = e.what();
    size_t from = what.find("] ");
    from = from == std::string::npos ? 0 : from + 2;
    const size_t column = what.find("column", from);
    const size_t colon = column == std::string::npos ? column : what.find(": ", column);
    if (colon != std::string::npos) from = colon + 2;
    throw JsonError{byte, what.substr(from)};
  }

 private:
  struct Container {
    json* value;
    json::array_t* array;  // the value's elements when it is an array
    std::string key;       // of the value being read, in an object
  };

  template <class V>
  json* Add(V&& v) {
    if (open.empty()) {
      root = json(std::forward<V>(v));
      return &root;
    }
    Container& c = open.back();
    if (c.array) return &c.array->emplace_back(std::forward<V>(v));
    auto [it, fresh] = c.value->get_ref<json::object_t&>().emplace(c.key, json(std::forward<V>(v)));
    if (!fresh) throw DuplicateKey{Path()};
    return &it->second;
  }
  template <class V>
  bool Put(V&& v) {
    Add(std::forward<V>(v));
    return true;
  }
  bool Open(json&& v) {
    json* added = Add(std::move(v));
    open.push_back({added, added->is_array() ? &added->get_ref<json::array_t&>() : nullptr, {}});
    return true;
  }
  bool Close() {
    open.pop_back();
    return true;
  }
  // A value of an object that is the value of a "userProps" key.
  bool InUserProps() const {
    const size_t n = open.size();
    return n >= 2 && open[n - 1].value->is_object() && open[n - 2].value->is_object() && open[n - 2].key == "userProps";
  }
  // Where the value being read stands: the last element of each open array is the one being read.
  std::string Path() const {
    std::string path;
    for (const Container& c : open) {
      if (c.array)
        path += "[" + std::to_string(c.array->size() - 1) + "]";
      else
        path += (path.empty() ? "" : ".") + c.key;
    }
    return path;
  }

  json& root;
  std::vector<Container> open;  // the objects and arrays being read, outermost first
};

}  // namespace

json ParseSceneJson(std::string_view text) {
  json root;
  TreeBuilder builder(root);
  json::sax_parse(text.begin(), text.end(), &builder);
  return root;
}

}  // namespace host
