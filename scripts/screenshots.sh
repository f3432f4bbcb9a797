#!/usr/bin/env bash
# Refreshes the screenshots of the plug-in's utility panel and preferences dialog in docs/:
# the Windows build's tarvold-host.exe runs under Wine on a virtual X display (Xvfb), and
# xwd takes each window, converted to PNG by ImageMagick. Needs the windows preset's build
# (scripts/screenshots.sh [BUILD], default build-windows) and the packages of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
for tool in Xvfb wine xwd convert; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done
[[ -f $build/tarvold-host.exe ]] || { echo "screenshots: no $build/tarvold-host.exe: cmake --preset windows && cmake --build --preset windows" >&2; exit 1; }

# A prefix of its own, with Wine's X11 driver, drawing the windows' frames itself (there is no
# window manager on the virtual display).
export WINEPREFIX=$PWD/$build/wine-x11 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
host=
cleanup() {
  [[ -n $host ]] && kill "$host" 2>/dev/null
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
if [[ ! -f $WINEPREFIX/.tarvold-prefix ]]; then
  wine wineboot --init >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  wineserver --wait
  touch "$WINEPREFIX/.tarvold-prefix"
fi

# shoot WINDOW-TITLE OUTPUT [tarvold-host options]: starts the host, waits for the window to be
# drawn, takes it, ends the host.
shoot() {
  local title=$1 out=$2
  shift 2
  wine "$build/tarvold-host.exe" --interactive --config-dir "$work" "$@" examples/showroom.scene.json \
    >"$work/host.log" 2>&1 &
  host=$!
  for _ in $(seq 1 60); do
    xwd -silent -name "$title" -out "$work/shot.xwd" 2>/dev/null && break
    sleep 0.5
  done
  sleep 2  # drawn in full
  xwd -silent -name "$title" -out "$work/shot.xwd" || { cat "$work/host.log" >&2; exit 1; }
  convert "$work/shot.xwd" -strip "$out"  # no dates: the same windows give the same file
  kill "$host" 2>/dev/null || true
  wait "$host" 2>/dev/null || true
  host=
  echo "screenshots: $out"
}

shoot "Utilities" docs/panel.png
shoot "Tarvold 3DSMax Exporter Preferences" docs/preferences.png --preferences
