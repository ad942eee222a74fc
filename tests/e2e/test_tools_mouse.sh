#!/usr/bin/env bash
# The mouse on the planet: a left-button drag turns it without rebuilding it, the wheel brings it nearer
# and takes it away; a drag that starts on the GUI leaves the planet alone.
source "$(dirname "$0")/lib.sh"

# Pixels that differ between two screenshots in the planet's region.
changed_pixels() {
    local a b n
    a="$WORK/$(basename "$1" .png)-crop.png"
    b="$WORK/$(basename "$2" .png)-crop.png"
    convert "$1" -crop 900x900+500+50 +repage "$a"
    convert "$2" -crop 900x900+500+50 +repage "$b"
    n=$(compare -metric AE -fuzz 3% "$a" "$b" null: 2>&1 || true)
    n=${n%% *}
    echo "${n%.*}"
}

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
sleep 2

# How much erosion alone changes the picture over about as long as a drag takes.
screenshot "$WINDOW" "$WORK/idle1.png"
sleep 4.5
screenshot "$WINDOW" "$WORK/idle2.png"
idle=$(changed_pixels "$WORK/idle1.png" "$WORK/idle2.png")

drag 900 560 1000 500 # on the planet, clear of both windows
screenshot "$WINDOW" "$WORK/turned.png"
turned=$(changed_pixels "$WORK/idle2.png" "$WORK/turned.png")
echo "pixels changed by erosion alone: $idle, by the drag: $turned"
((turned > 3 * idle + 300)) || fail "dragging did not turn the planet ($idle -> $turned pixels changed)"
[[ $(timing_lines) == 1 ]] || fail "dragging rebuilt the planet"

# On the controls window's "Base Planet Variables:" line: Dear ImGui moves its window down a little, still
# clear of the planet's region, and the planet does not turn.
drag 150 156 150 236
screenshot "$WINDOW" "$WORK/gui-drag.png"
gui=$(changed_pixels "$WORK/turned.png" "$WORK/gui-drag.png")
echo "pixels changed by a drag on the GUI: $gui"
((gui <= 3 * idle + 300)) || fail "a drag on the GUI turned the planet ($gui pixels changed)"

base=$(planet_pixels "$WORK/gui-drag.png")
xdotool mousemove --window "$WINDOW" 950 500
for _ in $(seq 10); do xdotool click 4; sleep 0.15; done # 10 notches nearer
sleep 1
screenshot "$WINDOW" "$WORK/near.png"
near=$(planet_pixels "$WORK/near.png")
for _ in $(seq 20); do xdotool click 5; sleep 0.15; done # 20 notches farther
sleep 1
screenshot "$WINDOW" "$WORK/far.png"
far=$(planet_pixels "$WORK/far.png")
echo "planet pixels: $base, after the wheel nearer $near, farther $far"
((near > base * 2)) || fail "the wheel did not bring the planet nearer ($base -> $near pixels)"
((far < base)) || fail "the wheel did not take the planet away ($base -> $far pixels)"
[[ $(timing_lines) == 1 ]] || fail "the wheel rebuilt the planet"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
