// tarvold: the command line tool (placeholder until the export command lands).
#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "tarvold: no commands yet\n");
  return 2;
}
