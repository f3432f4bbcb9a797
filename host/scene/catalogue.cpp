/*
 * Answers lookups from constant tables built into the program and makes temporary folders. Helper
 * classes are found by kind through direct indexing, which relies on the table's order being
 * checked at compile time, or by Class_ID through a search. New helpers take their Class_ID and
 * name from the same rows, so both lookups agree with the objects made. A temporary folder is
 * created in the constructor and deleted in the destructor.
 */
#include "host/scene/catalogue.h"

#include <filesystem>
#include <iterator>
#include <random>

namespace host {
namespace {

constexpr HelperClass kHelperClasses[] = {
    {HelperKind::Dummy, Class_ID(DUMMY_CLASS_ID, 0), "Dummy", false},
    {HelperKind::Point, Class_ID(POINTHELP_CLASS_ID, 0), "Point", false},
    {HelperKind::DataTag, DATATAG_CLASS_ID, "DataTag", false},
    {HelperKind::Grid, Class_ID(GRIDHELP_CLASS_ID, 0), "Grid", false},
    {HelperKind::Tape, Class_ID(TAPEHELP_CLASS_ID, 0), "Tape", false},
    {HelperKind::Protractor, Class_ID(PROTHELP_CLASS_ID, 0), "Protractor", false},
    {HelperKind::Compass, Class_ID(COMPASS_CLASS_ID, 0), "Compass", false},
    {HelperKind::RigidBodyCollection, HK_RBCOLLECTION_CLASS_ID, "RBCollection", true},
    {HelperKind::ClothCollection, HK_CLOTHCOLLECTION_CLASS_ID, "ClothCollection", true},
    {HelperKind::SoftBodyCollection, HK_SOFTCOLLECTION_CLASS_ID, "SoftBodyCollection", true},
    {HelperKind::RopeCollection, HK_ROPECOLLECTION_CLASS_ID, "RopeCollection", true},
    {HelperKind::DeformableCollection, HK_DEFORMCOLLECTION_CLASS_ID, "DeformableCollection", true},
    {HelperKind::ConstraintSolver, HK_CONSTRAINTSOLVER_CLASS_ID, "CSolver", false},
    {HelperKind::Wheel, HK_WHEEL_CLASS_ID, "Wheel", false},
    {HelperKind::Hinge, HK_HINGE_CLASS_ID, "Hinge", false},
    {HelperKind::PointToPoint, HK_PTTOPT_CLASS_ID, "PointToPoint", false},
    {HelperKind::Prismatic, HK_PRISMATIC_CLASS_ID, "Prismatic", false},
    {HelperKind::CarWheel, HK_CARWHEEL_CLASS_ID, "CarWheel", false},
    {HelperKind::Dashpot, HK_DASHPOT_CLASS_ID, "Dashpot", false},
    {HelperKind::Spring, HK_SPRING_CLASS_ID, "Spring", false},
    {HelperKind::Plane, HK_PLANE_CLASS_ID, "Plane", false},
};

constexpr UtilityClass kUtilityClasses[] = {
    {UtilityKind::PhysicsWorld, HK_WORLD_UTILITY_CLASS_ID, "Havok World"},
};

// Row i must hold the kind whose value is i: Grid is the fourth enumerator, so its value is 3 and
// its row is kHelperClasses[3]. A row inserted or moved out of step stops the build.
constexpr bool InKindOrder() {
  for (size_t i = 0; i < std::size(kHelperClasses); ++i)
    if (size_t(kHelperClasses[i].kind) != i) return false;
  return true;
}
static_assert(InKindOrder(), "HelperClassOf (kind) indexes the table by kind");

// By light-state type: OMNI_LGT, SPOT_LGT, DIRECT_LGT, AMBIENT_LGT.
constexpr const char* kLightClassNames[] = {"Omni", "Target Spot", "Directional", "Ambient"};

}  // namespace

std::span<const HelperClass> HelperClasses() { return kHelperClasses; }

// There is no range check here: the kind must be an enumerator that has a row.
const HelperClass& HelperClassOf(HelperKind kind) { return kHelperClasses[size_t(kind)]; }

// The pointer leads into the static table, so it stays valid and the caller must not delete it.
const HelperClass* HelperClassOf(Class_ID cid) {
  for (const HelperClass& h : kHelperClasses)
    if (h.cid == cid) return &h;
  return nullptr;
}

std::unique_ptr<HostHelper> NewHelper(HelperKind kind) {
  const HelperClass& h = HelperClassOf(kind);
  auto helper = std::make_unique<HostHelper>(h.cid);
  // The constructor is given only the Class_ID; the name is set separately, from the same row.
  helper->extras.className = h.className;
  return helper;
}

std::span<const UtilityClass> UtilityClasses() { return kUtilityClasses; }

const char* LightClassName(int type) {
  // Type 3 gives "Ambient"; -1 and 4 both give the empty string.
  return type >= 0 && type < int(std::size(kLightClassNames)) ? kLightClassNames[type] : "";
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);  // $TMPDIR, else /tmp (on Windows %TMP%)
  if (ec) return;
  // Absolute, as the names of the files in it are handed on (a later change of folder must not
  // move them).
  const fs::path absolute = fs::absolute(base, ec);
  // If the absolute form can't be had, base stays as the system gave it.
  if (!ec) base = absolute.lexically_normal();
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
    const fs::path candidate = base / (prefix + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so another's folder is not
    // adopted, and later deleted, as this object's own; the next attempt draws a new number.
    if (fs::create_directory(candidate, ec)) path = candidate.string();
  }
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  // The error_code form reports a failed removal without throwing, which matters in a destructor.
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

}  // namespace host
