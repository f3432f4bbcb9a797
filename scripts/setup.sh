#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. As root it installs what is
# missing (quick when everything is there); otherwise it prints the commands to run. Wine's
# 32-bit part (wine32) needs Debian's i386 architecture, which it adds first.
set -euo pipefail

packages=(
  cmake ninja-build g++ python3
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  nlohmann-json3-dev libcli11-dev libtinygltf-dev libstb-dev
  libassimp-dev assimp-utils assimp-testmodels time
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-i686 wine wine32:i386
  dpkg-dev pkgconf libz-mingw-w64-dev libdraco-dev libstb-dev libutfcpp-dev unzip
  xvfb imagemagick x11-apps
  blender python3-numpy
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "setup: every package is installed"
  exit 0
fi

needs_i386=false
for p in "${missing[@]}"; do
  [[ $p == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386 && needs_i386=true
done

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: missing packages; install them with:"
  $needs_i386 && echo "  sudo dpkg --add-architecture i386"
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if $needs_i386; then
  echo "setup: adding the i386 architecture (for wine32)"
  dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
