#!/usr/bin/env bash
# Exports every glTF 2, FBX, OBJ, COLLADA and 3DS model of Debian's assimp-testmodels with
# tarvold, each within a time limit, and reads every written model file back with tarvold info.
# A model must either be written and read back, or be refused with exit status 2 and a reason;
# a crash, a hang, another status or a model file that does not read back fails the sweep.
#   scripts/assimp_sweep.sh [TARVOLD] [MODELS]   (defaults: build/tarvold, /usr/share/assimp/models)
#   TARVOLD_SWEEP_SECONDS: the time limit of one export (default 60)
set -uo pipefail

tarvold=${1:-build/tarvold}
models=${2:-/usr/share/assimp/models}
limit=${TARVOLD_SWEEP_SECONDS:-60}
[[ -x "$tarvold" ]] || { echo "sweep: $tarvold is not built" >&2; exit 1; }
[[ -d "$models" ]] || { echo "sweep: $models not found (apt-get install assimp-testmodels)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"

total=0 written=0 refused=0 failed=0
while IFS= read -r -d '' model; do
  total=$((total + 1))
  out="$work/model.zrf"
  rm -f "$out"
  timeout "$limit" "$tarvold" export "$model" -o "$out" --format binary -q >"$work/out" 2>"$work/err"
  status=$?
  if [[ $status -eq 0 ]]; then
    if "$tarvold" info "$out" >/dev/null 2>"$work/info"; then
      written=$((written + 1))
    else
      failed=$((failed + 1))
      echo "FAILED (written, but info cannot read it back): $model: $(head -c 300 "$work/info")"
    fi
  elif [[ $status -eq 2 ]] && grep -q . "$work/err"; then
    refused=$((refused + 1))
    echo "refused: $(head -n 1 "$work/err")"
  else
    failed=$((failed + 1))
    [[ $status -eq 124 ]] && what="hung (over $limit s)" || what="exit status $status"
    echo "FAILED ($what): $model: $(head -c 300 "$work/err")"
  fi
done < <(find "$models/glTF2" "$models/FBX" "$models/OBJ" "$models/Collada" "$models/3DS" -type f \
           \( -iname '*.gltf' -o -iname '*.glb' -o -iname '*.fbx' -o -iname '*.obj' -o -iname '*.dae' \
              -o -iname '*.zae' -o -iname '*.3ds' \) -print0 | sort -z)

echo "sweep: $total models, $written written and read back, $refused refused with exit status 2, $failed failed"
[[ $failed -eq 0 ]]
