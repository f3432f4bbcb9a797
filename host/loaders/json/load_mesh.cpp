// Scene files: the arrays of a mesh object, read straight into the host's mesh. Millions of
// numbers go through here: each element is first read by the reader's fast forms, and only one
// that is not plain takes the general way with its paths and errors. Indices are checked
// against their vertex lists once the whole object is read, as its keys may come in any order.
#include <cmath>

#include "host/loaders/json/loader.h"

namespace host {
namespace {

template <class T>
void Fit(std::vector<T>& v) {
  if (v.capacity() != v.size()) v.shrink_to_fit();
}

}  // namespace

void Loader::Points(JsonReader& in, const std::string& path, std::vector<Point3>& out, size_t minCount) const {
  const JsonKind kind = in.Peek();
  if (kind != JsonKind::Array) WrongType(kind, path, "an array");
  out.clear();
  in.BeginArray();
  double d[3];
  for (size_t i = 0; in.NextItem(); ++i) {
    const int n = in.NumberTuple(d, 3);
    if (n >= int(minCount) && std::fabs(d[0]) <= 3.4e38 && std::fabs(d[1]) <= 3.4e38 && (n < 3 || std::fabs(d[2]) <= 3.4e38))
      out.emplace_back(float(d[0]), float(d[1]), n == 3 ? float(d[2]) : 0.0f);
    else if (n >= 0)
      out.push_back(TuplePoint(d, n, minCount, Item(path, i)));
    else
      out.push_back(Vec(in, Item(path, i), minCount));
  }
  Fit(out);
}

void Loader::SlowCorners(JsonReader& in, const std::string& path, DWORD out[3]) const {
  const JsonKind kind = in.Peek();
  std::vector<std::string> texts;
  const size_t n = Elements(in, 3, texts);
  if (n != 3)
    Fail(path, "a face has 3 vertex indices, got " + (kind == JsonKind::Array ? std::to_string(n) : std::string(TypeName(kind))));
  Replay(texts, path, [&](JsonReader& r, const std::string& ip, size_t c) { out[c] = DWORD(Int(r, ip, 0, 0xFFFFFFFFll)); });
}

template <class FaceT, class CornersOf>
void Loader::Corners(JsonReader& in, const std::string& path, std::vector<FaceT>& out, CornersOf corners) const {
  const JsonKind kind = in.Peek();
  if (kind != JsonKind::Array) WrongType(kind, path, "an array");
  out.clear();
  in.BeginArray();
  uint32_t v[3];
  for (size_t i = 0; in.NextItem(); ++i) {
    DWORD* c = corners(out.emplace_back());
    if (in.IndexTriple(v)) {
      c[0] = v[0], c[1] = v[1], c[2] = v[2];
    } else {
      SlowCorners(in, Item(path, i), c);
    }
  }
  Fit(out);
}

void Loader::PerFace(JsonReader& in, const std::string& path, std::vector<DWORD>& out, long long hi) const {
  const JsonKind kind = in.Peek();
  if (kind != JsonKind::Array) WrongType(kind, path, "an array");
  in.BeginArray();
  uint32_t v;
  for (size_t i = 0; in.NextItem(); ++i) {
    if (!in.Index(v))
      out.push_back(DWORD(Int(in, Item(path, i), 0, hi)));
    else if (v <= hi)
      out.push_back(v);
    else
      Fail(Item(path, i), std::to_string(v) + " out of range (0 to " + std::to_string(hi) + ")");
  }
  Fit(out);
}

void Loader::LoadChannel(JsonReader& in, const std::string& path, Mesh& mesh, int channel, MeshState& state) {
  static constexpr const char* kKeys[] = {"vertices", "faces"};
  MeshMap& map = mesh.Map(channel);
  const JsonKind kind = in.Peek();
  if (kind != JsonKind::Object) WrongType(kind, path, "an object");
  if (map.supported) Fail(path, "map channel " + std::to_string(channel) + " is given twice");
  map.supported = true;
  Members m(*this, in, path, kKeys);
  while (m.Next()) {
    if (m.Is("vertices"))
      Points(in, m.Path(), map.tv, channel == 0 ? 3 : 2);  // colours [r, g, b]; [u, v] or [u, v, w]
    else
      Corners(in, m.Path(), map.tf, [](TVFace& f) { return f.t; });
  }
  if (!m.Has("vertices")) Fail(path, "missing required key \"vertices\"");
  if (!m.Has("faces")) Fail(path, "missing required key \"faces\"");
  const std::string fp = Child(path, "faces");
  if (state.faces && map.tf.size() != mesh.faces.size())
    Fail(fp, "has " + Count(map.tf.size(), "entry", "entries") + ", the mesh has " + Count(mesh.faces.size(), "face", "faces"));
  const size_t nv = map.tv.size();
  for (size_t i = 0; i < map.tf.size(); ++i)
    for (DWORD c : map.tf[i].t)
      if (c >= nv) Fail(Item(fp, i), "vertex index " + std::to_string(c) + " out of range (" + Count(nv, "vertex", "vertices") + ")");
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
    PerFace(in, p, state.smoothingGroups.emplace(), 0xFFFFFFFFll);
  } else if (key == "materialIds") {
    PerFace(in, p, state.materialIds.emplace(), 0xFFFF);
  } else if (key == "uv") {
    LoadChannel(in, p, mesh, 1, state);
  } else if (key == "vertexColors") {
    LoadChannel(in, p, mesh, 0, state);
  } else if (key == "mapChannels") {
    EachMember(in, p, [&](const std::string& k, const std::string& cp) {
      int channel = -1;
      if (!k.empty() && k.size() <= 2 && k.find_first_not_of("0123456789") == std::string::npos) channel = std::stoi(k);
      if (channel < 0 || channel >= MAX_MESHMAPS) Fail(cp, "a map channel is a number from 0 to " + std::to_string(MAX_MESHMAPS - 1));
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
  const std::string fp = Child(path, "faces");
  for (size_t i = 0; i < nf; ++i)
    for (DWORD c : mesh.faces[i].v)
      if (c >= nv) Fail(Item(fp, i), "vertex index " + std::to_string(c) + " out of range (" + Count(nv, "vertex", "vertices") + ")");
  auto perFace = [&](const char* key, const std::optional<std::vector<DWORD>>& values, auto set) {
    if (!values) return;
    if (values->size() != nf)
      Fail(Child(path, key), "has " + Count(values->size(), "entry", "entries") + ", the mesh has " + Count(nf, "face", "faces"));
    for (size_t i = 0; i < nf; ++i) set(mesh.faces[i], (*values)[i]);
  };
  perFace("smoothingGroups", state.smoothingGroups, [](Face& f, DWORD g) { f.smGroup = g; });
  perFace("materialIds", state.materialIds, [](Face& f, DWORD id) { f.setMatID(MtlID(id)); });
  for (const auto& [channel, cp] : state.channels) {
    const size_t n = mesh.Map(channel).tf.size();
    if (n != nf) Fail(Child(cp, "faces"), "has " + Count(n, "entry", "entries") + ", the mesh has " + Count(nf, "face", "faces"));
  }
  if (const auto& normals = state.specifiedNormals) {
    if (normals->size() != nv)
      Fail(Child(path, "specifiedNormals"),
           "has " + Count(normals->size(), "entry", "entries") + ", the mesh has " + Count(nv, "vertex", "vertices"));
    for (size_t i = 0; i < nv; ++i)
      if ((*normals)[i]) mesh.setSpecifiedNormal(int(i), *(*normals)[i]);
  }
}

}  // namespace host
