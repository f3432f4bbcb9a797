#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own: scripts/wine.sh PREFIX PROGRAM [ARGS...]
# The prefix is made on first use with Wine's null graphics driver: windows are created and
# work, nothing needs a display. Wine's own messages are off (WINEDEBUG=-all) unless WINEDEBUG
# is set. The prefix's Wine server stays up 30 seconds after its last program (starting it
# costs seconds); it and Wine's services are started away from the caller's output, which a
# test runner waits on. `WINEPREFIX=PREFIX wineserver -k` ends them at once.
set -euo pipefail
prefix=$(realpath -m -- "$1")  # Wine takes an absolute prefix only
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
(
  flock 9  # ctest starts many programs at once
  if [[ ! -f $prefix/.tarvold-prefix ]]; then
    wine wineboot --init </dev/null >/dev/null 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1 9>&-
    wineserver --wait 9>&-
    touch "$prefix/.tarvold-prefix"
  fi
  # (They live on: they must not hold the lock either.)
  if wineserver -p30 </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&- || true  # the services and the desktop
  fi
) 9>"$prefix.lock"
exec wine "$@"
