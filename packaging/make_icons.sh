#!/usr/bin/env bash
# Redraws the menu icons in packaging/icons/ from the programs' own 32x32 pictures (the drawn files are
# kept in the tree, so building needs no image tools). Needs ImageMagick's /usr/bin/convert.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for pair in OstrelFrm:ostrel OstrelAdminFrm:ostrel-admin; do
  picture=${pair%%:*} icon=${pair##*:}
  for size in 32 64 128 256; do
    # Whole multiples with point sampling keep the pixel drawing sharp.
    /usr/bin/convert "$root/pictures/$picture.xpm" -filter point -resize "${size}x${size}" \
      "PNG32:$root/packaging/icons/$icon-$size.png"
  done
done
