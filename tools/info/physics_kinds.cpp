/*
 * Describes physics records in two ways: a summary returns one line of text, a details function
 * adds members to a JSON entry made by the caller. The world, collection and solver functions cast
 * without a check, so they must be given a record of the matching type, as a lookup by the
 * record's type provides. The joint functions test the class themselves, and SolverDetails relies
 * on that when it passes its constraints to JointDetails.
 */
#include "tools/info/physics_kinds.h"

#include <cstdio>
#include <vector>

#include "havok/collection.h"
#include "havok/dashpot.h"
#include "havok/simulation.h"
#include "havok/solver.h"
#include "tools/info/names.h"

namespace {

// For summaries only. Six significant digits hide the float's noise: 9.81f widened to double is
// about 9.8100004, yet prints as 9.81. The JSON members go through TextFloat instead.
std::string Number(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

// A count the physics plug-in reported: -1 when the export did not find the plug-in.
std::string PluginCount(int32_t n, const char* one, const char* many) {
  // Any negative count takes this form, with the number after the noun: "disabled pairs -1 (the
  // physics plug-in was missing)".
  if (n < 0) return std::string(many) + " " + std::to_string(n) + " (the physics plug-in was missing)";
  return Plural(n, one, many);
}

// The bodies of a list with their children, as JSON. Reading bounds the nesting of bodies, so
// the depth of this recursion is bounded too.
Json Bodies(const ZR_RigidBodyList& list) {
  Json bodies = Json::array();
  for (const ZR_Object* r = list.head; r; r = r->next) {
    const auto& body = static_cast<const ZR_HavokRigidBody&>(*r);
    // Children are nested inside their parent's entry; a body without any gets an empty array.
    bodies.push_back({{"name", TextOrNull(body.name)},
                      {"mass", TextFloat(body.mass)},
                      {"plane", body.isPlane != 0},
                      {"geometryProxy", TextOrNull(body.geometryProxy)},
                      {"displayProxy", TextOrNull(body.displayProxy)},
                      {"children", Bodies(body.children)}});
  }
  return bodies;
}

}  // namespace

std::string WorldSummary(const ZR_Object& record, const MaterialTable&) {
  const auto& world = static_cast<const ZR_HavokSimulation&>(record);
  return "gravity (" + Number(world.gravity[0]) + ", " + Number(world.gravity[1]) + ", " + Number(world.gravity[2]) +
         "), world scale " + Number(world.worldScale) + ", " +
         PluginCount(world.collisionPairCount, "collision group", "collision groups");
}

void WorldDetails(const ZR_Object& record, Json& entry) {
  const auto& world = static_cast<const ZR_HavokSimulation&>(record);
  // The group count is written as stored, so a missing plug-in shows here as -1 without the
  // summary's explanation.
  entry["world"] = {
      {"gravity", {TextFloat(world.gravity[0]), TextFloat(world.gravity[1]), TextFloat(world.gravity[2])}},
      {"worldScale", TextFloat(world.worldScale)},
      {"tolerance", TextFloat(world.tolerance)},
      {"resolver", world.resolver},
      {"collisionGroups", world.collisionPairCount}};
}

std::string CollectionSummary(const ZR_Object& record, const MaterialTable&) {
  const auto& collection = static_cast<const ZR_HavokRBCollection&>(record);
  // bodies counts the top level alone, while all and planes count every level.
  int64_t bodies = 0, all = 0, planes = 0;
  std::vector<const ZR_Object*> pending;  // a stack of its own: bodies may nest deep
  for (const ZR_Object* r = collection.rigidBodies.head; r; r = r->next, ++bodies) pending.push_back(r);
  // Each body is taken off before its children are put on, so it is counted once. The order of the
  // visit does not matter, as only totals come out of it.
  while (!pending.empty()) {
    const auto* body = static_cast<const ZR_HavokRigidBody*>(pending.back());
    pending.pop_back();
    ++all;
    planes += body->isPlane != 0;
    for (const ZR_Object* c = body->children.head; c; c = c->next) pending.push_back(c);
  }
  std::string text =
      "solver type " + std::to_string(collection.solverType) + ", " + Plural(bodies, "rigid body", "rigid bodies");
  // Shown only when some body has children: two bodies, one of them with three children, read "2
  // rigid bodies (5 with their children)".
  if (all > bodies) text += " (" + std::to_string(all) + " with their children)";
  if (planes > 0) text += ", " + Plural(planes, "plane", "planes");
  return text + ", " + PluginCount(collection.pairCount, "disabled pair", "disabled pairs");
}

void CollectionDetails(const ZR_Object& record, Json& entry) {
  const auto& collection = static_cast<const ZR_HavokRBCollection&>(record);
  // The pairs come from walking the list, whereas "disabledPairCount" below is the record's own
  // field, possibly -1. Neither is derived from the other.
  Json pairs = Json::array();
  for (const ZR_Object* r = collection.disabledPairs.head; r; r = r->next) {
    const auto& pair = static_cast<const ZR_HavokCollisionPair&>(*r);
    // Two plain values make a two-item array, with null for an absent name.
    pairs.push_back({TextOrNull(pair.firstName), TextOrNull(pair.secondName)});
  }
  entry["collection"] = {{"solverType", collection.solverType},
                         {"disabledPairCount", collection.pairCount},
                         {"disabledPairs", pairs},
                         {"rigidBodies", Bodies(collection.rigidBodies)}};
}

std::string SolverSummary(const ZR_Object& record, const MaterialTable&) {
  const auto& solver = static_cast<const ZR_HavokConstraintSolver&>(record);
  return "threshold " + Number(solver.threshold) + ", collection " + Quoted(solver.collectionName) + ", " +
         Plural(solver.constraints.CountLinks(), "constraint", "constraints");
}

void SolverDetails(const ZR_Object& record, Json& entry) {
  const auto& solver = static_cast<const ZR_HavokConstraintSolver&>(record);
  Json constraints = Json::array();
  // The node list leaves constraints out, so this entry is where they are described. Each gets the
  // type, kind and name members a node has, then its joint members.
  for (const ZR_Object* c = solver.constraints.head; c; c = c->next) {
    const RecordKind* kind = FindRecordKind(c->type);
    Json item = {{"type", c->type},
                 {"typeName", ZR_TypeName(c->type)},
                 {"kind", kind ? Json(kind->name) : Json()},
                 {"name", TextOrNull(c->name)}};
    JointDetails(*c, item);
    constraints.push_back(std::move(item));
  }
  entry["solver"] = {{"threshold", TextFloat(solver.threshold)},
                     {"collection", TextOrNull(solver.collectionName)},
                     {"constraints", constraints}};
}

std::string JointSummary(const ZR_Object& record, const MaterialTable&) {
  // A checked cast, because a solver's list is passed on whatever the class of its items. One that
  // is not a joint gives an empty text here and no extra members in JointDetails.
  const auto* joint = dynamic_cast<const ZR_HavokJoint*>(&record);
  if (!joint) return std::string();
  // An absent body name means the joint is tied to the world, so it must not reach Quoted, which
  // would say "(no name)".
  auto body = [](const std::optional<std::string>& name) { return name ? Quoted(name) : std::string("the world"); };
  std::string text = "between " + body(joint->body1Name) + " and " + body(joint->body2Name);
  // A dashpot is a joint too and keeps the "between" text, with its own values added.
  if (const auto* dashpot = dynamic_cast<const ZR_HavokDashpot*>(joint))
    text += ", strength " + Number(dashpot->strength) + ", damping " + Number(dashpot->damping);
  return text;
}

void JointDetails(const ZR_Object& record, Json& entry) {
  const auto* joint = dynamic_cast<const ZR_HavokJoint*>(&record);
  if (!joint) return;
  // The order is kept, first body then second; null stands for the world.
  entry["bodies"] = {TextOrNull(joint->body1Name), TextOrNull(joint->body2Name)};
  if (const auto* dashpot = dynamic_cast<const ZR_HavokDashpot*>(joint))
    entry["dashpot"] = {{"strength", TextFloat(dashpot->strength)},
                        {"damping", TextFloat(dashpot->damping)},
                        {"allowInterpenetrations", dashpot->allowInterpenetrations != 0}};
}
