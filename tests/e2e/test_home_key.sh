#!/usr/bin/env bash
# Home puts the planet back where it started: after W has taken it away and Q turned it, the planet fills
# the same pixels as at start-up.
source "$(dirname "$0")/lib.sh"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 3
screenshot "$WINDOW" "$WORK/start.png"
hold_key "$WINDOW" w 1
hold_key "$WINDOW" q 0.5
frames_drawn 3
screenshot "$WINDOW" "$WORK/away.png"
hold_key "$WINDOW" Home 0.15
frames_drawn 3
screenshot "$WINDOW" "$WORK/home.png"
start=$(planet_pixels "$WORK/start.png")
away=$(planet_pixels "$WORK/away.png")
home=$(planet_pixels "$WORK/home.png")
echo "planet pixels: at start $start, taken away $away, after Home $home"
((away * 100 < start * 80)) || fail "W did not take the planet away ($start -> $away pixels)"
# Erosion runs on meanwhile, so the same place means the same size within a percent, not the same bytes.
((home * 100 > start * 99 && home * 100 < start * 101)) || fail "Home did not bring the planet back ($start -> $home)"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
