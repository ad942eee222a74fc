#!/usr/bin/env bash
# The picture changes while erosion runs with nothing touched; holding W takes the planet away and
# holding S brings it nearer.
source "$(dirname "$0")/lib.sh"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
sleep 2
screenshot "$WINDOW" "$WORK/first.png"
sleep 4
screenshot "$WINDOW" "$WORK/second.png"
convert "$WORK/first.png" -crop 900x900+500+50 +repage "$WORK/first-planet.png"
convert "$WORK/second.png" -crop 900x900+500+50 +repage "$WORK/second-planet.png"
changed=$(compare -metric AE -fuzz 1% "$WORK/first-planet.png" "$WORK/second-planet.png" null: 2>&1 || true)
changed=${changed%% *}
((${changed%.*} > 50)) || fail "erosion did not change the picture ($changed pixels differ)"

# Away first: a slow frame can stretch a held key's effect, and moving away can never carry the
# planet past the camera.
base=$(planet_pixels "$WORK/second.png")
hold_key "$WINDOW" w 1.0 # 3 units a second: from 5 to about 8 units from the camera
sleep 1
screenshot "$WINDOW" "$WORK/far.png"
far=$(planet_pixels "$WORK/far.png")
echo "planet pixels: $base, farther $far"
((far * 10 < base * 7)) || fail "holding W did not take the planet away ($base -> $far pixels)"

hold_key "$WINDOW" s 0.8 # back to about 5.6 units: still clear of the camera if a slow frame stretches it
sleep 1
screenshot "$WINDOW" "$WORK/near.png"
near=$(planet_pixels "$WORK/near.png")
echo "planet pixels: nearer again $near"
((near * 10 > far * 13)) || fail "holding S did not bring the planet nearer ($far -> $near pixels)"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
