#!/usr/bin/env bash
# Takes docs/blender-export.png: Blender's export dialog of the add-on over the showcase scene,
# on a virtual X display (Xvfb), with Mesa's software renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/blender-export.png}
shot=$(mktemp -d)
trap 'rm -rf "$shot"' EXIT
export BLENDER_USER_SCRIPTS=$PWD/blender LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  blender --factory-startup --addons io_scene_tarvold --python blender/screenshot.py >"$0/blender.log" 2>&1 &
  pid=$!
  sleep "${TARVOLD_SHOT_WAIT:-12}"
  xwd -root -silent >"$0/screen.xwd"
  kill "$pid"; wait "$pid" 2>/dev/null || true; cp "$0/blender.log" /tmp/q_shot/ 2>/dev/null || true' "$shot"
convert "xwd:$shot/screen.xwd" "png:$out"
echo "wrote $out"
