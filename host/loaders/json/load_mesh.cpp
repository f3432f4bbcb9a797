// Scene files: the arrays of a mesh object, read straight into the host's mesh. Millions of
// numbers go through here: each element is first read by the reader's fast forms, and only one
// that is not plain takes the general way with its paths and errors. Indices are checked
// against their vertex lists once the whole object is read, as its keys may come in any order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "host/loaders/json/loader.h"
#include "host/loaders/json/plain_array.h"

namespace host {
namespace {

// Elements gathered in blocks that never move, then copied once into a vector of the exact
// size: a vector that grows as they come touches its memory about three times over (each
// larger copy, then the fitting one) or keeps up to twice the room it needs. The blocks go
// back to the loader's pool, for the next array.
template <class T>
class Gather {
  static_assert(std::is_trivially_copyable_v<T>);
  static constexpr size_t kPerBlock = BlockPool::kBytes / sizeof(T);

 public:
  explicit Gather(BlockPool& pool) : pool(pool) {}
  ~Gather() {
    for (auto& b : blocks) pool.Give(std::move(b));
  }
  void Append(const T* items, size_t n) {
    while (n > 0) {
      if (used == kPerBlock || blocks.empty()) {
        blocks.push_back(pool.Take());
        used = 0;
      }
      const size_t room = std::min(n, kPerBlock - used);
      std::memcpy(blocks.back().get() + used * sizeof(T), items, room * sizeof(T));
      used += room, items += room, n -= room;
    }
  }
  T& Add() {
    if (used == kPerBlock || blocks.empty()) {
      blocks.push_back(pool.Take());
      used = 0;
    }
    return *new (blocks.back().get() + used++ * sizeof(T)) T();
  }
  void Into(std::vector<T>& out) {
    std::vector<T>().swap(out);
    out.reserve(blocks.empty() ? 0 : (blocks.size() - 1) * kPerBlock + used);
    for (size_t i = 0; i < blocks.size(); ++i) {
      const T* first = std::launder(reinterpret_cast<const T*>(blocks[i].get()));
      out.insert(out.end(), first, first + (i + 1 < blocks.size() ? kPerBlock : used));
    }
  }

 private:
  BlockPool& pool;
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  size_t used = 0;  // elements in the last block
};

void SetSmoothingGroup(Face& f, DWORD g) { f.smGroup = g; }
void SetMaterialId(Face& f, DWORD id) { f.setMatID(MtlID(id)); }

// The error of a list whose count is not the mesh's: "has 3 entries, the mesh has 2 faces".
std::string CountMismatch(size_t entries, size_t expected, const char* one, const char* many) {
  return "has " + Count(entries, "entry", "entries") + ", the mesh has " + Count(expected, one, many);
}

// Every corner of the faces at path is one of nv vertices.
template <class FaceT>
void CheckCorners(const Loader& loader, const std::string& path, const std::vector<FaceT>& faces,
                  DWORD (FaceT::*corners)[3], size_t nv) {
  for (size_t i = 0; i < faces.size(); ++i)
    for (DWORD c : faces[i].*corners)
      if (c >= nv)
        loader.Fail(Item(path, i),
                    "vertex index " + std::to_string(c) + " out of range (" + Count(nv, "vertex", "vertices") + ")");
}

// A point of minCount to 3 numbers, each within a float's range.
bool PlainPoint(const double* d, int n, size_t minCount) {
  return n >= int(minCount) && std::fabs(d[0]) <= 3.4e38 && std::fabs(d[1]) <= 3.4e38 &&
         (n < 3 || std::fabs(d[2]) <= 3.4e38);
}

// Plain elements read on several threads go straight into a vector or through a callback.
template <class T>
struct AppendTo {
  std::vector<T>& out;
  void Append(const T* items, size_t n) { out.insert(out.end(), items, items + n); }
};
template <class On>
struct EachValue {
  On& on;
  size_t i = 0;
  void Append(const uint32_t* values, size_t n) {
    for (size_t k = 0; k < n; ++k) on(i++, DWORD(values[k]));
  }
};

}  // namespace

void Loader::Points(JsonReader& in, const std::string& path, std::vector<Point3>& out, size_t minCount) const {
  Expect(in, path, JsonKind::Array);
  Gather<Point3> points(blocks);
  in.BeginArray();
  const auto plain = [minCount](const char* q, Point3& p) {
    double v[3];
    int n = 0;
    q = json_numbers::NumberTupleAt(q, v, 3, n);
    if (!q || !PlainPoint(v, n, minCount)) return static_cast<const char*>(nullptr);
    p = Point3(float(v[0]), float(v[1]), n == 3 ? float(v[2]) : 0.0f);
    return q;
  };
  double d[3];
  for (size_t i = in.PlainElements<Point3>('[', threads, plain, points);; ++i) {
    const int n = in.NextNumberTuple(d, 3);
    if (n == JsonReader::kEnd) break;
    Point3& p = points.Add();
    if (PlainPoint(d, n, minCount))
      p = Point3(float(d[0]), float(d[1]), n == 3 ? float(d[2]) : 0.0f);
    else if (n >= 0)
      p = TuplePoint(d, n, minCount, Item(path, i), PointShape(minCount));
    else
      p = Vec(in, Item(path, i), minCount);
  }
  points.Into(out);
}

void Loader::SlowCorners(JsonReader& in, const std::string& path, DWORD out[3]) const {
  const JsonKind kind = in.Peek();
  std::vector<std::string> texts;
  const size_t n = Elements(in, 3, texts);
  if (n != 3)
    Fail(path, "a face has 3 vertex indices, got " +
                   (kind == JsonKind::Array ? std::to_string(n) : std::string(TypeName(kind))));
  Replay(texts, path,
         [&](JsonReader& r, const std::string& ip, size_t c) { out[c] = DWORD(Int(r, ip, 0, 0xFFFFFFFFll)); });
}

template <class FaceT, class CornersOf>
void Loader::Corners(JsonReader& in, const std::string& path, std::vector<FaceT>& out, CornersOf corners,
                     size_t expected) const {
  Expect(in, path, JsonKind::Array);
  // With the count known (a channel's faces, one per mesh face), straight into place.
  Gather<FaceT> faces(blocks);
  std::vector<FaceT>().swap(out);
  out.reserve(expected);
  in.BeginArray();
  const auto plain = [&corners](const char* q, FaceT& face) {
    uint32_t v[3];
    q = json_numbers::IndexTripleAt(q, v);
    if (!q) return q;
    DWORD* c = corners(face);
    c[0] = v[0], c[1] = v[1], c[2] = v[2];
    return q;
  };
  AppendTo<FaceT> direct{out};
  const size_t plainCount = expected ? in.PlainElements<FaceT>('[', threads, plain, direct)
                                     : in.PlainElements<FaceT>('[', threads, plain, faces);
  uint32_t v[3];
  for (size_t i = plainCount;; ++i) {
    const int n = in.NextIndexTriple(v);
    if (n == JsonReader::kEnd) break;
    DWORD* c = corners(expected ? out.emplace_back() : faces.Add());
    if (n == 3) {
      c[0] = v[0], c[1] = v[1], c[2] = v[2];
    } else {
      SlowCorners(in, Item(path, i), c);
    }
  }
  if (!expected) faces.Into(out);
}

template <class OnValue>
size_t Loader::PerFace(JsonReader& in, const std::string& path, long long hi, OnValue on) const {
  Expect(in, path, JsonKind::Array);
  in.BeginArray();
  const auto plain = [hi](const char* q, uint32_t& value) {
    q = json_numbers::FastIndex(q, value);
    return q && value <= hi ? q : nullptr;
  };
  EachValue<OnValue> each{on};
  uint32_t v;
  size_t i = in.PlainElements<uint32_t>(',', threads, plain, each);
  for (;; ++i) {
    const int n = in.NextIndex(v);
    if (n == JsonReader::kEnd) break;
    if (n != 1)
      on(i, DWORD(Int(in, Item(path, i), 0, hi)));
    else if (v <= hi)
      on(i, v);
    else
      Fail(Item(path, i), std::to_string(v) + " out of range (0 to " + std::to_string(hi) + ")");
  }
  return i;
}

// A per-face list: straight into the faces when they are read already, else kept for them.
void Loader::LoadPerFace(JsonReader& in, const std::string& path, long long hi, Mesh& mesh, const MeshState& state,
                         PerFaceList& list, void (*set)(Face&, DWORD)) const {
  list.given = true;
  if (state.faces) {
    std::vector<Face>& faces = mesh.faces;
    list.count = PerFace(in, path, hi, [&](size_t i, DWORD v) {
      if (i < faces.size()) set(faces[i], v);
    });
    list.applied = true;
  } else {
    Gather<DWORD> values(blocks);
    list.count = PerFace(in, path, hi, [&](size_t, DWORD v) { values.Add() = v; });
    values.Into(list.values);
  }
}

void Loader::LoadChannel(JsonReader& in, const std::string& path, Mesh& mesh, int channel, MeshState& state) {
  static constexpr const char* kKeys[] = {"vertices", "faces"};
  MeshMap& map = mesh.Map(channel);
  Expect(in, path, JsonKind::Object);
  if (map.supported) Fail(path, "map channel " + std::to_string(channel) + " is given twice");
  map.supported = true;
  Members m(*this, in, path, kKeys);
  while (m.Next()) {
    if (m.Is("vertices"))
      Points(in, m.Path(), map.tv, channel == 0 ? 3 : 2);  // colours [r, g, b]; [u, v] or [u, v, w]
    else
      Corners(
          in, m.Path(), map.tf, [](TVFace& f) { return f.t; }, state.faces ? mesh.faces.size() : 0);
  }
  if (!m.Has("vertices")) Fail(path, "missing required key \"vertices\"");
  if (!m.Has("faces")) Fail(path, "missing required key \"faces\"");
  const std::string fp = Child(path, "faces");
  if (state.faces && map.tf.size() != mesh.faces.size())
    Fail(fp, CountMismatch(map.tf.size(), mesh.faces.size(), "face", "faces"));
  CheckCorners(*this, fp, map.tf, &TVFace::t, map.tv.size());
  if (!state.faces) state.channels.emplace_back(channel, path);
}

void Loader::LoadMesh(JsonReader& in, const std::string& path, const std::string& key, Mesh& mesh, MeshState& state) {
  const std::string p = Child(path, key);
  if (key == "vertices") {
    Points(in, p, mesh.verts, 3);
    state.vertices = true;
  } else if (key == "faces") {
    Corners(in, p, mesh.faces, [](Face& f) {
      f.smGroup = 1;
      return f.v;
    });
    state.faces = true;
  } else if (key == "smoothingGroups") {
    LoadPerFace(in, p, 0xFFFFFFFFll, mesh, state, state.smoothingGroups, SetSmoothingGroup);
  } else if (key == "materialIds") {
    LoadPerFace(in, p, 0xFFFF, mesh, state, state.materialIds, SetMaterialId);
  } else if (key == "uv") {
    LoadChannel(in, p, mesh, 1, state);
  } else if (key == "vertexColors") {
    LoadChannel(in, p, mesh, 0, state);
  } else if (key == "mapChannels") {
    EachMember(in, p, [&](const std::string& k, const std::string& cp) {
      int channel = -1;
      if (!k.empty() && k.size() <= 2 && k.find_first_not_of("0123456789") == std::string::npos) channel = std::stoi(k);
      if (channel < 0 || channel >= MAX_MESHMAPS)
        Fail(cp, "a map channel is a number from 0 to " + std::to_string(MAX_MESHMAPS - 1));
      LoadChannel(in, cp, mesh, channel, state);
    });
  } else {
    auto& normals = state.specifiedNormals.emplace();
    Each(in, p, [&](JsonReader& r, const std::string& ip, size_t) {
      if (r.Peek() == JsonKind::Null) {
        r.Null();
        normals.emplace_back();
      } else {
        normals.emplace_back(Vec(r, ip));
      }
    });
  }
}

void Loader::FinishMesh(const std::string& path, Mesh& mesh, MeshState& state) const {
  if (!state.vertices) Fail(path, "missing required key \"vertices\"");
  if (!state.faces) Fail(path, "missing required key \"faces\"");
  const size_t nv = mesh.verts.size(), nf = mesh.faces.size();
  CheckCorners(*this, Child(path, "faces"), mesh.faces, &Face::v, nv);
  auto perFace = [&](const char* key, const PerFaceList& list, void (*set)(Face&, DWORD)) {
    if (!list.given) return;
    if (list.count != nf) Fail(Child(path, key), CountMismatch(list.count, nf, "face", "faces"));
    if (!list.applied)
      for (size_t i = 0; i < nf; ++i) set(mesh.faces[i], list.values[i]);
  };
  perFace("smoothingGroups", state.smoothingGroups, SetSmoothingGroup);
  perFace("materialIds", state.materialIds, SetMaterialId);
  for (const auto& [channel, cp] : state.channels) {
    const size_t n = mesh.Map(channel).tf.size();
    if (n != nf) Fail(Child(cp, "faces"), CountMismatch(n, nf, "face", "faces"));
  }
  if (const auto& normals = state.specifiedNormals) {
    if (normals->size() != nv)
      Fail(Child(path, "specifiedNormals"), CountMismatch(normals->size(), nv, "vertex", "vertices"));
    for (size_t i = 0; i < nv; ++i)
      if ((*normals)[i]) mesh.setSpecifiedNormal(int(i), *(*normals)[i]);
  }
}

}  // namespace host
