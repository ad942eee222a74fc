#!/usr/bin/env bash
# Escape first leaves what the GUI has open: with a slider's Ctrl+click entry open it closes the entry
# (the value as it was, no rebuild); only the next Escape quits, even when the first was held for
# several frames.
source "$(dirname "$0")/lib.sh"

NOISE_SCALE=(140 177) # where the default layout puts the slider

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
sleep 2

xdotool mousemove --window "$WINDOW" "${NOISE_SCALE[@]}"
sleep 0.6
xdotool keydown ctrl
sleep 0.3
xdotool mousedown 1
sleep 0.6
xdotool mouseup 1
sleep 0.3
xdotool keyup ctrl
sleep 1

hold_key "$WINDOW" Escape 1
sleep 3
kill -0 "$GEODROME_PID" 2>/dev/null || fail "Escape in an open slider entry quit the program"
[[ $(timing_lines) == 1 ]] || fail "leaving the entry with Escape rebuilt the planet ($(timing_lines) timing lines)"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
