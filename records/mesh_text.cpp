// The mesh's text form. A big mesh has millions of lines, so they are formatted here into one
// buffer, exactly as printf would format them and with the file's line ends, and handed to the
// stream in large pieces.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "format/numbers.h"
#include "records/mesh.h"

namespace {

constexpr size_t kChunk = 1 << 16;
// Room for the longest line: 256 tabs, a key and five numbers of at most 48 characters.
constexpr size_t kLineRoom = 1024;

// The keys of a set of mapping vertices and their faces.
struct MappingKeys {
  const char *vertexCount, *vertexList, *vertex, *faceCount, *faceList, *face;
};
constexpr MappingKeys kTextureKeys = {"*MESH_NUMTVERTEX", "*MESH_TVERTLIST", "*MESH_TVERT",
                                      "*MESH_NUMTVFACES", "*MESH_TFACELIST", "*MESH_TFACE"};
constexpr MappingKeys kColourKeys = {"*MESH_NUMCVERTEX", "*MESH_CVERTLIST", "*MESH_VERTCOL",
                                     "*MESH_NUMCVFACES", "*MESH_CFACELIST", "*MESH_CFACE"};

// Lines formatted into one buffer. The formatters store through a local copy of the write
// position: a store through the member itself could change the member, which the compiler
// would then have to read again after every character.
class Lines {
 public:
  explicit Lines(ZR_Stream* s)
      : s(s), buffer(kChunk + kLineRoom), p(buffer.data()), lineEnd(s->mode == Text ? "\r\n" : "\n\0"),
        lineEndLength(s->mode == Text ? 2 : 1) {}

  // A new line at the stream's level (plus extra tabs), starting with the key.
  Lines& Begin(const char* key, int extraTabs = 0) {
    // The stream keeps its level within kMaxIndent, which the line room allows for.
    char* q = p;
    for (int i = std::min(s->indentLevel, kMaxIndent) + extraTabs; i > 0; --i) *q++ = '\t';
    p = q;
    return Raw(key);
  }
  Lines& Raw(const char* text) {
    char* q = p;
    while (*text) *q++ = *text++;
    p = q;
    return *this;
  }
  Lines& Tab() {
    *p++ = '\t';
    return *this;
  }
  // "%d", "%4d" and "%f", as printf writes them (format/numbers.h).
  Lines& Int(int v) {
    p = FormatInt(p, v);
    return *this;
  }
  Lines& Int4(int v) {
    p = FormatInt4(p, v);
    return *this;
  }
  Lines& Fixed(float f) {
    p = FormatFloat6(p, f);
    return *this;
  }
  // Ends the line; false when handing a full buffer to the stream failed.
  bool End() {
    std::memcpy(p, lineEnd, 2);
    p += lineEndLength;
    return size_t(p - buffer.data()) < kChunk || Flush();
  }
  bool Flush() {
    const size_t n = size_t(p - buffer.data());
    p = buffer.data();
    return n == 0 || s->WriteFileText(buffer.data(), n);
  }

  bool Key(const char* key) { return Begin(key).End(); }
  bool Value(const char* key, int v) { return Begin(key).Tab().Int(v).End(); }
  bool Open(const char* key) {
    if (key && !Key(key)) return false;
    if (!Begin("{").End()) return false;
    s->IncIndent();
    return true;
  }
  bool Close() {
    s->DecIndent();
    return Begin("}").End();
  }
  // The key, "{", one line per point (index and three values) one level deeper, "}".
  bool Points(const char* listKey, const char* key, const float* v, int count) {
    if (!Open(listKey)) return false;
    for (int i = 0; i < count; ++i, v += 3)
      if (!Begin(key).Tab().Int(i).Tab().Fixed(v[0]).Tab().Fixed(v[1]).Tab().Fixed(v[2]).End()) return false;
    return Close();
  }
  // The same for corner triples.
  bool Corners(const char* listKey, const char* key, const int32_t* c, int count) {
    if (!Open(listKey)) return false;
    for (int i = 0; i < count; ++i, c += 3)
      if (!Begin(key).Tab().Int(i).Tab().Int(c[0]).Tab().Int(c[1]).Tab().Int(c[2]).End()) return false;
    return Close();
  }
  // The vertex count and list, then the face count and list, of one mapping.
  bool Mapping(const MappingKeys& k, const float* v, int vertexCount, const int32_t* c, int faceCount) {
    return Value(k.vertexCount, vertexCount) && Points(k.vertexList, k.vertex, v, vertexCount) &&
           Value(k.faceCount, faceCount) && Corners(k.faceList, k.face, c, faceCount);
  }

 private:
  ZR_Stream* s;
  std::vector<char> buffer;
  char* p;  // where the next character goes
  const char* lineEnd;  // the file's: CR LF in the text form
  size_t lineEndLength;
};

}  // namespace

int ZR_Mesh::WriteText(ZR_Stream* s) {
  Lines w(s);
  if (!w.Open(nullptr) || !w.Value("*TIMEVALUE", timeValue) || !w.Value("*MESH_NUMVERTEX", vertexCount) ||
      !w.Value("*MESH_NUMFACES", faceCount) ||
      !w.Points("*MESH_VERTEX_LIST", "*MESH_VERTEX", vertices.data(), vertexCount) || !w.Open("*MESH_FACE_LIST"))
    return 0;
  const int32_t* f = faces.data();
  for (int i = 0; i < faceCount; ++i, f += 4) {
    w.Begin("*MESH_FACE").Tab().Int4(i).Raw("\tA: ").Int4(f[0]).Raw("\tB: ").Int4(f[1]).Raw("\tC: ").Int4(f[2]);
    if (!w.Tab().Raw("*MESH_MTLID").Raw(" ").Int(f[3]).End()) return 0;
  }
  if (!w.Close()) return 0;
  if (texVertexCount != 0 && !w.Mapping(kTextureKeys, texVertices.data(), texVertexCount, texFaces.data(), faceCount))
    return 0;
  // Each extra channel is a block of its own holding its slices of the shared arrays.
  for (const ZR_MapChannel& c : channels) {
    if (!w.Value("*MESH_MAPPINGCHANNEL", c.channel) || !w.Open(nullptr) ||
        !w.Mapping(kTextureKeys, channelVertices.data() + size_t(c.firstVertex) * 3, c.vertexCount,
                   channelFaces.data() + size_t(c.firstFace) * 3, c.faceCount) ||
        !w.Close())
      return 0;
  }
  if (colorVertexCount != 0 &&
      !w.Mapping(kColourKeys, colorVertices.data(), colorVertexCount, colorFaces.data(), faceCount))
    return 0;
  // A mesh without faces has no normals block: its binary form cannot tell an empty array from
  // none, and the text must read back the same.
  if (faceCount > 0) {
    if (!w.Open("*MESH_NORMALS")) return 0;
    const float* n = normals.data();
    for (int i = 0; i < faceCount; ++i) {
      if (!w.Begin("*MESH_FACENORMAL").Tab().Int(i).Tab().Fixed(n[0]).Tab().Fixed(n[1]).Tab().Fixed(n[2]).End())
        return 0;
      n += 3;
      // The corner lines stand one tab deeper than their face line.
      for (int c = 0; c < 3; ++c, n += 3) {
        w.Begin("*MESH_VERTEXNORMAL", 1).Tab().Int(faces[size_t(i) * 4 + c]);
        if (!w.Tab().Fixed(n[0]).Tab().Fixed(n[1]).Tab().Fixed(n[2]).End()) return 0;
      }
    }
    if (!w.Close()) return 0;
  }
  return w.Value("*BACKFACE_CULL", backfaceCull) && w.Value("*MATERIAL_REF", materialRef) && w.Close() && w.Flush();
}
