// The record types of the model file's object list, one row each: what reads one back, what
// the Direct3D pass does to it, and what tarvold info calls it. A new record type is a row here
// (and its record class in records/ or havok/); which scene object becomes which record is the
// export driver's classification.
#pragma once

#include <cstdint>
#include <span>

#include "format/object.h"

// How tarvold info describes a record: each kind has one summary line and one --json form.
enum class InfoKind { Mesh, Light, Camera, UserData, World, Collection, Solver, Joint };

struct RecordType {
  int32_t type;      // ZRID_...; its text form's name is ZR_TypeName (type)
  const char* kind;  // its kind in tarvold info and in --json ("geometry")
  // An empty record that reads one of this type from the object list (either form); none for a
  // record that only its owner reads (a solver's constraints).
  ZR_Object* (*make)();
  // Converts a gathered record to Direct3D axes in place; none when it holds nothing to convert
  // (or its owner converts it).
  void (*toDirect3D)(ZR_Object& record);
  InfoKind info;
};

// Every row.
std::span<const RecordType> RecordTypes();
// The row of a record type; none for a type that has none (the scene record, the lists).
const RecordType* FindRecordType(int32_t type);
