/*
 * Works out where nodes stand at a given time and reads settings from their property text. A
 * transform yields its fixed matrix or blends the two keys around the time, and the node walks up
 * through its parents multiplying these results into a world matrix. The object offset goes in
 * front of that matrix. The property getters share one text search and differ only in how they
 * convert the value found.
 */
#include "host/scene/node.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace host {

// Each call puts its factor in front of the matrix so far, so translation comes first here and
// scale last to give S * R * T.
Matrix3 ComposeTransform(const Point3& position, const Quat& rotation, const Point3& scale) {
  Matrix3 m(1);
  m.PreTranslate(position);
  PreRotateMatrix(m, rotation);
  ApplyScaling(m, ScaleValue(scale));
  return m;
}

Matrix3 Transform::At(TimeValue t) const {
  if (keys.empty()) return matrix;
  const TransformKey* a = &keys.front();
  const TransformKey* b = a;
  // Times before the first key keep a and b both on the front key, set above.
  if (t >= keys.back().time) {
    a = b = &keys.back();
  } else if (t > keys.front().time) {
    for (size_t i = 1; i < keys.size(); ++i) {
      // The test is strict, so a time exactly on key i falls in the segment starting there, with u
      // = 0.
      if (t < keys[i].time) {
        a = &keys[i - 1];
        b = &keys[i];
        break;
      }
    }
  }
  if (a == b || b->time == a->time) return ComposeTransform(a->position, a->rotation, a->scale);
  // Keys at 0 and 160 with t = 40 give u = 0.25.
  const float u = float(double(t - a->time) / double(b->time - a->time));
  const Point3 position = a->position + (b->position - a->position) * u;
  const Point3 scale = a->scale + (b->scale - a->scale) * u;
  return ComposeTransform(position, Slerp(a->rotation, b->rotation, u), scale);
}

namespace {
// Works on the half-open range [begin, end); an all-blank range gives an empty string.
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

// The number at the start of a value as C's atoi and atof read it: 0 when there is none.
int LeadingInt(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
float LeadingFloat(const std::string& text) { return std::strtof(text.c_str(), nullptr); }
}  // namespace

// The first matching line wins and only its first '=' splits it, so "a = b=c" gives "b=c". On a
// miss value is left untouched.
bool FindUserProp(const std::string& text, const std::string& key, std::string& value) {
  const std::string wanted = Trim(key, 0, key.size());
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const size_t eq = size_t(std::find(text.begin() + pos, text.begin() + end, '=') - text.begin());
    if (eq < end && SameKey(Trim(text, pos, eq), wanted)) {
      value = Trim(text, eq + 1, end);  // also drops the "\r" of "\r\n"
      return true;
    }
    pos = end + 1;
  }
  return false;
}

INode* Node::GetChildNode(int i) { return i >= 0 && size_t(i) < children.size() ? children[size_t(i)] : nullptr; }

const ObjectState& Node::EvalWorldState(TimeValue, BOOL) {
  // The result refers to this member, so the next call on the same node overwrites it.
  state = ObjectState(object);
  return state;
}

// The local transform followed by every ancestor's; valid at t only when any of them moves.
Matrix3 Node::GetNodeTM(TimeValue t, Interval* valid) {
  Matrix3 world(1);
  bool animated = false;
  for (Node* n = this; n && !n->isRoot; n = n->parent) {
    world = world * n->transform.At(t);
    animated = animated || n->transform.IsAnimated();
  }
  // A single key never changes the result, so it counts as fixed here.
  if (valid) *valid = animated ? Interval(t, t) : FOREVER;
  return world;
}

// The offset is constant, so the validity is that of the node transform alone.
Matrix3 Node::GetObjectTM(TimeValue t, Interval* valid) {
  return ComposeTransform(offsetPosition, offsetRotation, offsetScale) * GetNodeTM(t, valid);
}

BOOL Node::GetUserPropString(const TSTR& key, TSTR& string) {
  return FindUserProp(userProps, key, string) ? TRUE : FALSE;
}

// The number getters report whether the key is there, as the host does; the value is the
// number the text starts with.
BOOL Node::GetUserPropInt(const TSTR& key, int& val) {
  std::string text;
  if (!FindUserProp(userProps, key, text)) return FALSE;
  // "12abc" gives 12; "abc" gives 0 and still returns TRUE.
  val = LeadingInt(text);
  return TRUE;
}

BOOL Node::GetUserPropFloat(const TSTR& key, float& val) {
  std::string text;
  if (!FindUserProp(userProps, key, text)) return FALSE;
  val = LeadingFloat(text);
  return TRUE;
}

// Sets both links of the hierarchy but leaves a former parent's list as it is; child must not be
// null.
void Node::AddChild(Node* child) {
  child->parent = this;
  children.push_back(child);
}

}  // namespace host
