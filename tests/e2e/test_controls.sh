#!/usr/bin/env bash
# Through the real window: dragging a terrain slider regenerates the planet (one "Time Taken: " line);
# dragging "Planet Radius" regenerates nothing and makes the planet larger on screen.
source "$(dirname "$0")/lib.sh"

# Sliders are dragged by offsets from their left end (the slider's frame; the label is on its right).

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
widget_centre "Noise Scale"
frames_drawn 3
[[ $(timing_lines) == 1 ]] || fail "expected one timing line after start-up"

before=$(timing_lines)
drag "$WINDOW" $((WIDGET[0] + 72)) "${CENTRE[1]}" $((WIDGET[0] + 162)) "${CENTRE[1]}" || fail "the drag was not drawn"
wait_until 60 eval '(($(timing_lines) > before))' || fail "dragging Noise Scale did not regenerate"
count=$(timing_lines)

screenshot "$WINDOW" "$WORK/before.png"
before=$(planet_pixels "$WORK/before.png")
widget_centre "Planet Radius"
drag "$WINDOW" $((WIDGET[0] + 18)) "${CENTRE[1]}" $((WIDGET[0] + 92)) "${CENTRE[1]}" || fail "the drag was not drawn"
frames_drawn 3
screenshot "$WINDOW" "$WORK/after.png"
after=$(planet_pixels "$WORK/after.png")
[[ $(timing_lines) == "$count" ]] || fail "dragging Planet Radius regenerated the planet"
echo "planet pixels before and after the radius drag: $before -> $after"
((after > before * 2)) || fail "the planet did not grow on screen ($before -> $after pixels)"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
