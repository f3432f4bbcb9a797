// What the host knows of the objects a loader makes, once for every loader: the helper classes
// by kind (Class_ID, class name, the object that stands for one), the class names of the
// lights, the utilities, and what every load shares (its limits, its error, the folder of the
// files it writes). Each loader only maps its own words onto these kinds.
#pragma once

#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "host/scene/objects.h"
#include "sdk/maxconst.h"

namespace host {

// Helper objects, by kind.
enum class HelperKind {
  Dummy,
  Point,
  DataTag,
  Grid,
  Tape,
  Protractor,
  Compass,
  RigidBodyCollection,
  ClothCollection,
  SoftBodyCollection,
  RopeCollection,
  DeformableCollection,
  ConstraintSolver,
  Wheel,
  Hinge,
  PointToPoint,
  Prismatic,
  CarWheel,
  Dashpot,
  Spring,
  Plane,
};
struct HelperClass {
  HelperKind kind;
  Class_ID cid;
  const char* className;
  bool collection;  // a physics collection: may carry disabled pairs
};
// Every helper class, in the order of HelperKind.
SDKAPI std::span<const HelperClass> HelperClasses();
SDKAPI const HelperClass& HelperClassOf(HelperKind kind);
// The class of a Class_ID, or none for a helper class the host does not know.
SDKAPI const HelperClass* HelperClassOf(Class_ID cid);
// A new helper of the kind, with its Class_ID and class name.
SDKAPI std::unique_ptr<HostHelper> NewHelper(HelperKind kind);

// Utilities, by kind.
enum class UtilityKind { PhysicsWorld };
struct UtilityClass {
  UtilityKind kind;
  Class_ID cid;
  const char* className;
};
SDKAPI std::span<const UtilityClass> UtilityClasses();

// The class name of a light of each light-state type (OMNI_LGT, ...); "" for another number.
SDKAPI const char* LightClassName(int type);

// Deeper hierarchies of nodes would exhaust the stack of every recursive walk of the tree, the
// exporter's too: every loader refuses them.
constexpr int kMaxNodeDepth = 1000;

// A failure that ends a load; its text follows the file's name in the error message.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A new empty folder below the system's temporary folder (absolute, named prefix and a random
// number) for the files a load or an export writes on its way; removed with what it holds when
// the object goes. Path () is empty when no folder could be made.
class SDKAPI TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& Path() const { return path; }

 private:
  std::string path;
};

}  // namespace host
