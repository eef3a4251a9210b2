#!/usr/bin/env bash
# Installs the Debian packages the asset build needs (tools/assets/build.sh).
# Only needed to rebuild art, fonts and sounds: the built files are committed,
# so building and running the game does not need any of this.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PKGS=(
  librsvg2-bin        # rsvg-convert: renders our SVG drawings
  python3-pil         # packs atlases, rasterises glyphs, writes the contact sheet
  python3-numpy       # sound synthesis (seeded noise) and pixel work
  lame                # mp3 encoding at a fixed bitrate
  sox                 # measures loudness, peaks and the music loop's seam (docs/assets.md)
  fonts-mplus         # heavy rounded-corner sans for numbers (free licence)
  fonts-leckerli-one  # fat friendly display face for titles (SIL OFL)
  fonts-dejavu-core   # fallback for any glyph the display faces lack
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
