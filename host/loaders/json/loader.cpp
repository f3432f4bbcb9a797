// Scene description files (docs/scene-files.md) into a live scene: the values every part
// reads, the top level, the scene values, nodes and transforms, references, and the entry
// points. Every error names the file and the JSON path of the offending value.
#include "host/loaders/json/loader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/loaders/json/plain_array.h"
#include "host/scene_api.h"

namespace host {

// Appends a member name to a JSON path. An empty path is the top level, so the name then stands
// alone without a leading dot: "nodes[2]" and "name" give "nodes[2].name". The loop ends because
// each replacement removes one NUL and the text put in its place holds none.
std::string Child(const std::string& path, std::string_view key) {
  std::string k(key);
  // A NUL of a key would end the message where it is shown.
  for (size_t at; (at = k.find('\0')) != std::string::npos;) k.replace(at, 1, "\\u0000");
  return path.empty() ? k : path + "." + k;
}

// Indices count from 0, so the third node is "nodes[2]".
std::string Item(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The names carry their article so that they fit after both "expected " and "got " in WrongType.
// The return after the switch serves a kind outside the listed ones.
const char* TypeName(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null:
      return "null";
    case JsonKind::Boolean:
      return "a boolean";
    case JsonKind::Number:
      return "a number";
    case JsonKind::String:
      return "a string";
    case JsonKind::Array:
      return "an array";
    case JsonKind::Object:
      return "an object";
  }
  return "a value";
}

// Writes a double with the fewest digits that read back as the same value, with ".0" added to
// whole ones. 1500 is written by to_chars as 1.5e+03: digits "15", exponent 3, so n = 4 digits
// stand before the point and the result is "1500.0". 12.5 has digits "125" and n = 2. 0.00025 has
// digits "25" and n = -3, so three zeros follow "0.".
std::string DumpDouble(double v) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(v)) return "null";
  // The sign is taken from the sign bit and not by comparing with 0, so negative zero comes out as
  // "-0.0".
  std::string out = std::signbit(v) ? "-" : "";
  v = std::fabs(v);
  if (v == 0) return out + "0.0";
  // The shortest digits that read back as v, and where the point goes.
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific).ptr;
  char* e = std::find(buffer, end, 'e');
  std::string digits(1, buffer[0]);
  // With a single digit there is no point and the 'e' stands at index 1; otherwise the point at
  // index 1 is left out.
  if (e - buffer > 2) digits.append(buffer + 2, e);
  int exponent = 0;
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  const int k = int(digits.size()), n = exponent + 1;
  // Plain notation from 1e-4 up to 1e15, as "%g" does; else d.ddde+XX.
  if (k <= n && n <= 15) return out + digits + std::string(size_t(n - k), '0') + ".0";
  if (n > 0 && n <= 15) return out + digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
  if (n > -4 && n <= 0) return out + "0." + std::string(size_t(-n), '0') + digits;
  char x[16];
  // The exponent has at least two digits: 1e-5 gives n = -4, too small for plain notation, and is
  // written "1e-05"; 1e15 gives n = 16 and "1e+15".
  std::snprintf(x, sizeof x, "%c%02d", n - 1 < 0 ? '-' : '+', std::abs(n - 1));
  return out + digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + x;
}

// Integers are printed from their own 64-bit fields, since a double cannot hold all of them
// exactly; other numbers go through DumpDouble.
std::string Dump(const JsonNumber& n) {
  switch (n.kind) {
    case JsonNumber::Unsigned:
      return std::to_string(n.u);
    case JsonNumber::Signed:
      return std::to_string(n.i);
    default:
      return DumpDouble(n.value);
  }
}

// Opens an object whose keys must come from a fixed table. The kind is checked before BeginObject,
// so a value of another kind is reported at its path with the caller's wording. The table may hold
// at most 64 keys, because seen keeps one bit for each.
Members::Members(const Loader& loader, JsonReader& in, const std::string& path, const char* const* keys, size_t count,
                 const char* expected)
    : loader(loader), in(in), path(path), keys(keys), count(count) {
  const JsonKind kind = in.Peek();
  if (kind != JsonKind::Object) loader.WrongType(kind, path, expected);
  in.BeginObject();
}

int Members::IndexOf(std::string_view key) const {
  for (size_t i = 0; i < count; ++i)
    if (key == keys[i]) return int(i);
  return -1;
}

// Moves to the next key and returns false at the end of the object. Unknown and repeated keys are
// refused here, before their value is read, so the loops of the loaders can give their last key a
// plain else. The bit is set before the value is read, so Has already answers true for the current
// key.
bool Members::Next() {
  if (!in.NextKey()) return false;
  const int i = IndexOf(in.Key());
  if (i < 0) loader.Fail(Path(), "unknown key");
  if (seen >> i & 1) loader.Fail(Path(), "key given twice");
  seen |= uint64_t(1) << i;
  return true;
}

// Asks the reader for the current key instead of keeping a copy, so the loaders test the key and
// take Path() before they read the value.
bool Members::Is(const char* key) const { return in.Key() == key; }

// Tells whether a key has come up so far; after the loop that means in the whole object. A key
// outside the table gives false, which also avoids a shift by -1.
bool Members::Has(const char* key) const {
  const int i = IndexOf(key);
  return i >= 0 && (seen >> i & 1);
}

// Does not return: it throws, and the callers rely on that to leave out a return or an else. An
// empty path gives a message about the file as a whole, such as a missing "version".
void Loader::Fail(const std::string& path, const std::string& what) const {
  throw LoadError(file + ": " + (path.empty() ? "" : path + ": ") + what);
}

void Loader::WrongType(JsonKind kind, const std::string& path, const char* expected) const {
  Fail(path, std::string("expected ") + expected + ", got " + TypeName(kind));
}

// Looks at the kind without reading the value, which the caller reads next.
void Loader::Expect(JsonReader& in, const std::string& path, JsonKind kind) const {
  const JsonKind given = in.Peek();
  if (given != kind) WrongType(given, path, TypeName(kind));
}

// Reads a finite number. The optional out parameter hands the caller the number with its kind and
// text, for messages that quote it through Dump.
double Loader::Num(JsonReader& in, const std::string& path, JsonNumber* number) const {
  Expect(in, path, JsonKind::Number);
  JsonNumber local;
  JsonNumber& n = number ? *number : local;
  in.Number(n);
  if (!std::isfinite(n.value)) Fail(path, "number out of range");
  return n.value;
}

float Loader::Float(JsonReader& in, const std::string& path) const {
  const double v = Num(in, path);
  // The limit lies just below the largest float, about 3.4028e38, so the conversion cannot leave
  // the range of float.
  if (std::fabs(v) > 3.4e38) Fail(path, "number out of range");
  return float(v);
}

float Loader::Positive(JsonReader& in, const std::string& path) const {
  JsonNumber n;
  const double v = Num(in, path, &n);
  if (std::fabs(v) > 3.4e38) Fail(path, "number out of range");
  // The test is made on the float and not on the double: 1e-50 is greater than 0 as a double but
  // becomes 0 as a float, and is refused.
  if (!(float(v) > 0.0f)) Fail(path, Dump(n) + " out of range (must be greater than 0)");
  return float(v);
}

// Judges the value and not the notation, so 2.0 passes as 2 while 2.5 is refused. The bounds are
// compared as doubles before the cast, which is therefore made on a value that fits. Bounds beyond
// 2^53 would not convert to double exactly; those used here are within 32 bits.
long long Loader::InRange(const JsonNumber& n, const std::string& path, long long lo, long long hi) const {
  const double v = n.value;
  if (v != std::floor(v)) Fail(path, "expected a whole number, got " + Dump(n));
  if (v < double(lo) || v > double(hi))
    Fail(path, Dump(n) + " out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
  return (long long)v;
}

long long Loader::Int(JsonReader& in, const std::string& path, long long lo, long long hi) const {
  JsonNumber n;
  Num(in, path, &n);
  return InRange(n, path, lo, hi);
}

// Reads a whole number without a range check, for frames whose limits depend on the ticks per
// frame and are checked later by InRange. The written text is dropped, since Dump works from the
// kind and the numeric fields alone.
JsonNumber Loader::Whole(JsonReader& in, const std::string& path) const {
  JsonNumber n;
  Num(in, path, &n);
  if (n.value != std::floor(n.value)) Fail(path, "expected a whole number, got " + Dump(n));
  n.text.clear();
  return n;
}

bool Loader::Bool(JsonReader& in, const std::string& path) const {
  Expect(in, path, JsonKind::Boolean);
  return in.Boolean();
}

// The limit counts bytes, not characters. Both checks run on the reader's view, before the text is
// copied.
std::string Loader::Str(JsonReader& in, const std::string& path, size_t longest) const {
  Expect(in, path, JsonKind::String);
  const std::string_view s = in.String();
  if (s.size() > longest)
    Fail(path, "a text of " + std::to_string(s.size()) + " bytes, longer than the " + std::to_string(longest) +
                   " a name or file name may be");
  if (s.find('\0') != std::string_view::npos) Fail(path, "a text cannot hold a NUL character (\\u0000)");
  return std::string(s);
}

// Returns the index of a name in the table, so the order of the table is the meaning of the
// result. Where numbers are allowed, a number is returned as it stands, without a check against
// the table: a caller can get an int that has no name.
int Loader::Choice(JsonReader& in, const std::string& path, NameTable names, bool numbers) const {
  const JsonKind kind = in.Peek();
  if (numbers && kind == JsonKind::Number) return int(Int(in, path, INT_MIN, INT_MAX));
  if (kind != JsonKind::String) WrongType(kind, path, numbers ? "a name or a number" : "a name");
  const std::string s = Str(in, path);
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (s == names[i]) return int(i);
    // The list is complete only when no name has matched, which is when the message needs it.
    list += (i ? ", " : "") + std::string(names[i]);
  }
  Fail(path, "unknown value " + Quoted(s) + " (expected one of " + list + ")");
}

// Counts the elements of an array and captures the text of the first maxKept. SIZE_MAX means that
// the value is not an array, and it is then left unread. Elements past the limit are skipped but
// still counted, so the caller can tell that there were too many.
size_t Loader::Elements(JsonReader& in, size_t maxKept, std::vector<std::string>& texts) const {
  if (in.Peek() != JsonKind::Array) return SIZE_MAX;
  in.BeginArray();
  size_t n = 0;
  for (; in.NextItem(); ++n) {
    if (n < maxKept)
      texts.push_back(in.Capture());
    else
      in.Skip();
  }
  return n;
}

// Reads captured elements again, each through a reader of its own, under the index and path they
// had in the array, so that errors name the original place.
void Loader::Replay(const std::vector<std::string>& texts, const std::string& path, const Element& element) const {
  for (size_t i = 0; i < texts.size(); ++i) {
    JsonTextSource source(texts[i]);
    JsonReader r(source);
    element(r, Item(path, i), i);
  }
}

// Checks the number of elements before it looks into any of them, which is why they are captured
// first: a pair of strings given for [x, y, z] is reported as a wrong shape, not as a wrong first
// element.
void Loader::Tuple(JsonReader& in, const std::string& path, size_t minCount, size_t maxCount,
                   const std::string& sizeError, const Element& element) const {
  std::vector<std::string> texts;
  const size_t n = Elements(in, maxCount, texts);
  if (n == SIZE_MAX || n < minCount || n > maxCount) Fail(path, sizeError);
  Replay(texts, path, element);
}

const char* PointShape(size_t minCount) {
  return minCount == 3 ? "expected [x, y, z]" : "expected [u, v] or [u, v, w]";
}

// Turns n numbers that are already read, at most three, into a point. With two given, the third
// component keeps the value Point3 starts with.
Point3 Loader::TuplePoint(const double* d, int n, size_t minCount, const std::string& path,
                          const char* sizeError) const {
  if (size_t(n) < minCount) Fail(path, sizeError);
  Point3 p;
  for (int i = 0; i < n; ++i) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(std::fabs(d[i]) <= 3.4e38)) Fail(Item(path, size_t(i)), "number out of range");
    p[i] = float(d[i]);
  }
  return p;
}

// Tries the short way first, reading up to three plain numbers at once. A negative count sends the
// value through Tuple instead, which goes element by element and can name the one that is wrong.
Point3 Loader::Numbers(JsonReader& in, const std::string& path, size_t minCount, const char* sizeError) const {
  double d[3];
  const int n = in.NumberTuple(d, 3);
  if (n >= 0) return TuplePoint(d, n, minCount, path, sizeError);
  Point3 p;
  Tuple(in, path, minCount, 3, sizeError,
        [&](JsonReader& r, const std::string& ip, size_t i) { p[int(i)] = Float(r, ip); });
  return p;
}

Point3 Loader::Vec(JsonReader& in, const std::string& path, size_t minCount) const {
  return Numbers(in, path, minCount, PointShape(minCount));
}

// All three components are required. No limit of 0 to 1 is set here; values outside it pass.
Color Loader::Col(JsonReader& in, const std::string& path) const {
  const Point3 p = Numbers(in, path, 3, "expected a colour [r, g, b]");
  return Color(p.x, p.y, p.z);
}

Class_ID Loader::ClassId(JsonReader& in, const std::string& path) const {
  ULONG part[2] = {0, 0};
  Tuple(in, path, 2, 2, "expected a class ID [A, B]",
        [&](JsonReader& r, const std::string& ip, size_t i) { part[i] = ULONG(Int(r, ip, 0, 0xFFFFFFFFll)); });
  return Class_ID(part[0], part[1]);
}

// The callback has to read the element it is given, because the reader asks for the next item as
// soon as it returns.
void Loader::Each(JsonReader& in, const std::string& path, const Element& f) const {
  Expect(in, path, JsonKind::Array);
  in.BeginArray();
  for (size_t i = 0; in.NextItem(); ++i) f(in, Item(path, i), i);
}

// Walks an object with free key names, where Members cannot serve for want of a table; a set finds
// the repeated keys instead. The callback gets no reader and reads the value through the one its
// caller holds.
void Loader::EachMember(JsonReader& in, const std::string& path,
                        const std::function<void(const std::string&, const std::string&)>& f) const {
  Expect(in, path, JsonKind::Object);
  std::unordered_set<std::string> seen;
  in.BeginObject();
  while (in.NextKey()) {
    // A copy, since the callback reads on before the key is done with.
    const std::string key = in.Key();
    const std::string p = Child(path, key);
    if (!seen.insert(key).second) Fail(p, "key given twice");
    f(key, p);
  }
}

// The name is read now but looked up at the end of Load, when all nodes are registered, so a
// reference may point to a node further down the file. For a null that is allowed, set is not
// called and the target keeps its value.
void Loader::NodeRef(JsonReader& in, const std::string& path, std::function<void(Node*)> set, bool nullable) {
  if (nullable && in.Peek() == JsonKind::Null) {
    in.Null();
    return;
  }
  pending.push_back([this, set = std::move(set), name = Str(in, path), path] {
    auto it = nodesByName.find(name);
    if (it == nodesByName.end()) Fail(path, "no node named " + Quoted(name));
    set(it->second.first);
  });
}

// Stores the address to fill, not a value. It must stay valid until Load runs the pending steps,
// so it may point to a field of the scene or a node but not to an element of a vector that can
// still grow.
void Loader::MapRef(const std::string& name, const std::string& path, Texmap** out) {
  pending.push_back([this, name, path, out] {
    auto it = mapsByName.find(name);
    if (it == mapsByName.end()) Fail(path, "no map named " + Quoted(name));
    *out = it->second.item;
  });
}

// The same as MapRef, with the same demand on the address.
void Loader::MtlRef(const std::string& name, const std::string& path, Mtl** out) {
  pending.push_back([this, name, path, out] {
    auto it = mtlsByName.find(name);
    if (it == mtlsByName.end()) Fail(path, "no material named " + Quoted(name));
    *out = it->second.item;
  });
}

NameList Loader::Names(JsonReader& in, const std::string& path) const {
  NameList list;
  list.path = path;
  Each(in, path, [&](JsonReader& r, const std::string& ip, size_t) {
    if (r.Peek() == JsonKind::Null) {
      r.Null();
      // A null keeps its place in the list, so later names keep their index. The flag tells it
      // from a name that is an empty string.
      list.names.emplace_back(std::string(), false);
    } else {
      list.names.emplace_back(Str(r, ip), true);
    }
  });
  return list;
}

// Reads the top level with its keys in whatever order they come, then does what needs the whole
// file: frames become ticks, references are resolved, and the nesting is checked last, with the
// references in place. Moving one of these steps into the key loop would make the result depend on
// the order of the keys.
void Loader::Load(JsonReader& in) {
  static constexpr const char* kKeys[] = {"version", "scene", "materials", "maps", "nodes", "utilities"};
  Members m(*this, in, "", kKeys);
  while (m.Next()) {
    if (m.Is("version")) {
      const JsonKind kind = in.Peek();
      if (kind != JsonKind::Number) WrongType(kind, "version", "the number 1");
      JsonNumber n;
      in.Number(n);
      // Compares the value, so 1.0 is accepted as well as 1.
      if (n.value != 1) Fail("version", "unsupported version " + Dump(n) + " (expected 1)");
    } else if (m.Is("scene")) {
      LoadScene(in, "scene");
    } else if (m.Is("maps")) {
      Each(in, "maps", [&](JsonReader& r, const std::string& p, size_t) { LoadMap(r, p); });
    } else if (m.Is("materials")) {
      Each(in, "materials", [&](JsonReader& r, const std::string& p, size_t) { LoadMaterial(r, p); });
    } else if (m.Is("nodes")) {
      Node* root = static_cast<Node*>(scene.GetRootNode());
      Each(in, "nodes", [&](JsonReader& r, const std::string& p, size_t) { LoadNode(r, p, root, 1); });
    } else {
      Each(in, "utilities", [&](JsonReader& r, const std::string& p, size_t) { LoadUtility(r, p); });
    }
  }
  in.Finish();
  if (!m.Has("version")) Fail("", "missing required key \"version\"");
  // Key frames in ticks, now that the scene's ticks per frame are known.
  const long long tpf = scene.ticksPerFrame, maxFrame = INT_MAX / tpf;
  // The frames were kept beside the keys, one for each. maxFrame keeps the product within an int:
  // at 160 ticks per frame it is 13421772, which gives 2147483520 ticks, and one frame more would
  // overflow.
  for (KeyedTransform& k : keyed)
    for (size_t i = 0; i < k.frames.size(); ++i)
      k.transform->keys[i].time =
          TimeValue(InRange(k.frames[i], Child(Item(k.keysPath, i), "frame"), -maxFrame, maxFrame) * tpf);
  for (auto& resolve : pending) resolve();
  CheckNesting();
}

// Sets most values as they are read, but holds back the ranges and the current frame until the
// ticks per frame are known after the loop.
void Loader::LoadScene(JsonReader& in, const std::string& path) {
  static constexpr const char* kKeys[] = {
      "fileName",   "frameRate",          "ticksPerFrame", "animationRange",  "animationRangeTicks", "currentFrame",
      "background", "backgroundAnimated", "ambient",       "ambientAnimated", "environmentMap",      "units"};
  Members m(*this, in, path, kKeys);
  // Frames depend on the ticks per frame, which may come later in the object.
  int ticksPerFrame = 0;
  // A range as it was written, with its path for messages that come only after the loop.
  struct Range {
    JsonNumber start, end;
    std::string path;
  };
  std::optional<Range> frames, ticks;
  std::optional<JsonNumber> current;
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("fileName")) {
      scene.fileName = Str(in, p);
    } else if (m.Is("frameRate")) {
      scene.frameRate = int(Int(in, p, 1, TIME_TICKSPERSEC));
    } else if (m.Is("ticksPerFrame")) {
      ticksPerFrame = int(Int(in, p, 1, TIME_TICKSPERSEC));
    } else if (m.Is("animationRange") || m.Is("animationRangeTicks")) {
      // Next has already marked the current key, so the second of the two is caught in either
      // order, and the message names animationRangeTicks both times.
      if (m.Has("animationRange") && m.Has("animationRangeTicks"))
        Fail(Child(path, "animationRangeTicks"), "give animationRange or animationRangeTicks, not both");
      Range& r = (m.Is("animationRange") ? frames : ticks).emplace();
      r.path = p;
      Tuple(in, p, 2, 2, "expected [start, end]",
            [&](JsonReader& e, const std::string& ip, size_t i) { (i ? r.end : r.start) = Whole(e, ip); });
    } else if (m.Is("currentFrame")) {
      current = Whole(in, p);
    } else if (m.Is("background")) {
      scene.background = Col(in, p);
    } else if (m.Is("backgroundAnimated")) {
      scene.backgroundControl.animated = Bool(in, p);
    } else if (m.Is("ambient")) {
      scene.ambient = Col(in, p);
    } else if (m.Is("ambientAnimated")) {
      scene.ambientControl.animated = Bool(in, p);
    } else if (m.Is("environmentMap")) {
      MapRef(Str(in, p), p, &scene.environmentMap);
    } else {
      static constexpr const char* kUnitKeys[] = {"system", "scale"};
      Members u(*this, in, p, kUnitKeys);
      while (u.Next()) {
        const std::string up = u.Path();
        if (u.Is("system")) {
          scene.unitSystem = Choice(in, up, kUnitSystems, false);
        } else {
          JsonNumber n;
          scene.unitScale = Num(in, up, &n);
          // Negated so that zero and negative scales are both refused.
          if (!(scene.unitScale > 0)) Fail(up, Dump(n) + " out of range (must be greater than 0)");
        }
      }
    }
  }
  // 0 stands for not given, which is unambiguous because the range check starts at 1. A given
  // value wins over the one derived from the frame rate. The frame rate read above is at most
  // TIME_TICKSPERSEC, so the division yields at least 1.
  scene.ticksPerFrame = ticksPerFrame ? ticksPerFrame : TIME_TICKSPERSEC / scene.frameRate;
  const long long tpf = scene.ticksPerFrame, maxFrame = INT_MAX / tpf;
  // Without a range in the file the scene runs from frame 0 to 100; a given range replaces this
  // below.
  scene.animRange = Interval(0, TimeValue(100 * tpf));
  // At most one of the two is set. Both go through the same steps with a different unit: at 160
  // ticks per frame, animationRange [0, 100] and animationRangeTicks [0, 16000] both give 0 to
  // 16000.
  for (auto [range, unit] : {std::pair{&frames, tpf}, std::pair{&ticks, 1ll}}) {
    if (!*range) continue;
    const Range& r = **range;
    const long long lo = INT_MIN / unit, hi = INT_MAX / unit;
    const long long s = InRange(r.start, Item(r.path, 0), lo, hi), e = InRange(r.end, Item(r.path, 1), lo, hi);
    // Equal ends pass, which gives a range of a single moment.
    if (e < s) Fail(r.path, "the end comes before the start");
    scene.animRange = Interval(TimeValue(s * unit), TimeValue(e * unit));
  }
  if (current) scene.time = TimeValue(InRange(*current, Child(path, "currentFrame"), -maxFrame, maxFrame) * tpf);
}

// Reads a node and, through "children", the nodes below it by recursion. The depth starts at 1
// under the root and is checked first, so a deeply nested file ends in an error and not in an
// exhausted stack.
void Loader::LoadNode(JsonReader& in, const std::string& path, Node* parent, int depth) {
  if (depth > kMaxNodeDepth) Fail(path, "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
  static constexpr const char* kKeys[] = {"name",         "object",   "transform", "objectOffset",      "material",
                                          "target",       "selected", "userProps", "shadeVertexColors", "vertexColors",
                                          "backfaceCull", "children"};
  Members m(*this, in, path, kKeys);
  // The node joins its parent at once, so that its children follow it whatever the order of its keys.
  Node* node = scene.NewNode("");
  parent->AddChild(node);
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("name")) {
      node->name = Str(in, p);
      // The path is stored with the node so that a duplicate can point to the first use. emplace
      // leaves the first entry untouched when the name is taken. Names are unique in the whole
      // scene, not just among siblings.
      auto [it, fresh] = nodesByName.emplace(node->name, std::pair{node, path});
      if (!fresh) Fail(p, "duplicate node name " + Quoted(node->name) + " (first at " + it->second.second + ")");
    } else if (m.Is("object")) {
      node->object = LoadObject(in, p);
    } else if (m.Is("transform")) {
      LoadTransform(in, p, node->transform);
    } else if (m.Is("objectOffset")) {
      TransformKey k;
      LoadPRS(in, p, k, nullptr);
      // All three parts are assigned, so a part left out of the file takes the value a fresh
      // TransformKey has.
      node->offsetPosition = k.position, node->offsetRotation = k.rotation, node->offsetScale = k.scale;
    } else if (m.Is("material")) {
      if (in.Peek() == JsonKind::Null)
        in.Null();
      else
        MtlRef(Str(in, p), p, &node->material);
    } else if (m.Is("target")) {
      NodeRef(
          in, p,
          [this, node, p](Node* n) {
            // Checked when the reference is resolved, since "target" may come before "name" in the
            // object.
            if (n == node) Fail(p, "a node cannot be its own target");
            node->target = n;
          },
          true);
    } else if (m.Is("selected")) {
      node->selected = Bool(in, p);
    } else if (m.Is("shadeVertexColors")) {
      node->shadeVertexColors = Bool(in, p);
    } else if (m.Is("vertexColors")) {
      node->vertexColors = Bool(in, p);
    } else if (m.Is("backfaceCull")) {
      node->backfaceCull = Bool(in, p);
    } else if (m.Is("userProps")) {
      LoadUserProps(in, p, node->userProps);
    } else {
      Each(in, p, [&](JsonReader& r, const std::string& cp, size_t) { LoadNode(r, cp, node, depth + 1); });
    }
  }
  // Can be known only after the loop, when the children have been read.
  if (!m.Has("name")) Fail(path, "missing required key \"name\"");
}

// A string is taken over as it is, line breaks included. An object is turned into lines: {"a": 1,
// "b": true} becomes "a = 1" and "b = true" with CR LF between them and none at the end.
void Loader::LoadUserProps(JsonReader& in, const std::string& path, std::string& out) const {
  const JsonKind kind = in.Peek();
  if (kind == JsonKind::String) {
    out = Str(in, path, SIZE_MAX);
    return;
  }
  if (kind != JsonKind::Object) WrongType(kind, path, "a string or an object");
  out.clear();
  JsonNumber n;
  EachMember(in, path, [&](const std::string& key, const std::string& p) {
    // Either would make the line ambiguous: the first "=" ends the key and a line break ends the
    // entry.
    if (key.find_first_of("=\r\n") != std::string::npos) Fail(p, "a key cannot hold \"=\" or a line break");
    // Tested on the raw key, because the path p already shows a NUL in its escaped form.
    if (key.find('\0') != std::string::npos) Fail(p, "a text cannot hold a NUL character (\\u0000)");
    std::string value;
    switch (const JsonKind v = in.Peek()) {
      case JsonKind::String:
        value = Str(in, p, SIZE_MAX);
        break;
      case JsonKind::Boolean:
        value = in.Boolean() ? "true" : "false";
        break;
      // Whole numbers as a JSON library keeps them, the others as they are written (2.50, 1e3).
      case JsonKind::Number:
        in.Number(n);
        value = n.IsInteger() ? Dump(n) : n.text;
        break;
      default:
        WrongType(v, p, "a string, a number or a boolean");
    }
    if (value.find_first_of("\r\n") != std::string::npos) Fail(p, "a value cannot hold a line break");
    if (!out.empty()) out += "\r\n";
    out += key + " = " + value;
  });
}

namespace {

// The keys of a value that takes one of several forms: a form of one key ("matrix"), or the
// form of several parts ("position", "rotation", "scale"). A key of another form than the
// first given is refused.
class Forms {
 public:
  // Keeps a reference to the path, which must outlive the object; the loaders below pass their own
  // parameter.
  Forms(const Loader& loader, const std::string& path) : loader(loader), path(path) {}
  // The key of a form of its own, at p.
  void Whole(const std::string& p, const char* key) {
    // The pointer is kept, so key has to be a literal or live as long as this object.
    if (whole) loader.Fail(p, Conflict(whole));
    // The error is put on the part and names the whole form, just as Part does. So "matrix" with
    // "position" gives the same message in either order.
    if (!firstPart.empty()) loader.Fail(Child(path, firstPart), Conflict(key));
    whole = key;
  }
  // A key of the form of parts, at p.
  void Part(const std::string& p, const std::string& key) {
    if (whole) loader.Fail(p, Conflict(whole));
    // Only the first part is needed, as the place for a later conflict.
    if (firstPart.empty()) firstPart = key;
  }
  bool WholeGiven() const { return whole != nullptr; }

 private:
  static std::string Conflict(const char* key) { return std::string("cannot be combined with \"") + key + "\""; }
  const Loader& loader;
  const std::string& path;
  const char* whole = nullptr;  // the key of the form given, if any
  std::string firstPart;        // the first key of the form of parts, if any
};

}  // namespace

// The first three rows are the axes and the fourth is the translation. A row that is not three
// numbers is reported by Vec under its own index.
Matrix3 Loader::LoadMatrix(JsonReader& in, const std::string& path) const {
  Matrix3 m;
  Tuple(in, path, 4, 4, "expected four rows [[ax, ay, az], [bx, by, bz], [cx, cy, cz], [tx, ty, tz]]",
        [&](JsonReader& r, const std::string& ip, size_t i) { m[int(i)] = Vec(r, ip); });
  return m;
}

// Accepts one of three forms: axis with angle, Euler angles, or a quaternion. Angles are in
// degrees, and the Euler matrices are multiplied in the order X, Y, Z.
Quat Loader::LoadRotation(JsonReader& in, const std::string& path) const {
  static constexpr const char* kExpected = "a rotation {\"axis\", \"angle\"}, {\"euler\"} or {\"quat\"}";
  // The keys of the other forms stand here to be refused as such.
  static constexpr const char* kKeys[] = {"euler", "quat",     "axis",     "angle", "matrix",
                                          "keys",  "position", "rotation", "scale"};
  Members m(*this, in, path, kKeys, kExpected);
  Forms forms(*this, path);
  Quat result;
  Point3 axis;
  float angle = 0;
  bool empty = true;
  while (m.Next()) {
    empty = false;
    const std::string p = m.Path();
    if (m.Is("euler")) {
      forms.Whole(p, "euler");
      const Point3 e = Vec(in, p);
      result =
          Quat(RotateXMatrix(DegToRad(e.x)) * RotateYMatrix(DegToRad(e.y)) * RotateZMatrix(DegToRad(e.z))).Normalize();
    } else if (m.Is("quat")) {
      forms.Whole(p, "quat");
      float q[4];
      Tuple(in, p, 4, 4, "expected [x, y, z, w]",
            [&](JsonReader& r, const std::string& ip, size_t i) { q[i] = Float(r, ip); });
      // Normalizing a zero quaternion would divide by its zero length.
      if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0) Fail(p, "a rotation quaternion cannot be zero");
      result = Quat(q[0], q[1], q[2], q[3]).Normalize();
    } else {
      // Reports a conflict first, if there is one: "scale" after "quat" cannot be combined with
      // it, while "scale" alone falls through to the unknown key below.
      forms.Part(p, m.Key());
      if (m.Is("axis")) {
        axis = Vec(in, p);
        if (axis.LengthSquared() == 0.0f) Fail(p, "a rotation axis cannot be zero");
      } else if (m.Is("angle")) {
        angle = Float(in, p);
      } else {
        Fail(p, "unknown key");
      }
    }
  }
  // An empty object is answered with the list of forms, which says more than a missing "axis"
  // would.
  if (empty) WrongType(JsonKind::Object, path, kExpected);
  // From here on the form is axis and angle, and neither has a default.
  if (forms.WholeGiven()) return result;
  if (!m.Has("axis")) Fail(path, "missing required key \"axis\"");
  if (!m.Has("angle")) Fail(path, "missing required key \"angle\"");
  return QFromAngAxis(DegToRad(angle), axis);
}

// Reads position, rotation and scale into key; parts not given keep what key held on entry.
void Loader::LoadPRS(JsonReader& in, const std::string& path, TransformKey& key, JsonNumber* frame) {
  static constexpr const char* kKeys[] = {"frame", "position", "rotation", "scale"};
  // A key of an animated transform has its frame; an object offset has none.
  Members m(*this, in, path, frame ? kKeys : kKeys + 1, frame ? 4 : 3, "an object");
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("frame"))
      *frame = Whole(in, p);
    else if (m.Is("position"))
      key.position = Vec(in, p);
    else if (m.Is("rotation"))
      key.rotation = LoadRotation(in, p);
    else
      key.scale = Vec(in, p);
  }
  if (frame && !m.Has("frame")) Fail(path, "missing required key \"frame\"");
}

// Fills t from a matrix, from separate parts, or from animation keys. For keys t.matrix is left
// alone and the times are still unset on return; Load fills them in. Until then keyed holds the
// address of t, so t must not move.
void Loader::LoadTransform(JsonReader& in, const std::string& path, Transform& t) {
  // The keys of the rotation forms stand here to be refused as such.
  static constexpr const char* kKeys[] = {"matrix", "keys", "position", "rotation", "scale",
                                          "euler",  "quat", "axis",     "angle"};
  Members m(*this, in, path, kKeys);
  Forms forms(*this, path);
  TransformKey key;
  while (m.Next()) {
    const std::string p = m.Path();
    if (m.Is("matrix")) {
      forms.Whole(p, "matrix");
      t.matrix = LoadMatrix(in, p);
    } else if (m.Is("keys")) {
      forms.Whole(p, "keys");
      KeyedTransform k{&t, p, {}};
      Each(in, p, [&](JsonReader& r, const std::string& kp, size_t) {
        TransformKey frameKey;
        JsonNumber frame;
        LoadPRS(r, kp, frameKey, &frame);
        // Strictly increasing, so two keys on one frame are refused too. Frames are compared as
        // written, before they are turned into ticks.
        if (!k.frames.empty() && frame.value <= k.frames.back().value)
          Fail(Child(kp, "frame"), "keys must come in increasing frame order");
        t.keys.push_back(frameKey);
        k.frames.push_back(std::move(frame));
      });
      if (t.keys.empty()) Fail(p, "an animated transform needs at least one key");
      keyed.push_back(std::move(k));
    } else {
      forms.Part(p, m.Key());
      if (m.Is("position"))
        key.position = Vec(in, p);
      else if (m.Is("rotation"))
        key.rotation = LoadRotation(in, p);
      else if (m.Is("scale"))
        key.scale = Vec(in, p);
      else
        Fail(p, "unknown key");
    }
  }
  // Parts not given take the defaults of a fresh TransformKey, so an empty object is accepted.
  if (!forms.WholeGiven()) t.matrix = ComposeTransform(key.position, key.rotation, key.scale);
}

namespace {

// Runs a Loader and turns its exceptions into null and a message, if error is not null. The scene
// is held by a unique_ptr, so one that is half loaded is freed when an exception passes.
std::unique_ptr<Scene> Load(JsonSource& source, const std::string& file, std::string* error, int threads = 1,
                            size_t window = 0) {
  auto fail = [&](const std::string& what) {
    if (error) *error = file + ": " + what;
    return nullptr;
  };
  try {
    auto scene = std::make_unique<Scene>();
    JsonReader in(source, window);
    Loader(file, *scene, threads).Load(in);
    return scene;
  } catch (const JsonSyntaxError& e) {
    return fail("line " + std::to_string(e.line) + ", column " + std::to_string(e.column) +
                ": invalid JSON: " + e.what);
  } catch (const LoadError& e) {
    // This message already begins with the file name, so it does not go through fail, which would
    // add it again.
    if (error) *error = e.what();
    return nullptr;
  } catch (const JsonReadFailure& e) {
    // A failure without an error code is shown as a general I/O error, since strerror(0) would
    // describe a success.
    return fail(std::string("cannot read the file: ") + std::strerror(e.error ? e.error : EIO));
  } catch (const std::bad_alloc&) {
    // Must stand before std::exception, its base class, which would otherwise catch it.
    return fail("not enough memory to load the scene");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// The text read at a time when the arrays are read on several threads (plain_array.h): a
// sixteenth of the file, from 1 MiB (too little for threads to pay) to 4 MiB, so that what it
// adds to the memory of the load stays small beside the file's mesh.
size_t ParallelWindow(size_t fileBytes) {
  constexpr size_t kLeast = size_t(1) << 20, kMost = size_t(4) << 20;
  // A file of 32 MiB gets 2 MiB, one of 8 MiB is raised to 1 MiB, and from 64 MiB on it stays at 4
  // MiB. SIZE_MAX is not taken as a size: it gives the smallest window, where the clamp would give
  // the largest.
  return fileBytes == SIZE_MAX ? kLeast : std::clamp(fileBytes / 16, kLeast, kMost);
}

}  // namespace

// fileName is not opened here; it goes to the loader as the name that errors carry. The text is
// read on one thread.
std::unique_ptr<Scene> LoadSceneText(std::string_view text, std::string_view fileName, std::string* error) {
  JsonTextSource source(text);
  return Load(source, std::string(fileName), error);
}

std::unique_ptr<Scene> LoadSceneFile(const std::string& path, std::string* error, int threads) {
  // The file is closed on each way out. It is declared before the source that reads from it, so it
  // is closed after the source is gone.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) {
    // Names the platform's reason.
    if (error) *error = path + ": cannot open the file: " + std::strerror(errno);
    return nullptr;
  }
  JsonFileSource source(in.get());
  // With one thread the window is 0, as it is for LoadSceneText.
  return Load(source, path, error, threads, threads > 1 ? ParallelWindow(source.Left()) : 0);
}

}  // namespace host
