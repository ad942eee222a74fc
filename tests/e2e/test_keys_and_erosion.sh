#!/usr/bin/env bash
# The picture changes while erosion runs with nothing touched; holding W takes the planet away and
# holding S brings it nearer.
source "$(dirname "$0")/lib.sh"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 3
screenshot "$WINDOW" "$WORK/first.png"
frames_drawn 10 # ten batches of droplets
screenshot "$WINDOW" "$WORK/second.png"
convert "$WORK/first.png" -gravity center -crop 900x900+0+0 +gravity +repage "$WORK/first-planet.png"
convert "$WORK/second.png" -gravity center -crop 900x900+0+0 +gravity +repage "$WORK/second-planet.png"
changed=$(compare -metric AE -fuzz 1% "$WORK/first-planet.png" "$WORK/second-planet.png" null: 2>&1 || true)
changed=${changed%% *}
((${changed%.*} > 50)) || fail "erosion did not change the picture ($changed pixels differ)"

# A key counts from the poll before its press to the poll after its release, so a hold moves the planet
# for at least its own length and at most two frames more. Away first, for long; then nearer, briefly:
# the planet cannot come back past the camera unless frames take over 1.2 s.
base=$(planet_pixels "$WORK/second.png")
hold_key "$WINDOW" w 1.5 # 3 units a second: from 5 to at least 9.5 units from the camera
frames_drawn 3
screenshot "$WINDOW" "$WORK/far.png"
far=$(planet_pixels "$WORK/far.png")
echo "planet pixels: $base, farther $far"
((far * 10 < base * 4)) || fail "holding W did not take the planet away ($base -> $far pixels)"

hold_key "$WINDOW" s 0.3 # at least 0.9 units nearer
frames_drawn 3
screenshot "$WINDOW" "$WORK/near.png"
near=$(planet_pixels "$WORK/near.png")
echo "planet pixels: nearer again $near"
((near * 100 > far * 103)) || fail "holding S did not bring the planet nearer ($far -> $near pixels)"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
