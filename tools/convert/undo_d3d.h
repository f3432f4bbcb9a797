// Undoing the Direct3D pass of a model file exported with --d3d: the records in the host's axes
// again, so that a scene made of them, exported with --d3d, gives the file's bytes.
#pragma once

#include <string>
#include <vector>

class ZR_ModelFile;

// Turns model's records back to the host's axes in place; notes names the transforms that could
// not be found exactly (the pass rebuilds them from angles, and not every matrix is one it makes).
void UndoDirect3D(ZR_ModelFile& model, std::vector<std::string>& notes);
