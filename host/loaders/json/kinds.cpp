/*
 * Holds the rows behind kHelpers and kUtilities, which pair a name with a class id and a class
 * name. The arrays are private to this file, and other code reaches them through the two spans.
 */
#include "host/loaders/json/kinds.h"

namespace host {
namespace {

// Only rows with true in the last field count as physics collections; the constraint solver is
// listed with the physics helpers but is not one.
const HelperClass kHelperRows[] = {
    {"dummy", Class_ID(DUMMY_CLASS_ID, 0), "Dummy", false},
    {"point", Class_ID(POINTHELP_CLASS_ID, 0), "Point", false},
    {"dataTag", DATATAG_CLASS_ID, "DataTag", false},
    {"grid", Class_ID(GRIDHELP_CLASS_ID, 0), "Grid", false},
    {"tape", Class_ID(TAPEHELP_CLASS_ID, 0), "Tape", false},
    {"protractor", Class_ID(PROTHELP_CLASS_ID, 0), "Protractor", false},
    {"compass", Class_ID(COMPASS_CLASS_ID, 0), "Compass", false},
    {"rigidBodyCollection", HK_RBCOLLECTION_CLASS_ID, "RBCollection", true},
    {"clothCollection", HK_CLOTHCOLLECTION_CLASS_ID, "ClothCollection", true},
    {"softBodyCollection", HK_SOFTCOLLECTION_CLASS_ID, "SoftBodyCollection", true},
    {"ropeCollection", HK_ROPECOLLECTION_CLASS_ID, "RopeCollection", true},
    {"deformableCollection", HK_DEFORMCOLLECTION_CLASS_ID, "DeformableCollection", true},
    {"constraintSolver", HK_CONSTRAINTSOLVER_CLASS_ID, "CSolver", false},
    {"wheel", HK_WHEEL_CLASS_ID, "Wheel", false},
    {"hinge", HK_HINGE_CLASS_ID, "Hinge", false},
    {"pointToPoint", HK_PTTOPT_CLASS_ID, "PointToPoint", false},
    {"prismatic", HK_PRISMATIC_CLASS_ID, "Prismatic", false},
    {"carWheel", HK_CARWHEEL_CLASS_ID, "CarWheel", false},
    {"dashpot", HK_DASHPOT_CLASS_ID, "Dashpot", false},
    {"spring", HK_SPRING_CLASS_ID, "Spring", false},
    {"plane", HK_PLANE_CLASS_ID, "Plane", false},
};

const UtilityClass kUtilityRows[] = {
    {"physicsWorld", HK_WORLD_UTILITY_CLASS_ID, "Havok World"},
};

}  // namespace

// The spans take their length from the arrays, so a new row needs no count changed. The extern
// declarations in the header give these constants external linkage.
const std::span<const HelperClass> kHelpers(kHelperRows);
const std::span<const UtilityClass> kUtilities(kUtilityRows);

}  // namespace host
