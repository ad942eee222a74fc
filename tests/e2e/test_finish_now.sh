#!/usr/bin/env bash
# Through the real window: "Finish now" runs the rest of the budget and says so, and the planet it
# leaves is the one batch mode makes of the same preset, byte for byte in the exported mesh, though the
# window ran part of the erosion frame by frame before the click.
source "$(dirname "$0")/lib.sh"

cat >"$WORK/small.json" <<'JSON'
{ "meshDetail": 100, "maxErosionDroplets": 300000, "seed": 11, "inertia": 0.2 }
JSON
GEODROME_ARGS=(--preset "$WORK/small.json")
start_geodrome
APP="$WORK/app"
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"

click_widget "Finish now"
wait_for_text "$WORK/out.log" "Erosion finished: " 300 || fail "Finish now did not finish the erosion"
grep "Erosion finished: " "$WORK/out.log"

click_widget "Export Mesh"
wait_for_text "$WORK/out.log" "Wrote planet.glb" 120 || fail "the mesh export said nothing"
quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"

"${SANITIZED_GL[@]}" "$GEODROME" --headless --quiet --preset "$WORK/small.json" --glb "$WORK/batch.glb" ||
    fail "batch mode failed"
cmp "$APP/planet.glb" "$WORK/batch.glb" || fail "the window's planet is not batch mode's"
echo "PASS"
