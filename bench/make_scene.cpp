// make_scene FACES OUT: writes a generated scene file of about FACES faces (bench/scene_gen.h)
// and prints its counts: faces, vertices, texture vertices, file bytes, raw mesh bytes.
#include <cstdio>
#include <cstdlib>

#include "bench/scene_gen.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoll(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: make_scene FACES OUT.scene.json\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  const bench::SceneCounts c = bench::WriteScene(out, std::atoll(argv[1]));
  const long bytes = std::ftell(out);
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%lld %lld %lld %ld %lld\n", (long long)c.faces, (long long)c.vertices, (long long)c.texVertices, bytes,
              (long long)c.RawBytes());
  return 0;
}
