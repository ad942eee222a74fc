#!/usr/bin/env bash
# Escape first leaves what the GUI has open: with a slider's Ctrl+click entry open it closes the entry
# (the value as it was, no rebuild), and while a slider is dragged it does nothing; only an Escape with
# nothing open or held quits, even when the one before was held for several frames.
source "$(dirname "$0")/lib.sh"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"

# Ctrl+click on Noise Scale opens its text entry.
widget_centre "Noise Scale"
point_at "$WINDOW" $((WIDGET[0] + 72)) "${CENTRE[1]}" || fail "the pointer was not seen on Noise Scale"
xdotool keydown ctrl
frames_drawn 1
xdotool mousedown 1
frames_drawn 2
xdotool mouseup 1
frames_drawn 1
xdotool keyup ctrl
frames_drawn 2

hold_key "$WINDOW" Escape 1
frames_drawn 3
kill -0 "$GEODROME_PID" 2>/dev/null || fail "Escape in an open slider entry quit the program"
[[ $(timing_lines) == 1 ]] || fail "leaving the entry with Escape rebuilt the planet ($(timing_lines) timing lines)"

# Another slider (one once Ctrl+clicked stays the text entry's owner), held and moved.
widget_centre "Noise Persistence"
point_at "$WINDOW" $((WIDGET[0] + 72)) "${CENTRE[1]}" || fail "the pointer was not seen on Noise Persistence"
before=$(timing_lines)
xdotool mousedown 1
frames_drawn 2
xdotool mousemove_relative 15 0
# The rebuild says the program has seen the slider taken, however slow its frames.
wait_until 30 eval '(($(timing_lines) > before))' || fail "dragging Noise Persistence did not regenerate"
frames_drawn 2
# Not hold_key, which moves the pointer (and the slider with it) first; the window has the focus.
xdotool keydown Escape
sleep 1 # the Escape held for several frames
xdotool keyup Escape
frames_drawn 2
xdotool mouseup 1
frames_drawn 3
kill -0 "$GEODROME_PID" 2>/dev/null || fail "Escape while a slider was dragged quit the program"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
