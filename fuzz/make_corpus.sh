#!/usr/bin/env bash
# Rebuilds the fuzz target's seed corpus from the exported examples: the binary form of every
# example scene and of the reader's test scenes. Usage: fuzz/make_corpus.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
tarvold="${1:-build}/tarvold"
out=fuzz/corpus
rm -f "$out"/*.zrf
mkdir -p "$out"
for scene in examples/*.scene.json tests/scenes/reader_*.scene.json; do
  name=$(basename "$scene" .scene.json)
  "$tarvold" export "$scene" -o "$out/$name.zrf" --format binary --quiet --config-dir "$out/.config"
  "$tarvold" export "$scene" -o "$out/${name}_d3d.zrf" --format binary --d3d --quiet --config-dir "$out/.config"
done
rm -rf "$out/.config"
ls -l "$out"
