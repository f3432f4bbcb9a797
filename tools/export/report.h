// What tarvold export prints about the scenes it exported.
#pragma once

#include <string>
#include <vector>

#include "tools/export/scene_export.h"

// "Wrote out.zrf and out_txt.zrf (both, 12 records, 3 materials)": the line of a single export.
std::string WroteLine(const SceneResult& result);
// "scenes/a.scene.json: wrote out/a.zrf (text, 12 records, 3 materials, 4567 bytes)": a batch's
// line for a scene that was written.
std::string BatchLine(const std::string& scene, const SceneResult& result);
// The lines of -v for a scene: its units and factor, every file written with its size.
std::string VerboseLines(const std::string& scene, int32_t units, const SceneResult& result);
// The bitmap copies of a batch's scenes that took one file name in a shared folder from
// different bitmap files (each scene keeps its own names apart, not those of the others): one
// information line for each, naming the copy, the bitmaps and their scenes.
std::vector<std::string> CopyClashes(const std::vector<std::string>& scenes, const std::vector<SceneResult>& results);
// "3 scenes: 2 written, 1 failed; 25 records, 81234 bytes, 0.42 s".
std::string SummaryLine(const std::vector<SceneResult>& results, double seconds);
