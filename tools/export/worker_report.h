// A batch worker's result, as it travels from the worker process to the batch: fields of the
// form "key LENGTH\nBYTES\n", so that any byte of a path or a message goes through unchanged.
#pragma once

#include <string>

#include "tools/export/scene_export.h"

std::string EncodeResult(const SceneResult& result);
// False when text is not a whole report (a worker that ended early).
bool DecodeResult(const std::string& text, SceneResult& result);
