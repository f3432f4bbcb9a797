// The mesh's text form. A big mesh has millions of lines, so they are formatted here into one
// buffer, exactly as printf would format them, and handed to the stream in large pieces.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "records/mesh.h"

namespace {

constexpr size_t kChunk = 1 << 16;

class Lines {
 public:
  explicit Lines(ZR_Stream* s) : s(s) { out.reserve(kChunk + 1024); }

  // A new line at the stream's level (plus extra tabs), starting with the key.
  Lines& Begin(const char* key, int extraTabs = 0) {
    out.append(size_t(s->indentLevel + extraTabs), '\t');
    out += key;
    return *this;
  }
  Lines& Raw(const char* text) {
    out += text;
    return *this;
  }
  Lines& Tab() {
    out += '\t';
    return *this;
  }
  // "%d"
  Lines& Int(int v) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
    return *this;
  }
  // "%4d"
  Lines& Int4(int v) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    if (end - digits < 4) out.append(size_t(4 - (end - digits)), ' ');
    out.append(digits, end);
    return *this;
  }
  // "%f" of a float (promoted to double as printf receives it).
  Lines& Fixed(float f) {
    const double v = f;
    if (!std::isfinite(v) || std::fabs(v) >= 1e9) {
      char text[400];
      const int n = std::snprintf(text, sizeof text, "%f", v);
      out.append(text, size_t(n));
      return *this;
    }
    // A float's 24-bit mantissa times 10^6 (15625 * 2^6) fits in 53 bits: the product is exact,
    // and rounding it to an integer (ties to even) is what printf's exact rounding gives.
    const double scaled = std::nearbyint(std::fabs(v) * 1e6);
    const uint64_t units = uint64_t(scaled);
    if (std::signbit(v)) out += '-';
    Int64(units / 1000000);
    char frac[7];
    uint64_t rest = units % 1000000;
    for (int i = 5; i >= 0; --i, rest /= 10) frac[i] = char('0' + rest % 10);
    frac[6] = '\0';
    out += '.';
    out.append(frac, 6);
    return *this;
  }
  // Ends the line; false when handing a full buffer to the stream failed.
  bool End() {
    out += '\n';
    return out.size() < kChunk || Flush();
  }
  bool Flush() {
    if (out.empty()) return true;
    // The stream's own formatted output keeps its line-end and failure handling.
    const bool ok = s->Printf("%s", out.c_str());
    out.clear();
    return ok;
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
  bool Points(const char* listKey, const char* key, const float* p, int count) {
    if (!Open(listKey)) return false;
    for (int i = 0; i < count; ++i, p += 3)
      if (!Begin(key).Tab().Int(i).Tab().Fixed(p[0]).Tab().Fixed(p[1]).Tab().Fixed(p[2]).End()) return false;
    return Close();
  }
  // The same for corner triples.
  bool Corners(const char* listKey, const char* key, const int32_t* c, int count) {
    if (!Open(listKey)) return false;
    for (int i = 0; i < count; ++i, c += 3)
      if (!Begin(key).Tab().Int(i).Tab().Int(c[0]).Tab().Int(c[1]).Tab().Int(c[2]).End()) return false;
    return Close();
  }

 private:
  void Int64(uint64_t v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
  }

  ZR_Stream* s;
  std::string out;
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
  if (hasTexFaces &&
      (!w.Value("*MESH_NUMTVERTEX", texVertexCount) ||
       !w.Points("*MESH_TVERTLIST", "*MESH_TVERT", texVertices.data(), texVertexCount) ||
       !w.Value("*MESH_NUMTVFACES", faceCount) ||
       !w.Corners("*MESH_TFACELIST", "*MESH_TFACE", texFaces.data(), faceCount)))
    return 0;
  for (const ZR_MapChannel& c : channels) {
    if (!w.Value("*MESH_MAPPINGCHANNEL", c.channel) || !w.Open(nullptr) ||
        !w.Value("*MESH_NUMTVERTEX", c.vertexCount) ||
        !w.Points("*MESH_TVERTLIST", "*MESH_TVERT", channelVertices.data() + size_t(c.firstVertex) * 3,
                  c.vertexCount) ||
        !w.Value("*MESH_NUMTVFACES", c.faceCount) ||
        !w.Corners("*MESH_TFACELIST", "*MESH_TFACE", channelFaces.data() + size_t(c.firstFace) * 3, c.faceCount) ||
        !w.Close())
      return 0;
  }
  if (hasColorFaces &&
      (!w.Value("*MESH_NUMCVERTEX", colorVertexCount) ||
       !w.Points("*MESH_CVERTLIST", "*MESH_VERTCOL", colorVertices.data(), colorVertexCount) ||
       !w.Value("*MESH_NUMCVFACES", faceCount) ||
       !w.Corners("*MESH_CFACELIST", "*MESH_CFACE", colorFaces.data(), faceCount)))
    return 0;
  if (hasNormals) {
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
