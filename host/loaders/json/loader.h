// The scene file loader's walk (docs/scene-files.md): it reads the document once, front to
// back, straight into the scene model, and names the file and the JSON path of every value it
// refuses. Names may point forwards: references are resolved once the whole file is read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/loaders/json/json_reader.h"
#include "host/loaders/json/kinds.h"
#include "host/scene/materials.h"
#include "host/scene/node.h"
#include "host/scene/objects.h"
#include "host/scene/scene.h"

namespace host {

std::string Child(const std::string& path, std::string_view key);
std::string Item(const std::string& path, size_t i);
std::string Quoted(const std::string& s);
std::string Count(size_t n, const char* one, const char* many);
const char* TypeName(JsonKind kind);
// The error of a point of minCount (3, or 2 for a texture vertex) to 3 numbers given another count.
const char* PointShape(size_t minCount);
// A number as a JSON library writes it back: whole numbers as they are, others in the
// shortest form that reads back the same ("1000.0", "2.5", "1e+300").
std::string Dump(const JsonNumber& n);
std::string DumpDouble(double v);

// The longest text a name or a file name may be (the longest path the platforms take): a
// longer one is refused at load, before the export would copy it into every record.
constexpr size_t kLongestName = 32767;

class Loader;

// The members of an object whose keys come from a fixed list; an unknown key, or one given
// twice, is an error at its path.
class Members {
 public:
  template <size_t N>
  Members(const Loader& loader, JsonReader& in, const std::string& path, const char* const (&keys)[N],
          const char* expected = "an object")
      : Members(loader, in, path, keys, N, expected) {}
  Members(const Loader& loader, JsonReader& in, const std::string& path, const char* const* keys, size_t count,
          const char* expected);
  bool Next();
  bool Is(const char* key) const;
  bool Has(const char* key) const;
  const std::string& Key() const { return in.Key(); }
  std::string Path() const { return Child(path, in.Key()); }

 private:
  int IndexOf(std::string_view key) const;
  const Loader& loader;
  JsonReader& in;
  std::string path;
  const char* const* keys;
  size_t count;
  uint64_t seen = 0;
};

// A named value of the file: what it is called and where it was first given.
template <class T>
struct Named {
  T* item;
  std::string path;
};

// A list of names with empty slots (null), each with its path.
struct NameList {
  std::vector<std::pair<std::string, bool>> names;  // name, given (not null)
  std::string path;
};

// Blocks of memory for gathering the elements of arrays, kept for the next array once one
// is done with: a big file's arrays then take the same memory one after the other.
class BlockPool {
 public:
  static constexpr size_t kBytes = size_t(1) << 20;
  std::unique_ptr<unsigned char[]> Take() {
    if (spare.empty()) return std::make_unique_for_overwrite<unsigned char[]>(kBytes);
    auto b = std::move(spare.back());
    spare.pop_back();
    return b;
  }
  void Give(std::unique_ptr<unsigned char[]> b) { spare.push_back(std::move(b)); }

 private:
  std::vector<std::unique_ptr<unsigned char[]>> spare;
};

// What a mesh object's members leave to check once all of them are read: its keys may come
// in any order.
struct PerFaceList {
  bool given = false;
  bool applied = false;  // to the faces as it was read
  size_t count = 0;
  std::vector<DWORD> values;  // read before the faces, for them
};
struct MeshState {
  bool vertices = false, faces = false;
  PerFaceList smoothingGroups, materialIds;
  std::optional<std::vector<std::optional<Point3>>> specifiedNormals;
  std::vector<std::pair<int, std::string>> channels;  // read before the faces: channel, path
};

class Loader {
 public:
  Loader(std::string file, Scene& scene, int threads = 1) : file(std::move(file)), scene(scene), threads(threads) {}
  void Load(JsonReader& in);

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const;
  [[noreturn]] void WrongType(JsonKind kind, const std::string& path, const char* expected) const;
  // The next value is of that kind, or an error names the kind expected and the one given.
  void Expect(JsonReader& in, const std::string& path, JsonKind kind) const;

  // Values (loader.cpp). Each reads one value and checks its kind and range.
  double Num(JsonReader& in, const std::string& path, JsonNumber* number = nullptr) const;
  float Float(JsonReader& in, const std::string& path) const;
  // A float that must be greater than 0.
  float Positive(JsonReader& in, const std::string& path) const;
  // A whole number in [lo, hi].
  long long Int(JsonReader& in, const std::string& path, long long lo, long long hi) const;
  // The same, checked later (its range is not known yet): kind and wholeness now.
  JsonNumber Whole(JsonReader& in, const std::string& path) const;
  long long InRange(const JsonNumber& n, const std::string& path, long long lo, long long hi) const;
  bool Bool(JsonReader& in, const std::string& path) const;
  // A string; it may not hold a NUL character, at which the model file's texts end.
  // A text of at most `longest` bytes: names and file names are refused past kLongestName.
  std::string Str(JsonReader& in, const std::string& path, size_t longest = kLongestName) const;
  int Choice(JsonReader& in, const std::string& path, NameTable names, bool numbers) const;
  // Reads one element of an array, given its path and index.
  using Element = std::function<void(JsonReader&, const std::string&, size_t)>;
  // An array's elements as their texts (the first maxKept of them): how many it has, or
  // SIZE_MAX when the value is no array. Replay reads the texts as elements.
  size_t Elements(JsonReader& in, size_t maxKept, std::vector<std::string>& texts) const;
  void Replay(const std::vector<std::string>& texts, const std::string& path, const Element& element) const;
  // An array of minCount to maxCount elements, its size checked before its elements are read.
  void Tuple(JsonReader& in, const std::string& path, size_t minCount, size_t maxCount, const std::string& sizeError,
             const Element& element) const;
  Point3 Vec(JsonReader& in, const std::string& path, size_t minCount = 3) const;
  // The point of n numbers read by JsonReader::NumberTuple, checked as Vec checks it; sizeError
  // for fewer than minCount.
  Point3 TuplePoint(const double* d, int n, size_t minCount, const std::string& path, const char* sizeError) const;
  Color Col(JsonReader& in, const std::string& path) const;
  Class_ID ClassId(JsonReader& in, const std::string& path) const;
  // The elements of an array, each read by f.
  void Each(JsonReader& in, const std::string& path, const Element& f) const;
  // The members of an object whose keys are the file's own (user properties, numbered blocks
  // and channels), each read by f(key, path); a key given twice in one spelling is an error.
  void EachMember(JsonReader& in, const std::string& path,
                  const std::function<void(const std::string&, const std::string&)>& f) const;

  // References, resolved once everything is read.
  void NodeRef(JsonReader& in, const std::string& path, std::function<void(Node*)> set, bool nullable);
  void MapRef(const std::string& name, const std::string& path, Texmap** out);
  void MtlRef(const std::string& name, const std::string& path, Mtl** out);
  NameList Names(JsonReader& in, const std::string& path) const;
  template <class T>
  void Resolve(const NameList& list, std::vector<T*>& out,
               void (Loader::*ref)(const std::string&, const std::string&, T**));

 private:
  void LoadScene(JsonReader& in, const std::string& path);
  void LoadNode(JsonReader& in, const std::string& path, Node* parent, int depth);
  void LoadUserProps(JsonReader& in, const std::string& path, std::string& out) const;
  void LoadTransform(JsonReader& in, const std::string& path, Transform& t);
  void LoadPRS(JsonReader& in, const std::string& path, TransformKey& key, JsonNumber* frame);
  // Vec and Col: minCount to 3 numbers, sizeError for another count.
  Point3 Numbers(JsonReader& in, const std::string& path, size_t minCount, const char* sizeError) const;
  Matrix3 LoadMatrix(JsonReader& in, const std::string& path) const;
  Quat LoadRotation(JsonReader& in, const std::string& path) const;
  // load_materials.cpp
  void LoadMap(JsonReader& in, const std::string& path);
  void LoadUVGen(JsonReader& in, const std::string& path, HostUVGen& g) const;
  void LoadMaterial(JsonReader& in, const std::string& path);
  // The slots' maps are given by name: refs gets slot, name and path of each.
  void LoadMapSlots(JsonReader& in, const std::string& path, MtlValues& v,
                    std::vector<std::pair<int, std::pair<std::string, std::string>>>& refs);
  void CheckNesting() const;
  // load_objects.cpp
  Object* LoadObject(JsonReader& in, const std::string& path);
  void LoadBlocks(JsonReader& in, const std::string& path, ObjectExtras& extras);
  void LoadParam(JsonReader& in, const std::string& path, Param& param);
  void LoadUtility(JsonReader& in, const std::string& path);
  // Generated geometry stays within what a model file holds.
  void CountGeometry(const std::string& path, int64_t bytes, bool generated);
  // load_mesh.cpp
  void LoadMesh(JsonReader& in, const std::string& path, const std::string& key, Mesh& mesh, MeshState& state);
  void FinishMesh(const std::string& path, Mesh& mesh, MeshState& state) const;
  void LoadChannel(JsonReader& in, const std::string& path, Mesh& mesh, int channel, MeshState& state);
  void Points(JsonReader& in, const std::string& path, std::vector<Point3>& out, size_t minCount) const;
  // Faces of three vertex indices each, into out (Face or TVFace) through corners(face); expected
  // is how many there should be, when known (0 otherwise).
  template <class FaceT, class CornersOf>
  void Corners(JsonReader& in, const std::string& path, std::vector<FaceT>& out, CornersOf corners,
               size_t expected = 0) const;
  void SlowCorners(JsonReader& in, const std::string& path, DWORD out[3]) const;
  // The whole numbers from 0 to hi of a per-face list, each to on(index, value): how many.
  template <class OnValue>
  size_t PerFace(JsonReader& in, const std::string& path, long long hi, OnValue on) const;
  void LoadPerFace(JsonReader& in, const std::string& path, long long hi, Mesh& mesh, const MeshState& state,
                   PerFaceList& list, void (*set)(Face&, DWORD)) const;

  friend class Members;
  friend class ObjectLoader;

  std::string file;
  Scene& scene;
  int threads;  // a large file's mesh lists are read on up to this many
  std::map<std::string, Named<Texmap>, std::less<>> mapsByName;
  std::map<std::string, Named<Mtl>, std::less<>> mtlsByName;
  std::unordered_map<std::string, std::pair<Node*, std::string>> nodesByName;  // node, where given
  std::vector<std::function<void()>> pending;                                  // reference resolution, in file order
  // Keyed transforms: their frames become ticks once the scene's ticks per frame are known.
  struct KeyedTransform {
    Transform* transform;
    std::string keysPath;
    std::vector<JsonNumber> frames;
  };
  std::vector<KeyedTransform> keyed;
  int64_t geometryBytes = 0;  // the least the meshes so far take in a model file
  mutable BlockPool blocks;
};

}  // namespace host
