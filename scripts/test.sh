#!/usr/bin/env bash
# The one test command.
#   scripts/test.sh        the full run CI does: set-up, then build and run every test of the
#                          Windows build under Wine, with the default preset (which compares it
#                          with the Windows build) and again under AddressSanitizer +
#                          UndefinedBehaviorSanitizer, the assimp-testmodels sweep and bounded
#                          fuzzing, after the check that the sources follow .clang-format.
#                          Any failure fails the run.
#   scripts/test.sh quick  a developer's loop: the format check, the default build and its tests
#                          (without the comparison with the Windows build) and a few seconds of
#                          fuzzing.
# Every build treats warnings as errors. A stage whose tools are missing says so and is skipped
# when the set-up could not install them (not root); under CI (CI=true) it fails instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-full}
case $mode in
  full | quick) ;;
  -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "test.sh: unknown mode '$mode' (full or quick)" >&2; exit 2 ;;
esac

jobs=${TARVOLD_JOBS:-$(nproc 2>/dev/null || echo 2)}  # TARVOLD_JOBS: fewer on a shared machine
ci=${CI:-false}

# missing WHAT: a stage cannot run for want of WHAT; skipped, or a failure under CI.
missing() {
  if [[ $ci == true ]]; then
    echo "== $1: FAILED: $2 is missing on the CI machine (scripts/setup.sh installs it)"
    exit 1
  fi
  echo "== $1: skipped: $2 is missing (scripts/setup.sh installs it as root)"
}

if ! scripts/setup.sh; then
  [[ $ci == true || $(id -u) -eq 0 ]] && { echo "== setup failed"; exit 1; }
  echo "== setup: not every package is installed; the stages that need them are skipped"
fi

# == format: the C++ sources follow .clang-format (scripts/format.sh rewrites them).
if command -v clang-format >/dev/null 2>&1; then
  echo "== format: clang-format --dry-run"
  scripts/format.sh --check
else
  missing format "clang-format"
fi

# configure PRESET: configures a preset for this run (warnings are errors).
configure() { cmake --preset "$1" -DTARVOLD_WERROR=ON; }

# run_tests PRESET [CTEST ARGS...]: a sanitizer report ends the process with an error, which
# fails its test.
run_tests() {
  local preset=$1
  shift
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset "$preset" -j"$jobs" "$@"
}

fuzz_seconds=${TARVOLD_FUZZ_SECONDS:-60}
presets=(default asan)
if [[ $mode == quick ]]; then
  fuzz_seconds=${TARVOLD_FUZZ_SECONDS:-10}
  presets=(default)
fi

# == windows: the 32-bit Windows build (MinGW-w64), its tests under Wine in a prefix of the
# build folder. First, so that the default run compares its programs with the fresh Windows
# ones (test_windows: the same bytes from both builds, each other's preferences, the DLL's
# export table).
if [[ $mode == full ]]; then
  if command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1; then
    echo "== windows: configure, build, test"
    configure windows
    cmake --build --preset windows -j"$jobs"
    if command -v wine >/dev/null 2>&1; then
      ctest --preset windows -j"$jobs"
    else
      missing "windows: tests" "Wine (wine, wine32)"
    fi
  else
    missing windows "MinGW-w64 (g++-mingw-w64-i686)"
  fi
fi

for preset in "${presets[@]}"; do
  echo "== $preset: configure, build, test"
  configure "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  # The comparison with the Windows build runs once, in the full run's default build.
  exclude=()
  [[ $preset == asan || $mode == quick ]] && exclude=(-LE windows)
  run_tests "$preset" "${exclude[@]}"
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
if [[ $mode == full ]]; then
  if [[ -d /usr/share/assimp/models ]]; then
    echo "== sweep: assimp-testmodels"
    scripts/assimp_sweep.sh build/tarvold | tail -n 1
  else
    missing sweep "assimp-testmodels"
  fi
fi

# == fuzz: bounded runs of the three libFuzzer targets when clang++ with libFuzzer and the address
# and undefined-behaviour sanitizer runtimes is installed: the model file reader and the text
# form's reader, from the seed corpora of exported examples (fuzz/make_corpus.sh), and the scene
# loader with the export of what it loads, from the example and test scenes.
# TARVOLD_FUZZ_SECONDS is the time of all together (default 60; 10 in a quick run), shared
# evenly. New inputs go to a scratch folder; a crash leaves its input in build-fuzz/ and fails the
# run.
fuzz_each=$(( fuzz_seconds / 3 > 0 ? fuzz_seconds / 3 : 1 ))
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
  configure fuzz
  cmake --build --preset fuzz -j"$jobs" --target fuzz_reader fuzz_text_reader fuzz_scene
  fuzz fuzz_reader 128 fuzz/corpus/*.zrf
  fuzz fuzz_text_reader 128 fuzz/corpus_text/*.zrf
  fuzz fuzz_scene 512 examples/*.scene.json tests/scenes/*.scene.json
else
  missing fuzz "clang++ with libFuzzer and the sanitizer runtimes (clang, libclang-rt-14-dev)"
fi

echo "== all tests passed ($mode)"
