#!/usr/bin/env bash
# Through the real window: the "Planet Tools" buttons. Both screenshot buttons write a 1900 x 1000 PNG
# and say so; Randomize rebuilds the planet once; a preset is saved to the working directory.
source "$(dirname "$0")/lib.sh"

start_geodrome
APP="$WORK/app"
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"

click_widget "Screenshot with GUI"
wait_for_text "$WORK/out.log" "Saved screenshot (with GUI) to screenshot.png" 30 ||
    fail "no screenshot with the GUI was reported"
[[ $(identify -format "%wx%h %m" "$APP/screenshot.png") == "1900x1000 PNG" ]] ||
    fail "the screenshot is not a 1900x1000 PNG: $(identify "$APP/screenshot.png" 2>&1)"
cp "$APP/screenshot.png" "$WORK/with-gui.png"

click_widget "Screenshot without GUI"
wait_for_text "$WORK/out.log" "Saved screenshot (without GUI) to screenshot.png" 30 ||
    fail "no screenshot without the GUI was reported"
[[ $(identify -format "%wx%h" "$APP/screenshot.png") == "1900x1000" ]] || fail "wrong size without the GUI"
# The controls window's sliders are there in one and gone in the other; the planet is in both.
widget_centre "Noise Scale"
sliders="$((WIDGET[2] - WIDGET[0]))x300+${WIDGET[0]}+${WIDGET[1]}"
with_panel=$(bright_pixels "$WORK/with-gui.png" "$sliders" 15%)
without_panel=$(bright_pixels "$APP/screenshot.png" "$sliders" 15%)
echo "bright pixels where the controls window lies: with GUI $with_panel, without $without_panel"
((with_panel > 10 * (without_panel + 100))) || fail "the GUI is not told apart in the screenshots"
(($(planet_pixels "$APP/screenshot.png") > 1000)) || fail "the planet is missing from the screenshot"
# Rows are the right way up: the tools window's blue title bar is at its top in the picture too.
widget_centre "" "Planet Tools"
title=$(convert "$WORK/with-gui.png" -crop "400x14+$((WIDGET[0] + 10))+$((WIDGET[1] + 2))" +repage \
    -format "%[fx:mean.b]" info:)
awk -v t="$title" 'BEGIN { exit !(t > 0.3) }' || fail "the screenshot is upside down (title bar blue $title)"

before=$(timing_lines)
click_widget "Randomize"
wait_until 60 eval '(($(timing_lines) > before))' || fail "Randomize did not rebuild the planet"
frames_drawn 3
[[ $(timing_lines) == $((before + 1)) ]] || fail "Randomize gave $(($(timing_lines) - before)) timing lines, not 1"

click_widget "Save Preset"
wait_for_text "$WORK/out.log" "planet.json" 30 || fail "saving the preset said nothing"
[[ -s "$APP/planet.json" ]] || fail "no planet.json in the working directory"
grep -q '"noiseOffset"' "$APP/planet.json" || fail "the preset has no noiseOffset"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
