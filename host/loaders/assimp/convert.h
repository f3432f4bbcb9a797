// What the parts of the interchange loader share: the scene being filled, the Assimp scene it
// comes from, the file's conventions and the notes on what is not read as it stands.
#pragma once

#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/scene/catalogue.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/scene_api.h"

namespace host::interchange {

using host::LoadError;

// The formats whose importers need a word of their own.
enum class Format { Gltf, Fbx, Collada, Obj, ThreeDs, Other };

// A scene read from an interchange file. Embedded textures are written to a temporary folder
// of its own, so that their bitmaps are files like any other (texture copying finds them by
// name); the folder goes with the scene.
class InterchangeScene : public Scene {
 public:
  ~InterchangeScene() override;
  // The path of a new file called name in the scene's folder (made on first use), or "" when
  // the folder cannot be made.
  std::string TemporaryFile(const std::string& name);
  bool MadeFile(const std::string& path) const override {
    return folder && !folder->Path().empty() && path.starts_with(folder->Path() + "/");
  }

 private:
  std::unique_ptr<TemporaryFolder> folder;
};

// Parts of the file that are not read as they stand, by kind, each with the names concerned.
class Notes {
 public:
  void Add(const std::string& kind, const std::string& name);
  // "bones (read in the bind pose): Body, Hair; morph targets: Face", or empty.
  std::string Text() const;
  // The kinds of information of the notes (Scene::informationKinds).
  std::set<std::string> Classes() const;

 private:
  struct Names {
    std::vector<std::string> list;  // in the order first met
    std::set<std::string> seen;
  };
  std::vector<std::string> kinds;  // in the order first met
  std::map<std::string, Names> byKind;
};

// Node names unique within the scene: a name given twice (or not at all) is followed by "_2",
// "_3", ... (the first number that no node of the file is called), in the order of the walk.
class NameTable {
 public:
  explicit NameTable(const aiNode* root);
  std::string Unique(const std::string& wanted);

 private:
  std::set<std::string> given;  // every name of the file
  std::set<std::string> used;
  std::map<std::string, unsigned long> next;  // per name: the first number not yet tried
};

struct Context {
  Context(const aiScene& ai, InterchangeScene& scene, Format format, std::string sourceDir, std::string stem)
      : ai(ai),
        scene(scene),
        format(format),
        sourceDir(std::move(sourceDir)),
        stem(std::move(stem)),
        names(ai.mRootNode) {}
  const aiScene& ai;
  InterchangeScene& scene;
  Format format;
  std::string sourceDir;  // the source file's folder with its separator, or "" for the current one
  std::string stem;       // the source file's name without folders and extension
  Notes notes;
  NameTable names;
  std::vector<Mtl*> materials;                   // per Assimp material, made on first use
  std::map<std::vector<unsigned>, Mtl*> multis;  // per list of Assimp materials
  struct Embedded {
    std::string file;  // where it was written, "" when it could not be
    std::string name;  // its file name
  };
  std::map<const aiTexture*, Embedded> embedded;
  const Matrix3* meshTurn = nullptr;  // what mesh positions and normals are turned by, if anything
  bool noteMissingTextures = true;
  // The scene as it may be changed: the meshes are given back as they are read (none: kept).
  aiScene* editable = nullptr;
  std::vector<unsigned> meshUses;  // per mesh: the lists of meshes still to be built that have it
  int threads = 1;                 // the threads a large mesh may be read on
  std::set<std::string> embeddedNames;
};

// s with its letters in lower case.
std::string Lower(std::string s);

// The host matrix of an Assimp transform: Assimp's columns are the host's rows.
Matrix3 HostMatrix(const aiMatrix4x4& m);
inline Point3 HostPoint(const aiVector3D& v) { return Point3(v.x, v.y, v.z); }
inline Quat HostQuat(const aiQuaternion& q) { return Quat(q.x, q.y, q.z, q.w); }
// True when every value of a and b differs by at most eps.
bool NearlyEqual(const Matrix3& a, const Matrix3& b, float eps = 1e-6f);
// True when no value is infinite or NaN.
inline bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(const aiQuaternion& q) { return Finite(aiVector3D(q.x, q.y, q.z)) && std::isfinite(q.w); }
bool Finite(const aiMatrix4x4& m);

// The nodes of the file into the scene, with their meshes, lights, cameras and helpers; turn is
// what the top level is placed in (the axis turn), a rotation.
void BuildNodes(Context& c, const Matrix3& turn);

// Counts the node lists each mesh stands in (Context::meshUses), so that BuildMesh can give a mesh
// back once its last list is built.
void CountMeshUses(Context& c);

// One host mesh from the node's Assimp meshes; materials receives the Assimp material of each
// material ID in order. False when none of them has triangles.
bool BuildMesh(Context& c, const aiNode& node, Mesh& mesh, std::vector<unsigned>& materials, bool& colours);

// The host material of Assimp material i, and of a list of them (a multi/sub-object material).
Mtl* MaterialFor(Context& c, unsigned i);
Mtl* MultiMaterialFor(Context& c, const std::vector<unsigned>& list, const std::string& nodeName);

// Lights and cameras; node is the one that holds the light. frame is the object's own place in
// its node (Assimp's direction and up); targetDistance the distance of a camera's target along
// its view.
Object* LightFor(Context& c, const aiLight& light, const aiNode& node, Matrix3& frame);
Object* CameraFor(Context& c, const aiCamera& camera, Matrix3& frame, float& targetDistance);

// The keys of a node's animation channel; rest is the node's own transform, used for what the
// channel does not animate. ticksPerSecond of the animation (0: the keys count frames).
void BuildKeys(Context& c, const aiNodeAnim& channel, double ticksPerSecond, const aiMatrix4x4& rest, Transform& t);

// A node's metadata as user-property text ("key = value" lines joined by "\r\n"); *kind is the
// value of its "tarvold" key, empty when it has none.
std::string UserProps(const Context& c, const aiMetadata* meta, std::string& kind);

}  // namespace host::interchange
