// A node's animation channel as keyed transforms. Assimp keeps position, rotation and scale
// keys apart, each at its own times; the host's keys hold all three, so every time of any of
// them becomes a key, with the other two sampled there as the host interpolates between keys
// (position and scale linearly, rotation spherically). Outside its keys a channel holds its
// first and last values, and what it does not animate keeps the node's own transform.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "host/loaders/assimp/convert.h"

namespace host::interchange {
namespace {

template <class V>
using Track = std::vector<std::pair<double, V>>;  // host ticks (unrounded), value

// The keys of one kind in host ticks. A key that is not a finite number ends the load; one beyond
// the host's time range is left out, and named.
template <class Key, class V>
Track<V> TrackOf(Context& c, const aiNodeAnim& channel, const Key* keys, unsigned count, double ticksPerUnit,
                 V (*convert)(const decltype(Key::mValue)&)) {
  Track<V> track;
  if (!keys) return track;
  const std::string node = channel.mNodeName.C_Str();
  for (unsigned i = 0; i < count; ++i) {
    if (!std::isfinite(keys[i].mTime) || !Finite(keys[i].mValue))
      throw LoadError("node \"" + node + "\": animation key " + std::to_string(i) + " is not a finite number");
    const double t = keys[i].mTime * ticksPerUnit;
    if (std::fabs(t) < double(INT_MAX))
      track.emplace_back(t, convert(keys[i].mValue));
    else
      c.notes.Add("animation keys beyond the time range (left out)", node);
  }
  std::stable_sort(track.begin(), track.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return track;
}

Point3 ToPoint(const aiVector3D& v) { return HostPoint(v); }
Quat ToQuat(const aiQuaternion& q) { return Quat(HostQuat(q)).Normalize(); }

Point3 Mix(const Point3& a, const Point3& b, float u) { return a + (b - a) * u; }
Quat Mix(const Quat& a, const Quat& b, float u) { return Slerp(a, b, u); }

// The track's value at t, or rest when it has no keys.
template <class V>
V Sample(const Track<V>& track, double t, const V& rest) {
  if (track.empty()) return rest;
  if (t <= track.front().first) return track.front().second;
  if (t >= track.back().first) return track.back().second;
  const auto next =
      std::upper_bound(track.begin(), track.end(), t, [](double x, const auto& k) { return x < k.first; });
  const auto prev = next - 1;
  const double span = next->first - prev->first;
  return span > 0 ? Mix(prev->second, next->second, float((t - prev->first) / span)) : next->second;
}

}  // namespace

void BuildKeys(Context& c, const aiNodeAnim& channel, double ticksPerSecond, const aiMatrix4x4& rest, Transform& t) {
  // Keys count frames when the animation gives no rate.
  const double perSecond = ticksPerSecond > 0 ? ticksPerSecond : double(c.scene.frameRate);
  const double ticksPerUnit = double(TIME_TICKSPERSEC) / perSecond;
  aiVector3D restScale, restPosition;
  aiQuaternion restRotation;
  rest.Decompose(restScale, restRotation, restPosition);
  const Track<Point3> positions =
      TrackOf(c, channel, channel.mPositionKeys, channel.mNumPositionKeys, ticksPerUnit, ToPoint);
  const Track<Quat> rotations =
      TrackOf(c, channel, channel.mRotationKeys, channel.mNumRotationKeys, ticksPerUnit, ToQuat);
  const Track<Point3> scales =
      TrackOf(c, channel, channel.mScalingKeys, channel.mNumScalingKeys, ticksPerUnit, ToPoint);
  std::vector<TimeValue> times;
  for (const auto& k : positions) times.push_back(TimeValue(std::llround(k.first)));
  for (const auto& k : rotations) times.push_back(TimeValue(std::llround(k.first)));
  for (const auto& k : scales) times.push_back(TimeValue(std::llround(k.first)));
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  if (times.empty()) {
    t.matrix = HostMatrix(rest);
    return;
  }
  const Point3 p0 = HostPoint(restPosition), s0 = HostPoint(restScale);
  const Quat q0 = ToQuat(restRotation);
  t.keys.reserve(times.size());
  for (TimeValue time : times) {
    TransformKey key;
    key.time = time;
    key.position = Sample(positions, double(time), p0);
    key.rotation = Sample(rotations, double(time), q0);
    key.scale = Sample(scales, double(time), s0);
    t.keys.push_back(key);
  }
}

}  // namespace host::interchange
