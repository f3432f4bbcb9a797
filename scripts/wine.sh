#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own: scripts/wine.sh PREFIX PROGRAM [ARGS...]
# The prefix is made on first use, under a lock (ctest starts many programs at once), with
# Wine's null graphics driver: windows are created and work, nothing needs a display. Wine's
# own messages are off (WINEDEBUG=-all) unless WINEDEBUG is set.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $prefix/.tarvold-prefix ]]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f $prefix/.tarvold-prefix ]]; then
    wine wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver --wait
    touch "$prefix/.tarvold-prefix"
  fi
  exec 9>&-
fi
exec wine "$@"
