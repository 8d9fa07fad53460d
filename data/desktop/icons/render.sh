#!/usr/bin/env bash
# Renders the icon's PNG sizes from the SVG (needs rsvg-convert, Debian's
# librsvg2-bin). The PNGs are committed, so building needs neither.
set -euo pipefail
cd "$(dirname "$0")"
svg=io.github.kx90.kx90.svg
for size in 16 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x$size/apps"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "hicolor/${size}x$size/apps/${svg%.svg}.png"
done
