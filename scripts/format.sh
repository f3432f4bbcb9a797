#!/usr/bin/env bash
# Formats the C++ sources with clang-format (.clang-format at the root).
#   scripts/format.sh          rewrites every tracked .cpp/.h/.c file in place
#   scripts/format.sh --check  changes nothing; lists the files that differ and fails if any do
#   scripts/format.sh FILE...  rewrites just these files
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null 2>&1 || { echo "format.sh: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 3; }

if [[ ${1:-} == -h || ${1:-} == --help ]]; then sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0; fi
check=false
if [[ ${1:-} == --check ]]; then check=true; shift; fi
if (($# == 0)); then mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c'); else files=("$@"); fi

if [[ $check == false ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# clang-format names each file that differs in its warnings ("FILE:LINE:COL: error: ...").
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc 2>/dev/null || echo 2)" clang-format --dry-run -Werror 2>&1 >/dev/null |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if ((${#bad[@]})); then
  printf '%s\n' "${bad[@]}"
  echo "format.sh: ${#bad[@]} file(s) differ from .clang-format; scripts/format.sh rewrites them" >&2
  exit 1
fi
echo "format.sh: ${#files[@]} files follow .clang-format"
