#!/usr/bin/env bash
# Draws the web app's icons from the game's own icon (desktop/linux/icons/scalable, made by
# desktop/linux/make-icons.py) into web/shell/: the page's icon.svg, PNGs at 192 and 512 px
# for the manifest, and a maskable one (the icon inside the middle 70 %, on its own pink to the
# edges, so a launcher may cut it to any shape). The PNGs are committed: building the site
# needs none of this. Needs rsvg-convert (scripts/install-art-deps.sh installs it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source_svg="$root/desktop/linux/icons/scalable/org.sugarswap.SugarSwap.svg"
out="$root/web/shell"
cp "$source_svg" "$out/icon.svg"
rsvg-convert -w 192 -h 192 "$source_svg" -o "$out/icon-192.png"
rsvg-convert -w 512 -h 512 "$source_svg" -o "$out/icon-512.png"
# The maskable icon: the drawing's own <svg> nested, scaled into the safe zone.
inner="$(sed -e 's/<svg [^>]*>//' -e 's#</svg>##' "$source_svg")"
cat > "$out/maskable.tmp.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
<defs><linearGradient id="mask-bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ff5fa2"/><stop offset="1" stop-color="#f0388a"/></linearGradient></defs>
<rect width="512" height="512" fill="url(#mask-bg)"/>
<g transform="translate(76.8 76.8) scale(1.4)">$inner</g>
</svg>
SVG
rsvg-convert -w 512 -h 512 "$out/maskable.tmp.svg" -o "$out/icon-maskable-512.png"
rm "$out/maskable.tmp.svg"
