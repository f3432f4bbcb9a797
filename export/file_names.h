// Names of the files one export writes.
#pragma once

#include <string>

// The text file's name in the Both form: "_txt" before the extension of the file name part
// ("C:\models\car.zrf" gives "C:\models\car_txt.zrf"); a dot in a folder name is not an
// extension, and a name without an extension gets "_txt" at its end.
std::string TextFileName(const std::string& modelFileName);
