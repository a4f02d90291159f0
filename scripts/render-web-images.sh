#!/usr/bin/env bash
# Renders the page's pictures from their SVG sources in art/ (rsvg-convert and
# ImageMagick). The results are committed; run this again after changing a source.
set -euo pipefail
cd "$(dirname "$0")/../web"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

rsvg-convert -w 256 -h 256 ../art/torvish-icon.svg -o torvish-icon.png
icons=()
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" ../art/torvish-icon.svg -o "$scratch/icon-$size.png"
  icons+=("$scratch/icon-$size.png")
done
node ../scripts/pack-ico.mjs favicon.ico "${icons[@]}"

rsvg-convert ../art/corvantis.svg -o "$scratch/corvantis.png"
convert "$scratch/corvantis.png" -strip -quality 90 corvantis.jpg
for name in garden-keeper river-keeper site-mountains; do
  rsvg-convert "../art/$name.svg" -o "$scratch/$name.png"
  convert "$scratch/$name.png" -strip -quality 88 "$name.webp"
done
