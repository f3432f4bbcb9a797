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
# ones (test_windows: the same bytes from both builds, each other's preferences, the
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

# == install: the Linux install (cmake --install) moved to another folder, and the Windows
# package (CPack's zip) unzipped elsewhere and run under Wine in a fresh prefix without a
# display, export the glTF showroom to the same bytes; CPack's .deb and .tar.gz are made too.
echo "== install: the Linux install moved, the Windows package unzipped"
installed=$(mktemp -d)
cmake --install build --prefix "$installed/linux" >/dev/null
mv "$installed/linux" "$installed/moved"
"$installed/moved/bin/tarvold" --version
"$installed/moved/bin/tarvold" export examples/showroom.gltf -o "$installed/linux.zrf" --no-prefs -q
(cd build && cpack -G "DEB;TGZ" >/dev/null)
ls -l build/packages/*.deb build/packages/*.tar.gz
if [[ -f build-windows/tarvold.exe ]] && command -v wine >/dev/null 2>&1; then
  (cd build-windows && cpack -G ZIP >/dev/null)
  ls -l build-windows/packages/*.zip
  mkdir "$installed/windows"
  unzip -q build-windows/packages/tarvold-*-win32.zip -d "$installed/windows"
  env -u DISPLAY scripts/wine.sh "$installed/wine" "$installed"/windows/tarvold-*-win32/tarvold.exe \
    export examples/showroom.gltf -o "$installed/windows.zrf" --no-prefs -q
  WINEPREFIX=$installed/wine wineserver -k 2>/dev/null || true
  cmp "$installed/linux.zrf" "$installed/windows.zrf"
  echo "== install: both write the same $(stat -c %s "$installed/linux.zrf") bytes"
else
  echo "== install: the Windows package skipped (no Windows build or no Wine)"
fi
rm -rf "$installed"

# == sweep: every glTF 2, FBX, OBJ, COLLADA and 3DS model of assimp-testmodels is exported and
# read back, or refused with exit status 2; none may crash or hang.
if [[ -d /usr/share/assimp/models ]]; then
  echo "== sweep: assimp-testmodels"
  scripts/assimp_sweep.sh build/tarvold | tail -n 1
else
  echo "== sweep: skipped (assimp-testmodels is not installed)"
fi

# == fuzz: bounded runs of the two libFuzzer targets when clang++ with libFuzzer and the address
# and undefined-behaviour sanitizer runtimes is installed: the model file reader, from the seed
# corpus of exported examples (fuzz/make_corpus.sh), and the scene loader with the export of
# what it loads, from the example and test scenes. TARVOLD_FUZZ_SECONDS is the time of both
# together (default 60), shared evenly. New inputs go to a scratch folder; a crash leaves its
# input in build-fuzz/ and fails the run.
fuzz_seconds=${TARVOLD_FUZZ_SECONDS:-60}
fuzz_each=$(( fuzz_seconds / 2 > 0 ? fuzz_seconds / 2 : 1 ))
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT

# fuzz TARGET MALLOC_LIMIT_MB SEEDS... : runs the target for fuzz_each seconds from a copy of
# the seeds; a single allocation above the limit is a failure.
fuzz() {
  local target=$1 limit=$2 log=build-fuzz/$1.log
  shift 2
  mkdir -p "$probe/$target"
  cp "$@" "$probe/$target"/
  echo "== fuzz: $target for $fuzz_each seconds"
  if build-fuzz/"$target" -max_total_time="$fuzz_each" -malloc_limit_mb="$limit" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix=build-fuzz/"$target"- -print_final_stats=1 "$probe/$target" >"$log" 2>&1; then
    tail -n 5 "$log"
  else
    tail -n 60 "$log"
    echo "== fuzz: $target failed; its input is in build-fuzz/ ($target-crash-*, -leak-*, -timeout-*, -oom-*), the log in $log"
    exit 1
  fi
}

if command -v clang++ >/dev/null 2>&1 &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe/probe" >/dev/null 2>&1; then
  rm -f "$probe/probe"
  cmake --preset fuzz
  cmake --build --preset fuzz -j"$jobs" --target fuzz_reader fuzz_scene
  fuzz fuzz_reader 128 fuzz/corpus/*.zrf
  fuzz fuzz_scene 512 examples/*.scene.json tests/scenes/*.scene.json
else
  echo "== fuzz: skipped (clang++ with libFuzzer and the sanitizer runtimes is not installed)"
fi

echo "== all tests passed"
