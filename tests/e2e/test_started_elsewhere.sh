#!/usr/bin/env bash
# Started from a folder without Resources/ (not the source tree), the program finds the shaders beside
# its executable and draws the planet, with no word of a missing file.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/elsewhere"
start_geodrome "$WORK/elsewhere"
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 3
screenshot "$WINDOW" "$WORK/shot.png"
pixels=$(planet_pixels "$WORK/shot.png")
echo "planet pixels: $pixels"
((pixels > 5000)) || fail "no planet on screen when started elsewhere"
if grep -E "Shaders not found|Failed to open shader file|Failed to link" "$WORK/out.log"; then
    fail "a shader was missed"
fi
quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
