#!/usr/bin/env bash
# Rebuilds the reader fuzz targets' seed corpora from the exported examples: the binary form
# (corpus/) and the text form (corpus_text/) of every example scene and of the reader's test
# scenes. Usage: fuzz/make_corpus.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
tarvold="${1:-build}/tarvold"
out=fuzz/corpus
text=fuzz/corpus_text
rm -f "$out"/*.zrf "$text"/*.zrf
mkdir -p "$out" "$text"
for scene in examples/*.scene.json tests/scenes/reader_*.scene.json; do
  name=$(basename "$scene" .scene.json)
  "$tarvold" export "$scene" -o "$out/$name.zrf" --format binary --quiet --config-dir "$out/.config"
  "$tarvold" export "$scene" -o "$out/${name}_d3d.zrf" --format binary --d3d --quiet --config-dir "$out/.config"
  "$tarvold" export "$scene" -o "$text/$name.zrf" --format text --quiet --config-dir "$out/.config"
done
rm -rf "$out/.config"
ls -l "$out" "$text"
