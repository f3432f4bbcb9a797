// tarvold export: runs the export driver on a scene file (being built).
#include <cstdio>

#include "tools/commands.h"

int RunExport(int argc, char** argv) {
  std::fprintf(stderr, "tarvold export: not available yet\n");
  return kExitUsage;
}
