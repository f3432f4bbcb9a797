/*
 * Works out node transforms at a given time and looks up values in a node's user property text. A
 * transform is either a fixed matrix or a list of keys to interpolate; GetNodeTM multiplies it up
 * the chain of parents that AddChild links, and GetObjectTM puts the object's offset in front. The
 * property getters share one line search, FindUserProp, and the numeric ones then need the whole
 * value to parse.
 */
#include "host/node.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host {

// Each step goes in front of those before it, so a point is scaled first, then rotated, then
// moved.
Matrix3 ComposeTransform(const Point3& position, const Quat& rotation, const Point3& scale) {
  Matrix3 m(1);
  m.PreTranslate(position);
  PreRotateMatrix(m, rotation);
  ApplyScaling(m, ScaleValue(scale));
  return m;
}

// Keys must be in ascending time order. Times before the first key or after the last hold that
// key's value; without keys the fixed matrix is the answer.
Matrix3 Transform::At(TimeValue t) const {
  if (keys.empty()) return matrix;
  const TransformKey* a = &keys.front();
  const TransformKey* b = a;
  if (t >= keys.back().time) {
    a = b = &keys.back();
  } else if (t > keys.front().time) {
    for (size_t i = 1; i < keys.size(); ++i) {
      // The strict comparison makes a time exactly on a key start the next span, with u = 0.
      if (t < keys[i].time) {
        a = &keys[i - 1];
        b = &keys[i];
        break;
      }
    }
  }
  if (a == b || b->time == a->time) return ComposeTransform(a->position, a->rotation, a->scale);
  // With keys at 0 and 100, t = 25 gives u = 0.25: a quarter of the way in position and scale, and
  // along the arc in rotation.
  const float u = float(double(t - a->time) / double(b->time - a->time));
  const Point3 position = a->position + (b->position - a->position) * u;
  const Point3 scale = a->scale + (b->scale - a->scale) * u;
  return ComposeTransform(position, Slerp(a->rotation, b->rotation, u), scale);
}

namespace {
std::string Trim(const std::string& s, size_t begin, size_t end) {
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(begin, end - begin);
}

bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The whole text as a number; false for an empty or partly numeric text.
bool ParseNumber(const std::string& text, double& out) {
  // strtod reads nothing from an empty text and stops at its end, which the check below would take
  // for a valid 0.
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // "12abc" stops short of the end, 1e999 sets ERANGE, and "inf" and "nan" parse but are not
  // finite.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}
}  // namespace

// The first line whose key matches wins, ignoring case and surrounding blanks. value is left alone
// when none does.
bool FindUserProp(const std::string& text, const std::string& key, std::string& value) {
  const std::string wanted = Trim(key, 0, key.size());
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    // The line splits at its first '=', so "a=b=c" gives "b=c". The '=' found may belong to a
    // later line, hence the test against end.
    const size_t eq = text.find('=', pos);
    if (eq != std::string::npos && eq < end && SameKey(Trim(text, pos, eq), wanted)) {
      value = Trim(text, eq + 1, end);  // also drops the "\r" of "\r\n"
      return true;
    }
    pos = end + 1;
  }
  return false;
}

INode* Node::GetChildNode(int i) {
  return i >= 0 && size_t(i) < children.size() ? children[size_t(i)] : nullptr;
}

// The reference is to a member that the next call on this node overwrites.
const ObjectState& Node::EvalWorldState(TimeValue, BOOL) {
  state = ObjectState(object);
  return state;
}

Matrix3 Node::GetNodeTM(TimeValue t, Interval* valid) {
  if (valid) *valid = transform.IsAnimated() ? Interval(t, t) : FOREVER;
  // A root counts as the identity, whatever its own transform holds.
  if (isRoot) return Matrix3(1);
  Matrix3 local = transform.At(t);
  return parent ? local * parent->GetNodeTM(t) : local;
}

// The offset moves only this node's object: children build on GetNodeTM, which leaves it out.
Matrix3 Node::GetObjectTM(TimeValue t, Interval* valid) {
  return ComposeTransform(offsetPosition, offsetRotation, offsetScale) * GetNodeTM(t, valid);
}

BOOL Node::GetUserPropString(const TSTR& key, TSTR& string) {
  return FindUserProp(userProps, key, string) ? TRUE : FALSE;
}

BOOL Node::GetUserPropInt(const TSTR& key, int& val) {
  std::string text;
  double v = 0;
  if (!FindUserProp(userProps, key, text) || !ParseNumber(text, v)) return FALSE;
  // Checked before the cast, since converting an out-of-range double to int is undefined. A
  // fraction is cut off: "2.7" gives 2.
  if (v < double(INT_MIN) || v > double(INT_MAX)) return FALSE;
  val = int(v);
  return TRUE;
}

BOOL Node::GetUserPropFloat(const TSTR& key, float& val) {
  std::string text;
  double v = 0;
  if (!FindUserProp(userProps, key, text) || !ParseNumber(text, v)) return FALSE;
  val = float(v);
  return TRUE;
}

// Sets both directions of the link together. The order of calls is the order of GetChildNode's
// indices.
void Node::AddChild(Node* child) {
  child->parent = this;
  children.push_back(child);
}

}  // namespace host
