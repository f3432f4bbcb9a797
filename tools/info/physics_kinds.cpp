#include "tools/info/physics_kinds.h"

#include <cstdio>

#include "havok/dashpot.h"
#include "havok/solver.h"
#include "tools/info/names.h"

namespace {

std::string Number(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

}  // namespace

std::string SolverSummary(const ZR_Object& record, const MaterialTable&) {
  const auto& solver = static_cast<const ZR_HavokConstraintSolver&>(record);
  return "threshold " + Number(solver.threshold) + ", collection " + Quoted(solver.collectionName) + ", " +
         Plural(solver.constraints.CountLinks(), "constraint", "constraints");
}

void SolverDetails(const ZR_Object& record, Json& entry) {
  const auto& solver = static_cast<const ZR_HavokConstraintSolver&>(record);
  Json constraints = Json::array();
  for (const ZR_Object* c = solver.constraints.head; c; c = c->next) {
    const RecordKind* kind = FindRecordKind(c->type);
    Json item = {{"type", c->type},
                 {"typeName", ZR_TypeName(c->type)},
                 {"kind", kind ? Json(kind->name) : Json()},
                 {"name", TextOrNull(c->name)}};
    JointDetails(*c, item);
    constraints.push_back(std::move(item));
  }
  entry["solver"] = {{"threshold", solver.threshold},
                     {"collection", TextOrNull(solver.collectionName)},
                     {"constraints", constraints}};
}

std::string JointSummary(const ZR_Object& record, const MaterialTable&) {
  const auto* joint = dynamic_cast<const ZR_HavokJoint*>(&record);
  if (!joint) return std::string();
  auto body = [](const std::optional<std::string>& name) { return name ? Quoted(name) : std::string("the world"); };
  std::string text = "between " + body(joint->body1Name) + " and " + body(joint->body2Name);
  if (const auto* dashpot = dynamic_cast<const ZR_HavokDashpot*>(joint))
    text += ", strength " + Number(dashpot->strength) + ", damping " + Number(dashpot->damping);
  return text;
}

void JointDetails(const ZR_Object& record, Json& entry) {
  const auto* joint = dynamic_cast<const ZR_HavokJoint*>(&record);
  if (!joint) return;
  entry["bodies"] = {TextOrNull(joint->body1Name), TextOrNull(joint->body2Name)};
  if (const auto* dashpot = dynamic_cast<const ZR_HavokDashpot*>(joint))
    entry["dashpot"] = {{"strength", dashpot->strength},
                        {"damping", dashpot->damping},
                        {"allowInterpenetrations", dashpot->allowInterpenetrations != 0}};
}
