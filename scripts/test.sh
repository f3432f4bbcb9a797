#!/usr/bin/env bash
# The one test command: set-up, then build and run every test with the default preset and
# again under AddressSanitizer + UndefinedBehaviorSanitizer. Any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

scripts/setup.sh

for preset in default asan; do
  echo "== $preset: configure, build, test"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  # A sanitizer report ends the process with an error, which fails its test.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset "$preset" -j"$jobs"
done

# == sweep: every glTF 2, FBX, OBJ, COLLADA and 3DS model of assimp-testmodels is exported and
# read back, or refused with exit status 2; none may crash or hang.
if [[ -d /usr/share/assimp/models ]]; then
  echo "== sweep: assimp-testmodels"
  scripts/assimp_sweep.sh build/tarvold | tail -n 1
else
  echo "== sweep: skipped (assimp-testmodels is not installed)"
fi

# == fuzz: a bounded run of the model file reader's libFuzzer target, from the seed corpus made
# of exported examples (fuzz/make_corpus.sh), when clang++ with libFuzzer and the address and
# undefined-behaviour sanitizer runtimes is installed.
# TARVOLD_FUZZ_SECONDS sets the time (default 60). New inputs go to a scratch folder; a crash
# leaves its input in build-fuzz/ and fails the run.
fuzz_seconds=${TARVOLD_FUZZ_SECONDS:-60}
probe=$(mktemp -d)
if command -v clang++ >/dev/null 2>&1 &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe/probe" >/dev/null 2>&1; then
  rm -f "$probe/probe"
  echo "== fuzz: fuzz_reader for $fuzz_seconds seconds"
  cmake --preset fuzz
  cmake --build --preset fuzz -j"$jobs" --target fuzz_reader
  cp fuzz/corpus/*.zrf "$probe"/
  log=build-fuzz/fuzz_reader.log
  if build-fuzz/fuzz_reader -max_total_time="$fuzz_seconds" -malloc_limit_mb=128 -timeout=10 \
       -artifact_prefix=build-fuzz/ -print_final_stats=1 "$probe" >"$log" 2>&1; then
    rm -rf "$probe"
    tail -n 5 "$log"
  else
    rm -rf "$probe"
    tail -n 60 "$log"
    echo "== fuzz: fuzz_reader failed; its input is in build-fuzz/ (crash-*, leak-*, timeout-*), the log in $log"
    exit 1
  fi
else
  rm -rf "$probe"
  echo "== fuzz: skipped (clang++ with libFuzzer and the sanitizer runtimes is not installed)"
fi

echo "== all tests passed"
