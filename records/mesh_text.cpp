// The mesh's text form. A big mesh has millions of lines, so they are formatted here into
// buffers, exactly as printf would format them and with the file's line ends, and handed to the
// stream in large pieces; the long lists are formatted in pieces on several threads
// (format/pieces.h) and written in order, the same bytes as on one thread.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "format/numbers.h"
#include "format/pieces.h"
#include "records/mesh.h"

namespace {

constexpr size_t kChunk = 1 << 16;
// Room for the longest line: 256 tabs, a key and five numbers of at most 48 characters.
constexpr size_t kLineRoom = 1024;
// The most lines one item of a list has (a face's normals: its own and its three corners').
constexpr size_t kMostItemLines = 4;
// A list of this many lines or more is formatted on several threads, in pieces of kFewestPieceLines
// to kMostPieceLines lines: about eight a thread, so that the threads share the work evenly, and
// large enough that handing pieces over costs little; but the pieces waiting to be written hold
// at most a sixteenth of the list's lines (or kLinesInFlight), so that they take little memory
// beside the record's.
constexpr size_t kParallelLines = 1 << 16;
constexpr size_t kFewestPieceLines = 1024;
constexpr size_t kMostPieceLines = 4096;
constexpr size_t kPiecesPerThread = 8;
constexpr size_t kLinesInFlight = 1 << 15;

// The keys of a set of mapping vertices and their faces.
struct MappingKeys {
  const char *vertexCount, *vertexList, *vertex, *faceCount, *faceList, *face;
};
constexpr MappingKeys kTextureKeys = {"*MESH_NUMTVERTEX", "*MESH_TVERTLIST", "*MESH_TVERT",
                                      "*MESH_NUMTVFACES", "*MESH_TFACELIST", "*MESH_TFACE"};
constexpr MappingKeys kColourKeys = {"*MESH_NUMCVERTEX", "*MESH_CVERTLIST", "*MESH_VERTCOL",
                                     "*MESH_NUMCVFACES", "*MESH_CFACELIST", "*MESH_CFACE"};

// Where lines are formatted: the write position, the lines' level and the file's line end. It
// lives in a local variable while a list is formatted, so that the write position stays in a
// register: a store of a character through a member pointer could change any member, which
// the compiler would then have to read again after every character.
class Cursor {
 public:
  Cursor(char* at, int level, bool text)
      : p(at), level(std::min(level, kMaxIndent)), lineEnd(text ? "\r\n" : "\n\0"), lineEndLength(text ? 2 : 1) {}

  // A new line at the level (plus extra tabs), starting with the key.
  Cursor& Begin(const char* key, int extraTabs = 0) {
    char* q = p;
    for (int i = level + extraTabs; i > 0; --i) *q++ = '\t';
    p = q;
    return Raw(key);
  }
  Cursor& Raw(const char* text) {
    char* q = p;
    while (*text) *q++ = *text++;
    p = q;
    return *this;
  }
  Cursor& Tab() {
    *p++ = '\t';
    return *this;
  }
  // "%d", "%4d" and "%f", as printf writes them (format/numbers.h).
  Cursor& Int(int v) {
    p = FormatInt(p, v);
    return *this;
  }
  Cursor& Int4(int v) {
    p = FormatInt4(p, v);
    return *this;
  }
  Cursor& Fixed(float f) {
    p = FormatFloat6(p, f);
    return *this;
  }
  void End() {
    std::memcpy(p, lineEnd, 2);
    p += lineEndLength;
  }

  char* p;  // where the next character goes

 private:
  int level;
  const char* lineEnd;  // the file's: CR LF in the text form
  size_t lineEndLength;
};

// Lines formatted into one buffer and handed to the stream when it is full.
class Lines {
 public:
  explicit Lines(ZR_Stream* s) : s(s), buffer(new char[kChunk + kMostItemLines * kLineRoom]), used(0) {}

  // Ends a line begun with Line(); false when handing a full buffer to the stream failed.
  bool Done(const Cursor& c) {
    used = size_t(c.p - buffer.get());
    return used < kChunk || Flush();
  }
  Cursor Line() { return Cursor(buffer.get() + used, s->indentLevel, s->mode == Text); }
  bool Flush() {
    const size_t n = used;
    used = 0;
    return n == 0 || s->WriteFileText(buffer.get(), n);
  }

  bool Key(const char* key) {
    Cursor c = Line();
    c.Begin(key).End();
    return Done(c);
  }
  bool Value(const char* key, int v) {
    Cursor c = Line();
    c.Begin(key).Tab().Int(v).End();
    return Done(c);
  }
  bool Open(const char* key) {
    if (key && !Key(key)) return false;
    if (!Key("{")) return false;
    s->IncIndent();
    return true;
  }
  bool Close() {
    s->DecIndent();
    return Key("}");
  }

  // The lines of items 0 to count - 1, each of at most lines lines, formatted by item(cursor,
  // i). A long list is formatted in pieces on several threads.
  template <class Item>
  bool List(int count, size_t lines, const Item& item) {
    const size_t items = size_t(std::max(count, 0));
    const size_t threads = size_t(WorkThreads());
    if (items * lines < kParallelLines || threads <= 1) {
      for (size_t i = 0; i < items; ++i) {
        Cursor c = Line();
        item(c, i);
        if (!Done(c)) return false;
      }
      return true;
    }
    // What is buffered goes first, to keep the order.
    if (!Flush()) return false;
    const int level = s->indentLevel;
    const bool text = s->mode == Text;
    const size_t listLines = items * lines;
    const size_t held = std::max(listLines / 16, kLinesInFlight) / PiecesInFlight(threads);
    const size_t pieceLines =
        std::clamp(std::min(listLines / (threads * kPiecesPerThread), held), kFewestPieceLines, kMostPieceLines);
    const size_t pieceItems = pieceLines / lines;
    const size_t pieces = (items + pieceItems - 1) / pieceItems;
    // The pieces of every list have room for the longest: the lists of a mesh, one after the
    // other, then take the memory the one before gave back, not more of it.
    return FormatInOrder(
        pieces, kMostPieceLines * kLineRoom,
        [&](size_t piece, char* out) {
          Cursor c(out, level, text);
          const size_t end = std::min(items, (piece + 1) * pieceItems);
          for (size_t i = piece * pieceItems; i < end; ++i) item(c, i);
          return c.p;
        },
        [this](const char* data, size_t size) { return size == 0 || s->WriteFileText(data, size); });
  }

  // The key, "{", one line per triple (index and three values, points or corners) one level
  // deeper, "}".
  template <class T>
  bool Triples(const char* listKey, const char* key, const T* v, int count) {
    return Open(listKey) &&
           List(count, 1,
                [=](Cursor& c, size_t i) {
                  const T* t = v + 3 * i;
                  c.Begin(key).Tab().Int(int(i)).Tab();
                  if constexpr (std::is_same_v<T, float>)
                    c.Fixed(t[0]).Tab().Fixed(t[1]).Tab().Fixed(t[2]).End();
                  else
                    c.Int(t[0]).Tab().Int(t[1]).Tab().Int(t[2]).End();
                }) &&
           Close();
  }
  // The vertex count and list, then the face count and list, of one mapping.
  bool Mapping(const MappingKeys& k, const float* v, int vertexCount, const int32_t* c, int faceCount) {
    return Value(k.vertexCount, vertexCount) && Triples(k.vertexList, k.vertex, v, vertexCount) &&
           Value(k.faceCount, faceCount) && Triples(k.faceList, k.face, c, faceCount);
  }

 private:
  ZR_Stream* s;
  std::unique_ptr<char[]> buffer;  // not cleared: only what is formatted is read
  size_t used;                     // bytes of the buffer formatted
};

}  // namespace

int ZR_Mesh::WriteText(ZR_Stream* s) {
  Lines w(s);
  if (!w.Open(nullptr) || !w.Value("*TIMEVALUE", timeValue) || !w.Value("*MESH_NUMVERTEX", vertexCount) ||
      !w.Value("*MESH_NUMFACES", faceCount) ||
      !w.Triples("*MESH_VERTEX_LIST", "*MESH_VERTEX", vertices.data(), vertexCount) || !w.Open("*MESH_FACE_LIST"))
    return 0;
  const int32_t* faceData = faces.data();
  if (!w.List(faceCount, 1, [faceData](Cursor& c, size_t i) {
        const int32_t* f = faceData + 4 * i;
        c.Begin("*MESH_FACE")
            .Tab()
            .Int4(int(i))
            .Raw("\tA: ")
            .Int4(f[0])
            .Raw("\tB: ")
            .Int4(f[1])
            .Raw("\tC: ")
            .Int4(f[2]);
        c.Tab().Raw("*MESH_MTLID").Raw(" ").Int(f[3]).End();
      }))
    return 0;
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
    const float* normalData = normals.data();
    if (!w.List(faceCount, 4, [normalData, faceData](Cursor& c, size_t i) {
          const float* n = normalData + 12 * i;
          c.Begin("*MESH_FACENORMAL").Tab().Int(int(i)).Tab().Fixed(n[0]).Tab().Fixed(n[1]).Tab().Fixed(n[2]).End();
          n += 3;
          // The corner lines stand one tab deeper than their face line.
          for (int k = 0; k < 3; ++k, n += 3) {
            c.Begin("*MESH_VERTEXNORMAL", 1).Tab().Int(faceData[4 * i + size_t(k)]);
            c.Tab().Fixed(n[0]).Tab().Fixed(n[1]).Tab().Fixed(n[2]).End();
          }
        }))
      return 0;
    if (!w.Close()) return 0;
  }
  return w.Value("*BACKFACE_CULL", backfaceCull) && w.Value("*MATERIAL_REF", materialRef) && w.Close() && w.Flush();
}
