#!/usr/bin/env bash
# Renders dist/icons/tolvane.svg to the PNG sizes the desktop's icon theme takes. Run again after
# changing the SVG and commit the PNGs (the build does not need an SVG renderer).
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../.."
for size in 16 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" dist/icons/tolvane.svg -o "dist/icons/tolvane-$size.png"
done
