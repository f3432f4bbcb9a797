// Triangle meshes as the host keeps them.
#pragma once

#include <vector>

#include "sdk/geom.h"
#include "sdk/maxconst.h"

using UVVert = Point3;
using VertColor = Point3;

class Face {
 public:
  DWORD v[3] = {0, 0, 0};
  DWORD smGroup = 0;  // smoothing groups, one bit each
  DWORD flags = 0;    // material ID in the upper 16 bits
  MtlID getMatID() const { return MtlID(flags >> 16); }
  void setMatID(MtlID id) { flags = (flags & 0xFFFF) | (DWORD(id) << 16); }
  DWORD getSmGroup() const { return smGroup; }
  void setSmGroup(DWORD g) { smGroup = g; }
  void setVerts(DWORD a, DWORD b, DWORD c) {
    v[0] = a;
    v[1] = b;
    v[2] = c;
  }
  DWORD getVert(int i) const { return v[i]; }
};

// Corners of a face in a texture, colour or mapping channel.
class TVFace {
 public:
  DWORD t[3] = {0, 0, 0};
  TVFace() = default;
  TVFace(DWORD a, DWORD b, DWORD c) : t{a, b, c} {}
  DWORD getTVert(int i) const { return t[i]; }
};

// One normal of a render vertex with the smoothing groups that share it.
class RNormal {
 public:
  Point3 normal;
  DWORD smGroup = 0;
  const Point3& getNormal() const { return normal; }
  DWORD getSmGroup() const { return smGroup; }
};

// Normals of one vertex as buildNormals leaves them: rFlags & NORCT_MASK normals; one is in
// rn, several are in ern (with rn unused); SPECIFIED_NORMAL marks a user-given normal in rn.
class RVertex {
 public:
  DWORD rFlags = 0;
  RNormal rn;
  std::vector<RNormal> ern;
};

// A mapping channel: its vertices and one face of corners per mesh face.
class MeshMap {
 public:
  bool supported = false;
  std::vector<UVVert> tv;
  std::vector<TVFace> tf;
};

constexpr int MAX_MESHMAPS = 100;  // channel 0 is vertex colour, 1 the default texture channel

class SDKAPI Mesh {
 public:
  std::vector<Point3> verts;
  std::vector<Face> faces;

  int getNumVerts() const { return int(verts.size()); }
  int getNumFaces() const { return int(faces.size()); }
  Point3& getVert(int i) { return verts[i]; }
  void setNumVerts(int n) { verts.resize(n); }
  void setNumFaces(int n) { faces.resize(n); }

  // Mapping channels 0..MAX_MESHMAPS-1.
  BOOL mapSupport(int mp) const { return mp >= 0 && mp < MAX_MESHMAPS && maps[mp].supported; }
  void setMapSupport(int mp, BOOL support = TRUE);
  int getNumMapVerts(int mp) const { return mapSupport(mp) ? int(maps[mp].tv.size()) : 0; }
  UVVert* mapVerts(int mp) { return mapSupport(mp) ? maps[mp].tv.data() : nullptr; }
  TVFace* mapFaces(int mp) { return mapSupport(mp) ? maps[mp].tf.data() : nullptr; }
  MeshMap& Map(int mp) { return maps[mp]; }

  // Channel 1: texture vertices and faces.
  int getNumTVerts() const { return getNumMapVerts(1); }
  UVVert* tVerts() { return mapVerts(1); }
  TVFace* tvFace() { return mapFaces(1); }
  // Channel 0: vertex colours and colour faces.
  int getNumVertCol() const { return getNumMapVerts(0); }
  VertColor* vertCol() { return mapVerts(0); }
  TVFace* vcFace() { return mapFaces(0); }

  // Per-vertex normals given by the user; buildNormals puts them into the render vertices.
  void setSpecifiedNormal(int v, const Point3& n);

  // Face normals and render-vertex normals from the faces' smoothing groups.
  void buildNormals();
  // Drops what is derived from the geometry, the normals among it (buildNormals makes them
  // again); the memory is given back.
  void InvalidateGeomCache();
  Point3& getFaceNormal(int f) { return faceNormals[f]; }
  RVertex& getRVert(int v) { return rVerts[v]; }
  int numRVerts() const { return int(rVerts.size()); }

 private:
  MeshMap maps[MAX_MESHMAPS];
  std::vector<Point3> faceNormals;
  std::vector<RVertex> rVerts;
  struct Specified {
    bool set = false;
    Point3 n;
  };
  std::vector<Specified> specified;
};
