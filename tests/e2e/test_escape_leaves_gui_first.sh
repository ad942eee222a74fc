#!/usr/bin/env bash
# Escape first leaves what the GUI has open: with a slider's Ctrl+click entry open it closes the entry
# (the value as it was, no rebuild), and while a slider is dragged it does nothing; only an Escape with
# nothing open or held quits, even when the one before was held for several frames.
source "$(dirname "$0")/lib.sh"

NOISE_SCALE=(140 177) # where the default layout puts the sliders
NOISE_PERSISTENCE=(140 268) # another: a slider once Ctrl+clicked stays the text entry's owner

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

xdotool mousemove --window "$WINDOW" "${NOISE_PERSISTENCE[@]}"
sleep 0.6
before=$(timing_lines)
xdotool mousedown 1
sleep 0.6
xdotool mousemove_relative 15 0
# The rebuild says the program has seen the slider taken, however slow its frames.
for _ in $(seq 300); do (($(timing_lines) > before)) && break; sleep 0.1; done
(($(timing_lines) > before)) || fail "dragging Noise Persistence did not regenerate"
sleep 0.6
# Not hold_key, which moves the pointer (and the slider with it) first; the window has the focus.
xdotool keydown Escape
sleep 1
xdotool keyup Escape
sleep 1
xdotool mouseup 1
sleep 3
kill -0 "$GEODROME_PID" 2>/dev/null || fail "Escape while a slider was dragged quit the program"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
