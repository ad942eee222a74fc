#!/usr/bin/env bash
# Through the real window: the "Planet Tools" buttons. Both screenshot buttons write a 1900 x 1000 PNG
# and say so; Randomize rebuilds the planet once; a preset is saved to the working directory.
source "$(dirname "$0")/lib.sh"

# Where the default layout puts the buttons (the tools window opens in the bottom-right corner, its
# title bar at y = 382 to 400).
RANDOMIZE=(1492 535)
SAVE_PRESET=(1500 602)
SHOT_WITH_GUI=(1528 920)
SHOT_WITHOUT_GUI=(1688 920)

click_at() { drag "$1" "$2" "$1" "$2" 1; }

start_geodrome
APP="$WORK/app"
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
sleep 2

click_at "${SHOT_WITH_GUI[@]}"
wait_for_text "$WORK/out.log" "Saved screenshot (with GUI) to screenshot.png" 30 ||
    fail "no screenshot with the GUI was reported"
[[ $(identify -format "%wx%h %m" "$APP/screenshot.png") == "1900x1000 PNG" ]] ||
    fail "the screenshot is not a 1900x1000 PNG: $(identify "$APP/screenshot.png" 2>&1)"
cp "$APP/screenshot.png" "$WORK/with-gui.png"

click_at "${SHOT_WITHOUT_GUI[@]}"
wait_for_text "$WORK/out.log" "Saved screenshot (without GUI) to screenshot.png" 30 ||
    fail "no screenshot without the GUI was reported"
[[ $(identify -format "%wx%h" "$APP/screenshot.png") == "1900x1000" ]] || fail "wrong size without the GUI"
# The controls window's panel is there in one and gone in the other; the planet is in both.
with_panel=$(bright_pixels "$WORK/with-gui.png" 300x600+70+80 15%)
without_panel=$(bright_pixels "$APP/screenshot.png" 300x600+70+80 15%)
echo "bright pixels where the controls window lies: with GUI $with_panel, without $without_panel"
((with_panel > 10 * (without_panel + 100))) || fail "the GUI is not told apart in the screenshots"
(($(planet_pixels "$APP/screenshot.png") > 1000)) || fail "the planet is missing from the screenshot"
# Rows are the right way up: the tools window's blue title bar is where the window shows it.
title=$(convert "$WORK/with-gui.png" -crop 400x14+1460+384 +repage -format "%[fx:mean.b]" info:)
awk -v t="$title" 'BEGIN { exit !(t > 0.3) }' || fail "the screenshot is upside down (title bar blue $title)"

before=$(timing_lines)
click_at "${RANDOMIZE[@]}"
wait_for_text "$WORK/out.log" "$(printf 'Time Taken: ')" 60
sleep 3
[[ $(timing_lines) == $((before + 1)) ]] || fail "Randomize gave $(($(timing_lines) - before)) timing lines, not 1"

click_at "${SAVE_PRESET[@]}"
wait_for_text "$WORK/out.log" "planet.json" 30 || fail "saving the preset said nothing"
[[ -s "$APP/planet.json" ]] || fail "no planet.json in the working directory"
grep -q '"noiseOffset"' "$APP/planet.json" || fail "the preset has no noiseOffset"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
