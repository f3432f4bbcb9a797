// Reading a model file (either form, or the standard input) for the dump and info commands.
#pragma once

#include <string>

#include "model/model_file.h"

// Reads path into model, in either form; "-" reads the standard input. The records' own reports (message boxes,
// debugger output) are collected while it reads instead of being shown one by one; on failure error is the one message
// to print, with those reports added when a record refused its data. A read that succeeds while a record reported a
// failure is a failure too: a dropped member is lost data. bytes, when given, receives the file's bytes.
bool ReadModelForCommand(const std::string& path, ZR_ModelFile& model, std::string& error,
                         std::string* bytes = nullptr);
