#include "format/settings.h"

ExportSettings exportSettings;
double unitScale = 1.0;
