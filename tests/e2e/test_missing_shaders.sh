#!/usr/bin/env bash
# Started where Resources/Shaders/ does not exist, the program names each missing file, reports the link
# failures, and still opens its window, runs and exits cleanly on Escape.
source "$(dirname "$0")/lib.sh"

start_geodrome "$WORK"
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the frame loop did not run"
for file in vertex.glsl fragment.glsl FinalVertex.glsl StarfieldFragment.glsl; do
    grep -qxF "ERROR: Failed to open shader file: Resources/Shaders/$file" "$WORK/out.log" ||
        fail "no open failure reported for $file"
done
links=$(grep -cxF "Failed to link shader program!" "$WORK/out.log")
[[ "$links" == 2 ]] || fail "expected two link failures, got $links"
sleep 1
quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after Escape"
echo "PASS"
