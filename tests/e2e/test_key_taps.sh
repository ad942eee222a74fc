#!/usr/bin/env bash
# A key pressed and released between two polls of the frame loop still counts: a 0.15 s tap of Escape
# right after start-up, while the first frames are slow, closes the window; a tap of W takes the planet
# away for a frame at least.
source "$(dirname "$0")/lib.sh"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
hold_key "$WINDOW" Escape 0.15
wait_for_exit "a tap of Escape just after start-up" 60
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after the Escape tap"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 3
screenshot "$WINDOW" "$WORK/before.png"
hold_key "$WINDOW" w 0.15
frames_drawn 3
screenshot "$WINDOW" "$WORK/after.png"
before=$(planet_pixels "$WORK/before.png")
after=$(planet_pixels "$WORK/after.png")
echo "planet pixels: $before, after a tap of W $after"
# A tap counts from the poll before the press to the poll after the release: at least its 0.15 s, so the
# planet goes from 5 to at least 5.45 units away, about 16 % fewer pixels.
((after * 100 < before * 97)) || fail "a tap of W did not move the planet ($before -> $after pixels)"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
