/*
 * Holds the two tables that pair a scene file's word for a helper or utility class with its enum
 * value, and exposes them as spans that take their length from the arrays, so a new row needs no
 * count.
 */
#include "host/loaders/json/kinds.h"

namespace host {
namespace {

const HelperName kHelperRows[] = {
    {"dummy", HelperKind::Dummy},
    {"point", HelperKind::Point},
    {"dataTag", HelperKind::DataTag},
    {"grid", HelperKind::Grid},
    {"tape", HelperKind::Tape},
    {"protractor", HelperKind::Protractor},
    {"compass", HelperKind::Compass},
    {"rigidBodyCollection", HelperKind::RigidBodyCollection},
    {"clothCollection", HelperKind::ClothCollection},
    {"softBodyCollection", HelperKind::SoftBodyCollection},
    {"ropeCollection", HelperKind::RopeCollection},
    {"deformableCollection", HelperKind::DeformableCollection},
    {"constraintSolver", HelperKind::ConstraintSolver},
    {"wheel", HelperKind::Wheel},
    {"hinge", HelperKind::Hinge},
    {"pointToPoint", HelperKind::PointToPoint},
    {"prismatic", HelperKind::Prismatic},
    {"carWheel", HelperKind::CarWheel},
    {"dashpot", HelperKind::Dashpot},
    {"spring", HelperKind::Spring},
    {"plane", HelperKind::Plane},
};

const UtilityName kUtilityRows[] = {
    {"physicsWorld", UtilityKind::PhysicsWorld},
};

}  // namespace

// The header declares both spans extern; without that declaration in view, a const at namespace
// scope would be private to this source file.
const std::span<const HelperName> kHelpers(kHelperRows);
const std::span<const UtilityName> kUtilities(kUtilityRows);

}  // namespace host
