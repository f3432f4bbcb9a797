#!/usr/bin/env bash
# tarvold export of a 10^6-face glTF against `assimp export` of the same file to OBJ, side by
# side in one run: both read it with the same library. Each is run TARVOLD_BENCH_RUNS times
# (default 3); the fastest run is shown with its peak memory (/usr/bin/time -v).
#   bench/interchange.sh [TARVOLD]   (default: build-bench/tarvold, else build/tarvold)
set -euo pipefail
cd "$(dirname "$0")/.."

tarvold=${1:-}
if [[ -z "$tarvold" ]]; then
  tarvold=build-bench/tarvold
  [[ -x "$tarvold" ]] || tarvold=build/tarvold
fi
runs=${TARVOLD_BENCH_RUNS:-3}
for tool in "$tarvold" assimp /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool not found (scripts/setup.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
python3 bench/make_grid_gltf.py "$work"

# The fastest of the runs of a command: "seconds peak-KB".
best() {
  local fastest="" memory=""
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    local t m
    t=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (k = 1; k <= n; ++k) s = s * 60 + p[k]; print s }' "$work/time")
    m=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")
    if [[ -z "$fastest" ]] || awk -v a="$t" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then fastest=$t memory=$m; fi
  done
  echo "$fastest $memory"
}

grid="$work/grid.gltf"
read -r assimp_s assimp_kb < <(best assimp export "$grid" "$work/grid.obj")
read -r binary_s binary_kb < <(best "$tarvold" export "$grid" -o "$work/grid.zrf" --format binary -q)
read -r text_s text_kb < <(best "$tarvold" export "$grid" -o "$work/grid_text.zrf" --format text -q)

echo "10^6 faces, $(du -h "$work/grid.bin" | cut -f1) of buffer; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-36s %8s %10s %8s\n' "command" "seconds" "peak MB" "ratio"
row() { printf '%-36s %8.2f %10.0f %8.2f\n' "$1" "$2" "$(($3 / 1024))" "$(awk -v a="$2" -v b="$assimp_s" 'BEGIN { print a / b }')"; }
row "assimp export grid.gltf grid.obj" "$assimp_s" "$assimp_kb"
row "tarvold export --format binary" "$binary_s" "$binary_kb"
row "tarvold export --format text" "$text_s" "$text_kb"

# Nodes of one name, as CAD exports have them ("Part" 10^5 times, each an instance of one
# triangle): every name after the first is numbered, which must not take longer per node as the
# nodes grow in number.
python3 - "$work/parts.gltf" <<'PY'
import base64, json, struct, sys
n = 100000
data = struct.pack('<9f', 0, 0, 0, 1, 0, 0, 0, 1, 0) + struct.pack('<3I', 0, 1, 2)
json.dump({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": list(range(n))}],
           "nodes": [{"name": "Part", "mesh": 0, "translation": [i % 1000, i // 1000, 0]} for i in range(n)],
           "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
           "buffers": [{"byteLength": len(data), "uri": "data:application/octet-stream;base64," + base64.b64encode(data).decode()}],
           "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12}],
           "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                         {"bufferView": 1, "componentType": 5125, "count": 3, "type": "SCALAR"}]}, open(sys.argv[1], "w"))
PY
parts="$work/parts.gltf"
read -r assimp_s assimp_kb < <(best assimp export "$parts" "$work/parts.obj")
read -r parts_s parts_kb < <(best "$tarvold" export "$parts" -o "$work/parts.zrf" --format binary -q)
echo
echo "10^5 nodes called \"Part\", each an instance of one triangle"
printf '%-36s %8s %10s %8s\n' "command" "seconds" "peak MB" "ratio"
row "assimp export parts.gltf parts.obj" "$assimp_s" "$assimp_kb"
row "tarvold export --format binary" "$parts_s" "$parts_kb"
