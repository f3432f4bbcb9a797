#include "records/mesh.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "format/io.h"
#include "format/messages.h"
#include "format/pieces.h"
#include "format/settings.h"
#include "records/common.h"
#include "records/material.h"
#include "records/nodetm.h"
#include "sdk/mtl.h"

namespace {

constexpr int32_t kMeshVersion = 4;
constexpr int kFirstChannel = 2;
constexpr int kLastChannel = 98;
constexpr const char* kWriteError = "Error Writing ZR_Mesh Data";
// The fewest faces whose normals a thread of its own turns.
constexpr size_t kFacesPerRange = 1 << 14;

using Corners = int[3];
constexpr Corners kForward = {0, 1, 2};
// Swapping the outer corners reverses the winding and leaves the middle corner in place. Build
// passes one order to the face, texture, channel and colour copies; otherwise a corner would get
// another corner's coordinates.
constexpr Corners kMirrored = {2, 1, 0};

// Room for n more values at the end of out, sized once: where they go.
template <class T>
T* Extend(std::vector<T>& out, size_t n) {
  // The pointer returned holds until out next grows, so callers fill the new room before they
  // extend the same vector again.
  const size_t at = out.size();
  out.resize(at + n);
  return out.data() + at;
}

// Appends the corners of count faces in corner order.
void AppendCorners(std::vector<int32_t>& out, const TVFace* faces, int count, const Corners& corner) {
  // For a face with corners 4, 7, 9 this appends 4, 7, 9 in forward order and 9, 7, 4 in mirrored
  // order.
  int32_t* p = Extend(out, size_t(count) * 3);
  for (int f = 0; f < count; ++f)
    for (int c : corner) *p++ = int32_t(faces[f].t[c]);
}

// Returns the place after the point, so that calls can be chained through one running pointer.
float* PutPoint(float* p, const Point3& v) {
  p[0] = v.x, p[1] = v.y, p[2] = v.z;
  return p + 3;
}

void AppendPoints(std::vector<float>& out, const Point3* points, int count) {
  float* p = Extend(out, size_t(count) * 3);
  for (int i = 0; i < count; ++i) p = PutPoint(p, points[i]);
}

// The node's own scale factors, which go into the vertices when scaling is removed; else 1.
Point3 RemovedScale(const Matrix3& localTM) {
  if (!exportSettings.removeScaling) return Point3(1.0f, 1.0f, 1.0f);
  AffineParts parts;
  decomp_affine(localTM, &parts);
  return parts.k;
}

// Positions in export units: object offset (node frame) or world space, then the node's own scale
// factors k when scaling is removed, then the unit scale.
void CopyVertices(ZR_Mesh& out, Mesh& mesh, const Matrix3& toExport, const Point3& k) {
  out.vertices.resize(size_t(out.vertexCount) * 3);
  float* v = out.vertices.data();
  for (const Point3& p : mesh.verts) {
    Point3 q = p * toExport;
    if (exportSettings.removeScaling) q = Point3(q.x * k.x, q.y * k.y, q.z * k.z);
    *v++ = ScaleLength(q.x);
    *v++ = ScaleLength(q.y);
    *v++ = ScaleLength(q.z);
  }
}

// A mapping channel the host hands over whole: supported, with vertices, and with a corner triple
// for each of the mesh's faces (fewer would be read past their end).
bool Exported(Mesh& mesh, int ch) {
  return mesh.mapSupport(ch) && mesh.getNumMapVerts(ch) > 0 && mesh.Map(ch).tf.size() >= mesh.faces.size();
}

// Channels 2 to 98 that are supported and have vertices, in the shared arrays (sized once).
void CopyChannels(ZR_Mesh& out, Mesh& mesh, const Corners& corner) {
  // The first pass just adds up sizes, so that the shared arrays are allocated once; the second
  // pass must use the same test to match them. The sums are 64-bit.
  int64_t vertexTotal = 0, channelTotal = 0;
  for (int ch = kFirstChannel; ch <= kLastChannel; ++ch) {
    if (!Exported(mesh, ch)) continue;
    vertexTotal += mesh.getNumMapVerts(ch);
    ++channelTotal;
  }
  out.channels.reserve(size_t(channelTotal));
  out.channelVertices.reserve(size_t(vertexTotal) * 3);
  out.channelFaces.reserve(size_t(channelTotal) * size_t(out.faceCount) * 3);
  for (int ch = kFirstChannel; ch <= kLastChannel; ++ch) {
    if (!Exported(mesh, ch)) continue;
    const int count = mesh.getNumMapVerts(ch);
    ZR_MapChannel d;
    d.channel = ch;
    d.vertexCount = count;
    // The first positions count whole vertices and faces, not array elements. With 100 faces, a
    // channel of 50 vertices followed by one of 30 gives firstVertex 0 and 50, firstFace 0 and
    // 100, and totals of 80 and 200.
    d.firstVertex = out.channelVertexTotal;
    d.faceCount = out.faceCount;
    d.firstFace = out.channelFaceTotal;
    AppendPoints(out.channelVertices, mesh.mapVerts(ch), count);
    AppendCorners(out.channelFaces, mesh.mapFaces(ch), out.faceCount, corner);
    out.channelVertexTotal += count;
    out.channelFaceTotal += out.faceCount;
    out.channels.push_back(d);
  }
}

// The face normal and the normals of its corners, in the record's corner order, in the vertices'
// frame. Node space: turned by the object offset's rotation and scale, as they are. World space:
// turned as the positions are (the world transform, then the scale factors k), that is by the
// inverse transpose of that map, and made unit length again, so that each face's normal stands
// on its face.
void CopyNormals(ZR_Mesh& out, Mesh& mesh, const Matrix3& offsetTM, const Matrix3& objTM, const Point3& k,
                 const Corners& corner) {
  Matrix3 n = offsetTM;
  n.NoTrans();
  Matrix3 inverse = Inverse(objTM);
  inverse.NoTrans();
  const bool world = exportSettings.worldSpace != 0;
  auto turned = [&](const Point3& v) {
    if (!world) return VectorTransform(n, v);
    // v times the transpose of the inverse, then divided by k.
    const Point3 w(DotProd(v, inverse[0]) / k.x, DotProd(v, inverse[1]) / k.y, DotProd(v, inverse[2]) / k.z);
    const float length = w.Length();
    return length > 0.0f && std::isfinite(length) ? w / length : v;
  };
  out.normals.clear();
  const size_t faceCount = size_t(std::max(mesh.getNumFaces(), 0));
  float* normals = Extend(out.normals, faceCount * 12);
  // A face's normals are read from the host's mesh and written to the face's own twelve values
  // alone: a large mesh is turned in ranges of faces on several threads.
  ForEachRange(faceCount, kFacesPerRange, [&](size_t begin, size_t end) {
    float* p = normals + 12 * begin;
    for (size_t f = begin; f < end; ++f) {
      p = PutPoint(p, turned(mesh.getFaceNormal(int(f))));
      for (int c : corner) p = PutPoint(p, turned(ZR_VertexNormal(mesh, int(mesh.faces[f].v[c]), int(f))));
    }
  });
}

void Build(ZR_Mesh& out, INode* node, Mesh& mesh, Mtl* material, TimeValue t) {
  const Matrix3 objTM = node->GetObjectTM(t);
  Matrix3 localTM = node->GetNodeTM(t);
  if (INode* parent = node->GetParentNode()) localTM = localTM * Inverse(parent->GetNodeTM(t));
  Matrix3 offsetTM(1);
  offsetTM.PreTranslate(node->GetObjOffsetPos());
  PreRotateMatrix(offsetTM, node->GetObjOffsetRot());
  ApplyScaling(offsetTM, node->GetObjOffsetScale());
  // A mirroring transform turns the faces inside out: their corners are taken backwards.
  const bool mirrored = DotProd(objTM[2], CrossProd(objTM[0], objTM[1])) < 0.0f;
  const Corners& corner = mirrored ? kMirrored : kForward;

  // The normals first: the host's are given back before the rest of the record is made, so
  // that the two sets of normals and the whole record are never in memory at once.
  const Point3 k = RemovedScale(localTM);
  mesh.buildNormals();
  CopyNormals(out, mesh, offsetTM, objTM, k, corner);
  mesh.InvalidateGeomCache();
  out.vertexCount = mesh.getNumVerts();
  out.faceCount = mesh.getNumFaces();
  CopyVertices(out, mesh, exportSettings.worldSpace ? objTM : offsetTM, k);

  int32_t* face = Extend(out.faces, size_t(out.faceCount) * 4);
  for (const Face& f : mesh.faces) {
    for (int c : corner) *face++ = int32_t(f.v[c]);
    *face++ = f.getMatID();
  }

  const bool faceMapped = material && (material->Requirements(-1) & MTLREQ_FACEMAP);
  if (!faceMapped) {
    if (Exported(mesh, 1)) {  // the texture channel
      out.texVertexCount = mesh.getNumTVerts();
      AppendPoints(out.texVertices, mesh.tVerts(), out.texVertexCount);
      AppendCorners(out.texFaces, mesh.tvFace(), out.faceCount, corner);
    }
    CopyChannels(out, mesh, corner);
  }

  // Colour channel 0, when the node shows its vertex colours.
  if (node->GetCVertMode() && Exported(mesh, 0)) {
    out.colorVertexCount = mesh.getNumVertCol();
    AppendPoints(out.colorVertices, mesh.vertCol(), out.colorVertexCount);
    AppendCorners(out.colorFaces, mesh.vcFace(), out.faceCount, corner);
  }
}

template <class T>
int PutArray(ZR_Stream* s, const std::vector<T>& v) {
  // An empty array is a success with nothing to write.
  return v.empty() || s->WriteRaw(v.data(), sizeof(T), v.size());
}

// The 64-bit product keeps a large count from wrapping round to a matching size.
bool Sized(size_t have, int64_t count, int per) { return count >= 0 && int64_t(have) == count * per; }

bool Inside(int64_t first, int64_t count, int64_t total) { return first >= 0 && count >= 0 && first + count <= total; }

int WriteBinary(ZR_Mesh& m, ZR_Stream* s) {
  if (!WriteInt(s, m.timeValue) || !WriteInt(s, m.vertexCount) || !WriteInt(s, m.faceCount) ||
      !WriteInt(s, m.texVertexCount) || !WriteInt(s, m.colorVertexCount) || !WriteInt(s, m.materialRef) ||
      !PutArray(s, m.vertices) || !PutArray(s, m.faces))
    return 0;
  if (m.texVertexCount != 0 && (!PutArray(s, m.texVertices) || !PutArray(s, m.texFaces))) return 0;
  // The channel count is written even when it is 0, but the descriptors, totals and arrays follow
  // just for a nonzero count. Read makes the same distinction.
  if (!WriteInt(s, int32_t(m.channels.size()))) return 0;
  if (!m.channels.empty() &&
      (!PutArray(s, m.channels) || !WriteInt(s, m.channelVertexTotal) || !WriteInt(s, m.channelFaceTotal) ||
       !PutArray(s, m.channelVertices) || !PutArray(s, m.channelFaces)))
    return 0;
  if (m.colorVertexCount != 0 && (!PutArray(s, m.colorVertices) || !PutArray(s, m.colorFaces))) return 0;
  if (!PutArray(s, m.normals)) return 0;
  return WriteInt(s, m.backfaceCull);
}

}  // namespace

// Normal of vertex v as seen from face f. An explicitly specified normal wins; otherwise the
// smoothing groups decide, with the face normal as the fallback. v may be out of range, but f must
// be a valid face, as it is used unchecked.
Point3 ZR_VertexNormal(Mesh& mesh, int v, int f) {
  const Point3& faceNormal = mesh.getFaceNormal(f);
  if (v < 0 || v >= mesh.numRVerts()) return faceNormal;
  const RVertex& rv = mesh.getRVert(v);
  if (rv.rFlags & SPECIFIED_NORMAL) return rv.rn.getNormal();
  const DWORD group = mesh.faces[size_t(f)].getSmGroup();
  const int n = int(rv.rFlags & NORCT_MASK);
  // No stored normals, or a face in no smoothing group, means flat shading.
  if (n == 0 || group == 0) return faceNormal;
  // A single normal is kept in rn itself; with several, they are in ern, each with its groups.
  // Groups are bit masks: a face with mask 6 matches an entry with mask 2, but not one with mask
  // 1.
  if (n == 1) return rv.rn.getNormal();
  // The last normal that shares a group with the face; none shares one: the face normal.
  for (int i = std::min(n, int(rv.ern.size())) - 1; i >= 0; --i)
    if (rv.ern[size_t(i)].getSmGroup() & group) return rv.ern[size_t(i)].getNormal();
  return faceNormal;
}

ZR_Mesh::ZR_Mesh() {
  type = ZRID_MESH;
  version = kMeshVersion;
}

ZR_Mesh::ZR_Mesh(INode* node, ZR_MaterialList* materials, TimeValue t) : ZR_Mesh() {
  if (!node) return;
  backfaceCull = node->GetBackCull() ? 1 : 0;
  Object* object = node->EvalWorldState(t, TRUE).obj;
  Mtl* material = node->GetMtl();
  // Only geometric objects that convert to a triangle mesh have one; a dummy helper does not.
  const Class_ID triangles(TRIOBJ_CLASS_ID, 0);
  if (!object || object->SuperClassID() != GEOMOBJECT_CLASS_ID || !object->CanConvertToType(triangles)) return;
  Object* converted = object->ConvertToType(t, triangles);
  if (!converted) return;
  // A converted copy is ours to delete, also when building the mesh runs out of memory.
  struct Release {
    Object* converted;
    Object* object;
    ~Release() {
      if (converted != object) converted->DeleteThis();
    }
  } release{converted, object};
  if (converted->ClassID() == triangles) {
    Build(*this, node, static_cast<TriObject*>(converted)->GetMesh(), material, t);
    if (material && materials) materialRef = materials->IndexOf(material);
  }
}

bool ZR_Mesh::Consistent() const {
  if (!Sized(vertices.size(), vertexCount, 3) || !Sized(faces.size(), faceCount, 4)) return false;
  if (texVertexCount != 0 && (!Sized(texVertices.size(), texVertexCount, 3) || !Sized(texFaces.size(), faceCount, 3)))
    return false;
  if (colorVertexCount != 0 &&
      (!Sized(colorVertices.size(), colorVertexCount, 3) || !Sized(colorFaces.size(), faceCount, 3)))
    return false;
  if (!Sized(normals.size(), faceCount, 12)) return false;
  if (channels.empty()) return true;
  if (!Sized(channelVertices.size(), channelVertexTotal, 3) || !Sized(channelFaces.size(), channelFaceTotal, 3))
    return false;
  return std::all_of(channels.begin(), channels.end(), [&](const ZR_MapChannel& c) {
    return Inside(c.firstVertex, c.vertexCount, channelVertexTotal) &&
           Inside(c.firstFace, c.faceCount, channelFaceTotal);
  });
}

int64_t ZR_Mesh::PayloadBytes() const {
  // 32 is eight four-byte fields: the six before the vertices, the channel count and the backface
  // flag. A plain mesh with 8 vertices and 12 faces takes 32 + 96 + 192 and, with 48 bytes of
  // normals a face, 896 bytes in all.
  int64_t n = 32 + 12 * int64_t(vertexCount) + 16 * int64_t(faceCount);
  if (texVertexCount != 0) n += 12 * int64_t(texVertexCount) + 12 * int64_t(faceCount);
  if (!channels.empty())
    n += 28 * int64_t(channels.size()) + 8 + 12 * int64_t(channelVertexTotal) + 12 * int64_t(channelFaceTotal);
  if (colorVertexCount != 0) n += 12 * int64_t(colorVertexCount) + 12 * int64_t(faceCount);
  return n + 48 * int64_t(faceCount);  // the normals
}

int ZR_Mesh::Size() {
  // Capped so that the conversion cannot overflow. Write refuses a larger binary payload, so the
  // capped value does not reach a binary header.
  size = int32_t(std::min<int64_t>(PayloadBytes(), INT32_MAX));
  return size;
}

int ZR_Mesh::Write(ZR_Stream* stream) {
  // Arrays that disagree with their counts would be read past their end; a binary payload of
  // 2 GiB or more cannot be given in its header.
  if (stream && (!Consistent() || (stream->mode == Binary && PayloadBytes() > INT32_MAX))) {
    ShowError(kWriteError);
    return 0;
  }
  if (!ZR_WriteHeader(*this, stream, kWriteError)) return 0;
  if (stream->mode == Binary ? WriteBinary(*this, stream) : WriteText(stream)) return 1;
  ShowError(kWriteError);
  return 0;
}

int ZR_Mesh::Read(ZR_Stream* stream) {
  if (!stream || stream->mode != Binary) return 0;
  constexpr const char* kRecord = "ZR_Mesh";
  ReadScope scope(stream, "*MESH");  // failures inside name the mesh within its geometry object
  const int64_t start = stream->Offset();
  ZR_FieldReader in(stream);
  int32_t readType = 0;
  if (!in.Value(readType)) return in.Fail(kRecord);
  if (readType != ZRID_MESH) return in.Fail(kRecord, "not a mesh record");
  if (!in.Version(version, kMeshVersion)) return in.Fail(kRecord, "unknown record version");
  if (version > 1 && !in.Value(size)) return in.Fail(kRecord);
  // A count is refused where it stands; the arrays it sizes are checked against the file's end.
  std::string problem;
  auto count = [&](int32_t& n, const char* what) {
    if (!in.Value(n, what)) return false;
    if (n >= 0) return true;
    problem = std::string(what) + ": negative count " + std::to_string(n);
    return false;
  };
  auto fail = [&] { return in.Fail(kRecord, problem.empty() ? nullptr : problem.c_str()); };
  if (!in.Value(timeValue, "time value") || !count(vertexCount, "vertex count") || !count(faceCount, "face count") ||
      !count(texVertexCount, "texture vertex count") || !count(colorVertexCount, "colour vertex count") ||
      !in.Value(materialRef, "material reference"))
    return fail();
  if (!in.Array(vertices, 3 * int64_t(vertexCount), "vertex list") ||
      !in.Array(faces, 4 * int64_t(faceCount), "face list"))
    return in.Fail(kRecord);
  if (texVertexCount != 0 && (!in.Array(texVertices, 3 * int64_t(texVertexCount), "texture vertex list") ||
                              !in.Array(texFaces, 3 * int64_t(faceCount), "texture face list")))
    return in.Fail(kRecord);
  channels.clear();
  channelVertexTotal = channelFaceTotal = 0;
  channelVertices.clear();
  channelFaces.clear();
  if (version > 2) {
    int32_t channelCount = 0;
    if (!count(channelCount, "channel count")) return fail();
    if (channelCount > 0) {
      if (!in.Array(channels, channelCount, "channel descriptors")) return in.Fail(kRecord);
      const int64_t descriptorsAt = in.offset;
      if (!count(channelVertexTotal, "channel vertex count") || !count(channelFaceTotal, "channel face count") ||
          !in.Array(channelVertices, 3 * int64_t(channelVertexTotal), "channel vertex list") ||
          !in.Array(channelFaces, 3 * int64_t(channelFaceTotal), "channel face list"))
        return fail();
      for (size_t i = 0; i < channels.size(); ++i) {
        ZR_MapChannel& c = channels[i];
        c.link = 0;
        if (Inside(c.firstVertex, c.vertexCount, channelVertexTotal) &&
            Inside(c.firstFace, c.faceCount, channelFaceTotal))
          continue;
        in.offset = descriptorsAt + int64_t(sizeof(ZR_MapChannel) * i);
        return in.Fail(kRecord, "mapping channel outside its arrays");
      }
    }
  }
  if (colorVertexCount != 0 && (!in.Array(colorVertices, 3 * int64_t(colorVertexCount), "colour vertex list") ||
                                !in.Array(colorFaces, 3 * int64_t(faceCount), "colour face list")))
    return in.Fail(kRecord);
  if (!in.Array(normals, 12 * int64_t(faceCount), "normals")) return in.Fail(kRecord);
  if (version > 3 && !in.Value(backfaceCull, "backface cull")) return in.Fail(kRecord);
  if (!CheckPayloadSize(stream, start + (version > 1 ? 12 : 8), size, kRecord))
    return in.Fail(kRecord, "wrong size word");
  return 1;
}
