#!/usr/bin/env bash
# Through the real window: dragging a terrain slider regenerates the planet (one "Time Taken: " line);
# dragging "Planet Radius" regenerates nothing and makes the planet larger on screen.
source "$(dirname "$0")/lib.sh"

# Where the default layout puts the sliders (the controls window opens at (60, 60)).
NOISE_SCALE_Y=177
RADIUS_Y=120

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
sleep 2
[[ $(timing_lines) == 1 ]] || fail "expected one timing line after start-up"

drag 140 "$NOISE_SCALE_Y" 230 "$NOISE_SCALE_Y"
wait_for_text "$WORK/out.log" "$(printf 'Time Taken: ')" 60
sleep 3
count=$(timing_lines)
((count >= 2)) || fail "dragging Noise Scale did not regenerate (timing lines: $count)"

screenshot "$WINDOW" "$WORK/before.png"
before=$(planet_pixels "$WORK/before.png")
drag 86 "$RADIUS_Y" 160 "$RADIUS_Y"
sleep 2
screenshot "$WINDOW" "$WORK/after.png"
after=$(planet_pixels "$WORK/after.png")
[[ $(timing_lines) == "$count" ]] || fail "dragging Planet Radius regenerated the planet"
echo "planet pixels before and after the radius drag: $before -> $after"
((after > before * 2)) || fail "the planet did not grow on screen ($before -> $after pixels)"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
