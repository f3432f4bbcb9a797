// A mesh record as a scene file's mesh object that the host builds into the same record: the
// corners in the host's order, and smoothing groups (or specified normals) that give the
// record's normals.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

class ZR_Mesh;

// What makes the mesh unusable in a scene file: a corner naming a vertex, texture vertex or colour
// that is not there ("face 3 names vertex 9 of 8"), a count that disagrees with its array;
// empty when it is sound.
std::string MeshProblem(const ZR_Mesh& mesh);

// mirrored: the node's transform mirrors, so the record holds each face's corners backwards.
// problem is set when some of the record's normals cannot be given back.
nlohmann::ordered_json MeshJson(const ZR_Mesh& mesh, bool mirrored, std::string& problem);
