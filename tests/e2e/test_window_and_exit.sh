#!/usr/bin/env bash
# The window opens titled "Geodrome" at 1900 x 1000, the first frame builds the planet once, the starfield
# is drawn around it, and Escape ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_geodrome
geometry=$(xwininfo -id "$WINDOW")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[[ "$width" == 1900 && "$height" == 1000 ]] || fail "window is ${width}x${height}, expected 1900x1000"
title=$(xdotool getwindowname "$WINDOW")
[[ "$title" == "Geodrome" ]] || fail "title is '$title'"

wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "no regeneration was timed"
sky="400x300+$((width - 450))+50" # the top-right corner, far from the planet and both GUI windows
# "Time Taken: " comes before the first frame is drawn and shown, which can take seconds on a busy
# machine under the sanitizers: the picture is taken once stars show, for up to a minute.
stars_shown() {
    screenshot "$WINDOW" "$WORK/shot.png"
    (($(bright_pixels "$WORK/shot.png" "$sky" 35%) > 40))
}
wait_until 60 stars_shown || true
lines=$(grep -c "Time Taken: " "$WORK/out.log")
[[ "$lines" == 1 ]] || fail "expected one 'Time Taken: ' line, got $lines"
grep -qxE "Time Taken: [0-9]+\.[0-9]{3}" "$WORK/out.log" || fail "the timing line is not 'Time Taken: ' with three decimals"

# Stars: the top-right corner (far from the planet and the controls window) holds many small bright points.
stars=$(bright_pixels "$WORK/shot.png" "$sky" 35%)
((stars > 40)) || fail "only $stars bright pixels in the sky corner: no starfield"
# ...but it is still mostly dark sky.
lit=$(bright_pixels "$WORK/shot.png" "$sky" 8%)
((lit < 400 * 300 / 5)) || fail "$lit of the sky corner's pixels are lit: not a night sky"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after Escape"
echo "PASS"
