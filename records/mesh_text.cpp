// The mesh's text form. A big mesh has millions of lines, so they are formatted here into one
// buffer, exactly as printf would format them, and handed to the stream in large pieces.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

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
  explicit Lines(ZR_Stream* s) : s(s), buffer(kChunk + kLineRoom), p(buffer.data()) {}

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
  // "%d"
  Lines& Int(int v) {
    p = std::to_chars(p, p + 12, v).ptr;
    return *this;
  }
  // "%4d"
  Lines& Int4(int v) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    char* q = p;
    for (auto n = end - digits; n < 4; ++n) *q++ = ' ';
    for (const char* d = digits; d < end; ++d) *q++ = *d;
    p = q;
    return *this;
  }
  // "%f" of a float (promoted to double as printf receives it), from the float's own bits in
  // integer arithmetic: no rounding of an intermediate value, whatever the floating-point unit.
  Lines& Fixed(float f) {
    if (!(std::fabs(f) < 1e9f)) {  // large, infinite or NaN: rare, left to the C library
      p += std::snprintf(p, 64, "%f", double(f));
      return *this;
    }
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    const uint32_t biased = (bits >> 23) & 0xFF;
    // |f| = mantissa * 2^exponent exactly; below 1e9 the exponent is at most 6.
    const uint64_t mantissa = biased ? (bits & 0x7FFFFF) | 0x800000 : bits & 0x7FFFFF;
    const int exponent = biased ? int(biased) - 150 : -149;
    // |f| * 10^6 rounded to an integer, exact ties to even, as printf rounds the exact value.
    const uint64_t scaled = mantissa * 1000000;  // below 2^44
    uint64_t units = 0;
    if (exponent >= 0) {
      units = scaled << exponent;
    } else if (exponent > -64) {
      const int shift = -exponent;
      units = scaled >> shift;
      const uint64_t rest = scaled & ((uint64_t(1) << shift) - 1), half = uint64_t(1) << (shift - 1);
      if (rest > half || (rest == half && (units & 1))) ++units;
    }
    char* q = p;
    if (bits >> 31) *q++ = '-';
    q = std::to_chars(q, q + 10, uint32_t(units / 1000000)).ptr;
    *q++ = '.';
    const uint32_t fraction = uint32_t(units % 1000000);
    for (uint32_t pair : {fraction / 10000, fraction / 100 % 100, fraction % 100}) {
      *q++ = char('0' + pair / 10);
      *q++ = char('0' + pair % 10);
    }
    p = q;
    return *this;
  }
  // Ends the line; false when handing a full buffer to the stream failed.
  bool End() {
    *p++ = '\n';
    return size_t(p - buffer.data()) < kChunk || Flush();
  }
  bool Flush() {
    if (p == buffer.data()) return true;
    *p = '\0';
    p = buffer.data();
    // The stream's own formatted output keeps its line-end and failure handling.
    return s->Printf("%s", buffer.data());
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
