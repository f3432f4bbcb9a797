// Reading the text form of a model file (it begins with ZRA) into the records the binary form
// gives: every record the exporter writes, line by line as its Write writes it. Strict: the text
// must be exactly what the records write for what was read (it is written again and compared),
// so that a text file and the binary file of one export give the same records, and writing the
// records in text form gives the file's bytes back.
#pragma once

#include <cstddef>
#include <string>

class ZR_ModelFile;

// Reads the text form held in data into model. On failure returns false with error set to
// "line N: what was being read: what went wrong" (without the file's name); what was read
// before the failure stays in model.
bool ReadModelText(const char* data, size_t size, ZR_ModelFile& model, std::string& error);
