#!/usr/bin/env bash
# Where no shaders can be found (a copy of the program alone in a folder, started from an empty one), the
# program says where it looked on standard error and in its window, names each missing file, reports
# the link failures, and still runs and exits cleanly on Escape.
source "$(dirname "$0")/lib.sh"

mkdir -p "$WORK/bin" "$WORK/empty"
cp "$GEODROME" "$WORK/bin/geodrome"
GEODROME="$WORK/bin/geodrome"

start_geodrome "$WORK/empty"
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the frame loop did not run"
grep -q "^Shaders not found: looked for Resources/Shaders in the working directory, $WORK/bin/Resources/Shaders, $WORK/share/geodrome/Shaders, " \
    "$WORK/out.log" || fail "no word of where the shaders were looked for"
for file in vertex.glsl fragment.glsl FinalVertex.glsl StarfieldFragment.glsl; do
    grep -qxF "ERROR: Failed to open shader file: Resources/Shaders/$file" "$WORK/out.log" ||
        fail "no open failure reported for $file"
done
links=$(grep -cxF "Failed to link shader program!" "$WORK/out.log")
[[ "$links" == 2 ]] || fail "expected two link failures, got $links"

# The reason in red in the middle of the window, where the planet would be.
frames_drawn 3
screenshot "$WINDOW" "$WORK/problem.png"
red=$(convert "$WORK/problem.png" -crop 600x300+650+350 +repage -fx "r > 0.8 && g < 0.6 && b < 0.6" \
    -format "%[fx:round(mean*w*h)]" info:)
echo "red pixels in the middle: $red"
((red > 200)) || fail "the window does not show the problem"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after Escape"
echo "PASS"
