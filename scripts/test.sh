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

# == fuzz: a bounded run of the model file reader's fuzz target goes here.

echo "== all tests passed"
