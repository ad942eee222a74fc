#!/usr/bin/env bash
# `geodrome --preset FILE` opens the window from the preset (a value outside its range noted on standard
# error, as batch mode notes it); a preset that cannot be read ends with status 2 and no window.
source "$(dirname "$0")/lib.sh"

cat >"$WORK/small.json" <<'JSON'
{ "meshDetail": 40, "noiseScale": 5 }
JSON
GEODROME_ARGS=(--preset "$WORK/small.json")
start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
grep -q "Loaded preset $WORK/small.json (2 of 44 settings" "$WORK/out.log" || fail "the preset was not loaded"
grep -q '"noiseScale" 5 is outside 0.01 to 0.2; using 0.2, as the controls would.' "$WORK/out.log" ||
    fail "the clamped value was not noted"
quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"

status=0
(cd "$WORK" && "$GEODROME" --preset missing.json) >"$WORK/missing.log" 2>&1 || status=$?
[[ $status == 2 ]] || fail "a missing preset ended with status $status, not 2"
grep -q "Could not load missing.json" "$WORK/missing.log" || fail "the missing preset was not named"
echo "PASS"
