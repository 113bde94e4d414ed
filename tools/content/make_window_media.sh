#!/usr/bin/env bash
# Writes the windows' placeholder pictures into content/textures/ with the packer's picture
# command. Usage: tools/content/make_window_media.sh [BUILD_DIR]  (default: build)
# Every name starts with "ui_", so the windows' pictures never meet the level and item ones.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build"}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
packer="$build/tools/packer"
[ -x "$packer" ] || cmake --build "$build" --target packer
out="$root/content/textures"

# name width height shape colour label
while read -r name w h shape rgb label; do
  [ -z "$name" ] && continue
  case "$name" in \#*) continue ;; esac
  "$packer" picture "$out/$name.png" "$w" "$h" "$shape" "$rgb" "$label"
done <<'TABLE'
# start window
ui_start_bg          640 1136 frame   5B8DEF start_bg
ui_title             480  200 rounded F2B33D title
ui_btn_start         280  100 rounded 4CAF50 start
ui_btn_sound_on       96   96 disc    4CAF50 sound_on
ui_btn_sound_off      96   96 disc    9E9E9E sound_off
ui_btn_like           96   96 disc    E91E63 like
ui_btn_more          200   80 rounded 3F51B5 more
ui_btn_removead       96   96 disc    FF9800 no_ad
ui_btn_tip            96   96 disc    FFC107 tip
ui_btn_dev           120   60 frame   607D8B dev
ui_select_bg         640 1136 frame   2E4A7D levels
ui_level             200  140 rounded 8BC34A level
ui_page_next          96   96 disc    03A9F4 page_next
ui_page_pre           96   96 disc    03A9F4 page_pre
ui_btn_close          80   80 disc    F44336 close
# level window
ui_arrow_left         80  160 rounded 00BCD4 left
ui_arrow_right        80  160 rounded 00BCD4 right
ui_btn_menu           96   96 disc    795548 menu
ui_btn_help           96   96 disc    FFC107 help
ui_menu_bg           150  760 rounded 5D4037 menu
ui_btn_home          110  110 disc    009688 home
ui_btn_restart       110  110 disc    673AB7 restart
ui_btn_exchange      110  110 disc    FF5722 swap
ui_btn_spring        110  110 disc    CDDC39 spring
ui_click_effect       80   80 disc    FFFFFF tap
ui_loading_card      560  560 rounded 90A4AE loading
# end windows
ui_wakeup_sleep      480  480 rounded 7986CB asleep
ui_wakeup_half       480  480 rounded 9575CD waking
ui_wakeup_awake      480  480 rounded FFB74D awake
ui_z                  64   64 disc    FFFFFF Z
ui_dance             480  480 rounded BA68C8 dance
ui_cry               480  480 rounded 64B5F6 cry
ui_result_success    480  140 rounded 43A047 success
ui_result_failed     480  140 rounded E53935 failed
ui_result_rays       600  600 disc    FFF176 rays
ui_result_sleeping   400  400 rounded 5C6BC0 still_asleep
ui_btn_next          200   90 rounded 43A047 next
ui_btn_over          200   90 rounded FB8C00 over
ui_btn_hint          200   90 rounded FFC107 hint
# dialogs
ui_dialog            560  720 rounded ECEFF1 dialog
ui_btn_ok            200   80 rounded 43A047 ok
ui_btn_yes           200   80 rounded 43A047 yes
ui_btn_no            200   80 rounded 9E9E9E cancel
ui_btn_video         320   90 rounded 1E88E5 video
ui_icon_video         56   56 disc    D32F2F ad
ui_btn_buy           240   80 rounded FB8C00 buy
ui_btn_restore       240   80 rounded 78909C restore
ui_btn_continue      240   90 rounded 43A047 continue
TABLE
