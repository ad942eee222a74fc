#!/usr/bin/env bash
# The mouse on the planet: a left-button drag turns it without rebuilding it, the wheel brings it nearer
# and takes it away; a drag that starts on the GUI leaves the planet alone.
source "$(dirname "$0")/lib.sh"

# Pixels that differ between two screenshots in the planet's region.
changed_pixels() {
    local a b n
    a="$WORK/$(basename "$1" .png)-crop.png"
    b="$WORK/$(basename "$2" .png)-crop.png"
    convert "$1" -gravity center -crop 900x900+0+0 +gravity +repage "$a"
    convert "$2" -gravity center -crop 900x900+0+0 +gravity +repage "$b"
    n=$(compare -metric AE -fuzz 3% "$a" "$b" null: 2>&1 || true)
    n=${n%% *}
    echo "${n%.*}"
}

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 3
read -r width height < <(window_size "$WINDOW")
middle=($((width / 2)) $((height / 2))) # where the planet is

# How much erosion alone changes the picture over as many frames as a drag takes.
screenshot "$WINDOW" "$WORK/idle1.png"
frames_drawn 13
screenshot "$WINDOW" "$WORK/idle2.png"
idle=$(changed_pixels "$WORK/idle1.png" "$WORK/idle2.png")

# On the planet, clear of both windows.
drag "$WINDOW" $((middle[0] - 50)) $((middle[1] + 60)) $((middle[0] + 50)) "${middle[1]}" || fail "the drag was not drawn"
screenshot "$WINDOW" "$WORK/turned.png"
turned=$(changed_pixels "$WORK/idle2.png" "$WORK/turned.png")
echo "pixels changed by erosion alone: $idle, by the drag: $turned"
((turned > 3 * idle + 300)) || fail "dragging did not turn the planet ($idle -> $turned pixels changed)"
[[ $(timing_lines) == 1 ]] || fail "dragging rebuilt the planet"

# On the controls window between two rows (the heading "Base Planet Variables:"), no widget: Dear ImGui
# moves its window down a little, still clear of the planet's region, and the planet does not turn.
widget_centre "Planet Radius"
above=("${WIDGET[@]}")
widget_centre "Noise Scale"
x=$((above[0] + 82)) y=$(((above[3] + WIDGET[1]) / 2))
drag "$WINDOW" "$x" "$y" "$x" $((y + 80)) || fail "the drag was not drawn"
screenshot "$WINDOW" "$WORK/gui-drag.png"
gui=$(changed_pixels "$WORK/turned.png" "$WORK/gui-drag.png")
echo "pixels changed by a drag on the GUI: $gui"
((gui <= 3 * idle + 300)) || fail "a drag on the GUI turned the planet ($gui pixels changed)"

base=$(planet_pixels "$WORK/gui-drag.png")
xdotool mousemove --window "$WINDOW" "${middle[@]}"
for _ in $(seq 10); do xdotool click 4; sleep 0.15; done # 10 notches nearer, as a hand turns the wheel
frames_drawn 3
screenshot "$WINDOW" "$WORK/near.png"
near=$(planet_pixels "$WORK/near.png")
for _ in $(seq 20); do xdotool click 5; sleep 0.15; done # 20 notches farther
frames_drawn 3
screenshot "$WINDOW" "$WORK/far.png"
far=$(planet_pixels "$WORK/far.png")
echo "planet pixels: $base, after the wheel nearer $near, farther $far"
((near > base * 2)) || fail "the wheel did not bring the planet nearer ($base -> $near pixels)"
((far < base)) || fail "the wheel did not take the planet away ($base -> $far pixels)"
[[ $(timing_lines) == 1 ]] || fail "the wheel rebuilt the planet"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
