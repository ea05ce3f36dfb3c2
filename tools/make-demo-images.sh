#!/usr/bin/env bash
# Draws the demo web's GIFs with ImageMagick; run again after changing a drawing.
set -euo pipefail
cd "$(dirname "$0")/../data/demo-web/images"
convert -size 200x60 xc:'#1d4e89' -fill '#f2c14e' -draw 'circle 30,30 30,8' \
  -fill white -draw 'polygon 70,45 90,15 110,45' -fill '#f2c14e' -draw 'rectangle 120,20 190,40' logo.gif
convert -size 32x32 xc:white -fill none -stroke '#1d4e89' -strokewidth 3 \
  -draw 'line 2,6 8,6' -draw 'line 8,6 12,22' -draw 'line 12,22 27,22' -draw 'line 27,22 29,10' -draw 'line 29,10 10,10' \
  -fill '#1d4e89' -draw 'circle 14,27 14,25' -draw 'circle 25,27 25,25' cart.gif
convert -size 32x32 xc:white -fill '#f2c14e' -stroke '#7a5c00' -draw 'circle 13,13 13,4' \
  -stroke '#7a5c00' -strokewidth 4 -draw 'line 19,19 29,29' search.gif
convert -size 120x80 gradient:'#f7f3e3'-'#d9c48a' -fill '#6b3e26' -draw 'rectangle 20,30 100,70' \
  -fill '#a0522d' -draw 'polygon 10,30 60,5 110,30' product.gif
convert -size 468x60 gradient:'#1d4e89'-'#4f86c6' -fill '#f2c14e' \
  -draw 'rectangle 10,10 50,50' -fill white -draw 'rectangle 70,25 450,35' banner.gif
