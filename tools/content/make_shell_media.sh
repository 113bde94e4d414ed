#!/usr/bin/env bash
# Writes the shell's placeholder media into content/: the forty level loading cards
# "Loading<n>" and answer pictures "Tip<n>" (n = level value, labelled with the level's number
# as players count it), the background music "bgm_" and the five effects.
# Usage: tools/content/make_shell_media.sh [PACKER]   (default: build/tools/packer; build it
# first with `cmake --build build --target packer`). Re-running gives the same files.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
packer=${1:-$root/build/tools/packer}
if [ ! -x "$packer" ]; then
  echo "make_shell_media: no packer at $packer (cmake --build build --target packer)" >&2
  exit 1
fi
textures=$root/content/textures
sounds=$root/content/sounds

# Neighbouring levels get different colours so a wrong card is easy to spot.
card_colours=(F2C14E 7FB8E6 9ED38A E69A8D B9A3E3)
tip_colours=(FFF3C4 D6ECFA DDF2D1 F8DAD4 E8DFF7)
for n in $(seq 0 39); do
  level=$((n + 1))
  "$packer" picture "$textures/Loading$n.png" 560 360 rounded "${card_colours[$((n % 5))]}" "level-$level"
  "$packer" picture "$textures/Tip$n.png" 480 320 frame "${tip_colours[$((n % 5))]}" "tip-$level"
done

# name seconds hz: a low bed that loops, then short effects each at its own pitch.
while read -r name seconds hz; do
  "$packer" tone "$sounds/$name.wav" "$seconds" "$hz"
done <<'TONES'
bgm_ 3 262
effect_button 0.08 1200
effect_pickup 0.2 880
effect_failed 0.6 196
effect_success 0.5 660
effect_wakeup 0.8 523
TONES
