#!/usr/bin/env bash
# The one test command: set-up, then build and run every test of the Windows build under Wine,
# with the default preset (which compares it with the Windows build) and again under
# AddressSanitizer + UndefinedBehaviorSanitizer. Any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TARVOLD_JOBS:-$(nproc 2>/dev/null || echo 2)}  # TARVOLD_JOBS: fewer on a shared machine

scripts/setup.sh

# == windows: the 32-bit Windows build (MinGW-w64), its tests under Wine in a prefix of the
# build folder. First, so that the default run compares its programs with the fresh Windows
# ones (test_windows_build: the same bytes from both builds, each other's preferences, the
# DLL's export table).
if command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1; then
  echo "== windows: configure, build, test"
  cmake --preset windows
  cmake --build --preset windows -j"$jobs"
  if command -v wine >/dev/null 2>&1; then
    ctest --preset windows -j"$jobs"
  else
    echo "== windows: tests skipped: no Wine"
  fi
else
  echo "== windows: skipped: no MinGW-w64 (g++-mingw-w64-i686)"
fi

for preset in default asan; do
  echo "== $preset: configure, build, test"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  # The comparison with the Windows build runs once, in the default build.
  exclude=()
  [[ $preset == asan ]] && exclude=(-LE windows)
  # A sanitizer report ends the process with an error, which fails its test.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset "$preset" -j"$jobs" "${exclude[@]}"
done
# The Windows tests' Wine server would linger a while; it is ours to end.
if [[ -d build-windows/wine ]] && command -v wineserver >/dev/null 2>&1; then
  WINEPREFIX=$PWD/build-windows/wine wineserver -k 2>/dev/null || true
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
