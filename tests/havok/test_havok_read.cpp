// Reading constraint solvers and dashpots back from binary model files, whole and damaged.
#include <gtest/gtest.h>

#include "havok/dashpot.h"
#include "havok/hinge.h"
#include "havok/point_to_point.h"
#include "havok/solver.h"
#include "havok/wheel.h"
#include "tests/support/havok_records.h"
#include "tests/support/reader_support.h"

namespace {

using namespace reader_test;

// Byte offset of the first object record, to which the expected errors add their own distances: a
// solver's list begins at 76 + 34 = 110, its first member at 110 + 16 = 126, and a dashpot's first
// body name at 76 + 84 = 160. It has to follow any change in what PhysicsModelBytes writes before
// the objects.
constexpr size_t kFirstMember = 76;  // of a PhysicsModelBytes file

// A constraint's base part after its type: version 2, size 0, name, transform, bodies.
std::string Base(const std::string& name, const std::string& body1, const std::string& body2) {
  // The bodies come already encoded, so a caller can pass I32(0), a name of length 0, for an
  // absent body. The size word of 0 is accepted on reading although fields follow; a wrong size
  // such as 5 is refused, as the dashpot case shows.
  return I32(2) + I32(0) + Str(name) + NodeTM(name) + body1 + body2;
}

// Each sample is a whole record, type word first, and the tests cut it at fixed places: bytes 0 to
// 3 are the type, 4 to 7 the version, 8 to 11 the size. Body 2 is absent here.
const std::string kPtToPt = I32(53) + Base("P", Str("A"), I32(0)) + Floats(6, 2.0f);
// Here body 1 is the absent one. The last of the 14 values is the gain, so a record cut 4 bytes
// short fails on that field.
const std::string kWheel = I32(46) + Base("W", I32(0), Str("B")) + Floats(14, 3.0f);
// The limit flag takes a single byte between the floats; of the three values after it, the last
// two are the angle limits.
const std::string kHinge = I32(47) + Base("H", Str("A"), Str("B")) + Floats(6, 1.0f) + "\x01" + Floats(3, 0.5f);
const std::string kLimited = I32(45) + Base("L", Str("A"), Str("B")) + Floats(30, 0.25f);

// A solver of the given version with a count and a list of its own count (from version 3 on).
std::string Solver(int32_t version, int32_t count, int32_t listCount, const std::string& members,
                   int32_t listType = 44) {
  // The two counts are separate arguments so that a case can make them disagree, as Solver(3, 2,
  // 1, kHinge) does.
  std::string bytes = I32(42) + I32(version) + I32(0) + Str("S") + F32(0.5f) + Str("Rig");
  if (version >= 3) bytes += I32(count);
  // From version 3 on, a count of 0 means that no list follows at all, so Solver(3, 0, 0, "") ends
  // right after its count. Before version 3 the list is written whatever the count argument says.
  if (version < 3 || count != 0) bytes += I32(listType) + I32(2) + I32(0) + I32(listCount) + members;
  return bytes;
}

// Strength and damping, the one-byte flag, then two points of four values. With the 84 bytes
// before the body names and 6 for each name this makes 96 + 8 + 1 + 32 = 137 bytes, so the size
// word case expects 125 after the 12-byte header.
const std::string kDashpot = I32(48) + Base("D", Str("A"), Str("B")) + Floats(2, 7.0f) + "\x01" + Floats(8, 1.0f);

}  // namespace

TEST(HavokRead, EveryRecordComesBack) {
  ZR_ModelFile model;
  // The zero flag needs std::string(1, '\0'), because a "\0" literal would append nothing and
  // shift the rotation by a byte.
  const std::string angular = I32(49) + Base("R", Str("A"), I32(0)) + Floats(2, 7.0f) + std::string(1, '\0') + F32(0) +
                              F32(0) + F32(0.5f) + F32(1);
  const ReadResult r = ReadBytes(PhysicsModelBytes(4, Solver(3, 4, 4, kPtToPt + kWheel + kHinge + kLimited) + kDashpot +
                                                          angular + Solver(2, 0, 1, kHinge)),
                                 model);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(model.objects.count, 4);
  auto* solver = dynamic_cast<ZR_HavokConstraintSolver*>(model.objects.head);
  ASSERT_TRUE(solver);
  EXPECT_EQ(solver->name, std::optional<std::string>("S"));
  EXPECT_EQ(solver->threshold, 0.5f);
  EXPECT_EQ(solver->collectionName, std::optional<std::string>("Rig"));
  std::vector<int32_t> types;
  // Members must keep their order in the file; the casts below rely on it when they step from one
  // member to the next.
  for (ZR_Object* c = solver->constraints.head; c; c = c->next) types.push_back(c->type);
  EXPECT_EQ(types, (std::vector<int32_t>{53, 46, 47, 45}));
  auto* p = dynamic_cast<ZR_HavokPtToPt*>(solver->constraints.head);
  EXPECT_EQ(p->body1Name, std::optional<std::string>("A"));
  EXPECT_FALSE(p->body2Name);
  EXPECT_EQ(p->nodeTM.name, std::optional<std::string>("P"));
  EXPECT_EQ(p->point2[2], 2.0f);
  // Two steps on from the point-to-point member, past the wheel.
  auto* hinge = dynamic_cast<ZR_HavokHingeConstraint*>(p->next->next);
  EXPECT_EQ(hinge->isLimited, 1);
  EXPECT_EQ(hinge->angleLimits[1], 0.5f);
  auto* limited = dynamic_cast<ZR_HavokLimitedPtToPt*>(hinge->next);
  EXPECT_EQ(limited->perpendicularLimits[1], 0.25f);
  auto* dashpot = dynamic_cast<ZR_HavokLinearDashpot*>(solver->next);
  ASSERT_TRUE(dashpot);
  EXPECT_EQ(dashpot->damping, 7.0f);
  EXPECT_EQ(dashpot->allowInterpenetrations, 1);
  auto* rotation = dynamic_cast<ZR_HavokAngularDashpot*>(dashpot->next);
  ASSERT_TRUE(rotation);
  EXPECT_EQ(rotation->rotation[2], 0.5f);
  // A version 2 solver holds its list without a count before it.
  auto* old = dynamic_cast<ZR_HavokConstraintSolver*>(rotation->next);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->constraints.count, 1);
}

class HavokReadDamage : public testing::TestWithParam<Damage> {};

// The whole message is compared, so each case pins the offset, the path of records down to the
// damage and the reason at once.
TEST_P(HavokReadDamage, GivesItsError) {
  ZR_ModelFile model;
  const ReadResult r = ReadBytes(GetParam().bytes, model);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, GetParam().error);
}

// Offsets: a solver's list starts 34 bytes into it (type, version, size 12, "S" 6, threshold 4,
// "Rig" 8, count 4), its first member 16 bytes later; a dashpot's first body name 84 bytes into
// it (12, "D" 6, its transform 66).
INSTANTIATE_TEST_SUITE_P(
    Cases, HavokReadDamage,
    testing::Values(
        Damage{
            "member that is not a constraint",
            PhysicsModelBytes(1, Solver(3, 1, 1, I32(17) + Base("X", I32(0), I32(0)))),
            "offset " + std::to_string(kFirstMember + 34 + 16) +
                ": *ZRID_HAVOK_CONSTRAINTSOLVER \"S\" (object 0): *ZRID_HAVOK_CONSTRAINT_LIST: constraint 0: type 17 "
                "is not a constraint"},
        Damage{"list of another type", PhysicsModelBytes(1, Solver(3, 1, 1, kHinge, 33)),
               "offset " + std::to_string(kFirstMember + 34) +
                   ": *ZRID_HAVOK_CONSTRAINTSOLVER \"S\" (object 0): *ZRID_HAVOK_CONSTRAINT_LIST: expected "
                   "*ZRID_HAVOK_CONSTRAINT_LIST (type 44), found type 33"},
        Damage{"counts that differ", PhysicsModelBytes(1, Solver(3, 2, 1, kHinge)),
               "offset " + std::to_string(kFirstMember + 34) +
                   ": *ZRID_HAVOK_CONSTRAINTSOLVER \"S\" (object 0): ZR_HavokConstraintSolver: the solver counts 2 "
                   "constraints, its list 1"},
        Damage{"constraint version", PhysicsModelBytes(1, Solver(3, 1, 1, I32(47) + I32(3) + kHinge.substr(8))),
               "offset " + std::to_string(kFirstMember + 34 + 16 + 4) +
                   ": *ZRID_HAVOK_CONSTRAINTSOLVER \"S\" (object 0): *ZRID_HAVOK_CONSTRAINT_LIST: constraint 0: "
                   "*ZRID_HAVOK_HINGE_CONSTRAINT: ZR_HavokConstraint: unknown record version"},
        // The wheel's 14 values end after 13.
        Damage{"cut in a wheel", PhysicsModelBytes(1, Solver(3, 1, 1, kWheel.substr(0, kWheel.size() - 4))),
               "offset " + std::to_string(kFirstMember + 34 + 16 + kWheel.size() - 4) +
                   ": *ZRID_HAVOK_CONSTRAINTSOLVER \"S\" (object 0): *ZRID_HAVOK_CONSTRAINT_LIST: constraint 0: "
                   "*ZRID_HAVOK_WHEEL_CONSTRAINT: gain: unexpected end of file: 4 bytes needed, 0 remain"},
        Damage{"huge constraint count", PhysicsModelBytes(1, Solver(3, 1000000, 1000000, "")),
               "offset " + std::to_string(kFirstMember + 34 + 16) +
                   ": *ZRID_HAVOK_CONSTRAINTSOLVER \"S\" (object 0): *ZRID_HAVOK_CONSTRAINT_LIST: member count: "
                   "1000000 values of 8 bytes need 8000000 bytes, 0 remain"},
        Damage{"dashpot size word", PhysicsModelBytes(1, kDashpot.substr(0, 8) + I32(5) + kDashpot.substr(12)),
               "offset " + std::to_string(kFirstMember + 12) +
                   ": *ZRID_HAVOK_LINEAR_DASHPOT \"D\" (object 0): ZR_HavokLinearDashpot: the size word says 5 payload "
                   "bytes, the fields took " +
                   std::to_string(kDashpot.size() - 12)},
        Damage{"body name past the end", PhysicsModelBytes(1, kDashpot.substr(0, 84) + I32(1000)),
               "offset " + std::to_string(kFirstMember + 84) +
                   ": *ZRID_HAVOK_LINEAR_DASHPOT \"D\" (object 0): body 1 name: text of 1000 bytes, 0 remain"}),
    [](const testing::TestParamInfo<Damage>& info) { return CaseName(info.param.what); });

// The records' own read failures, each under its title.
TEST(HavokRead, FailuresShowTheRecordsTitle) {
  struct Case {
    // Read starts at the version word, so the type is cut off here.
    std::string bytes;  // after the type
    ZR_Object* record;
    const char* text;
    const char* title;
  };
  // The cases only point to these records, which therefore have to outlive the loop. The
  // point-to-point record serves two cases, so its second read starts on an object whose first
  // read failed.
  ZR_HavokHingeConstraint hinge;
  ZR_HavokWheelConstraint wheel;
  ZR_HavokPtToPt ptToPt;
  ZR_HavokLinearDashpot dashpot;
  ZR_HavokConstraintSolver solver;
  // The first three lose only their last byte and so fail in the derived part. The others stop
  // earlier: the dashpot 2 bytes into its strength (96 + 2 - 4 = 94), the constraint 2 bytes into
  // its name's length word, and the solver right after that word, with no text behind it.
  const Case cases[] = {
      {kHinge.substr(4, kHinge.size() - 5), &hinge, "Error Reading ZR_HavokHingeConstraint Data", "Quorvex Error"},
      {kWheel.substr(4, kWheel.size() - 5), &wheel, "Error Reading ZR_HavokWheelConstraint Data", "Application Error"},
      {kPtToPt.substr(4, kPtToPt.size() - 5), &ptToPt, "Error Reading ZR_HavokPtToPt Data", "Application Error"},
      // In the base part (the dashpot's strength, the constraint's name).
      {kDashpot.substr(4, 94), &dashpot, "Error Reading ZR_HavokDashpot Data", "Application Error"},
      {kPtToPt.substr(4, 10), &ptToPt, "Error Reading ZR_HavokConstraint Data", "Quorvex Error"},
      {Solver(3, 0, 0, "").substr(4, 12), &solver, "Error Reading ZR_HavokConstraintSolver Data", "Quorvex Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordBytesStream in(c.bytes);
    ASSERT_EQ(in.opened, 1);
    // Made anew for each case and just before the read, so that the count below covers this read
    // alone.
    MessageCapture capture;
    EXPECT_EQ(c.record->Read(&in.stream), 0);
    ASSERT_EQ(capture.messages.size(), 1u);
    // rfind from position 0 tests for a prefix: the message may go on after this text, while the
    // caption has to match in full.
    EXPECT_EQ(capture.messages[0].text.rfind(c.text, 0), 0u) << capture.messages[0].text;
    EXPECT_EQ(capture.messages[0].caption, c.title);
  }
}
