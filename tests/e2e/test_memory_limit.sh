#!/usr/bin/env bash
# A detail in a process whose address space is limited (ulimit -v) below what that detail needs:
#   - batch mode, at detail 4096, says before any work that it has not enough memory and ends with
#     status 2 (no file);
#   - the window says so too, keeps the previous planet on screen, goes on eroding and ends with
#     status 0 on Escape.
# AddressSanitizer reserves far more address space than any such limit, so sanitized builds skip this.
[[ -n "${GEODROME_SANITIZED:-}" ]] && { echo "SKIP: cannot run under AddressSanitizer"; exit 77; }
source "$(dirname "$0")/lib.sh"
# glibc gives a thread that finds the heap busy an arena of its own, each reserving 64 MB of address
# space: how many there are depends on how the threads (Mesa's are a dozen) happen to meet, more on a busy
# machine, enough to end the window before it opens. Two at most keep the limits below measured against
# what the program itself asks for.
export MALLOC_ARENA_MAX=2

# Batch mode: detail 300 fits in 400 MB of address space; detail 4096 does not, and is refused before any
# work with what it needs and what there is, as a usage error.
status=0
(ulimit -v 400000 && cd "$WORK" && exec "$GEODROME" --headless --detail 4096 --droplets 0 --quiet \
    --heightmap big.png --heightmap-width 64) >"$WORK/headless.log" 2>&1 || status=$?
cat "$WORK/headless.log"
[[ "$status" == 2 ]] || fail "batch mode at detail 4096 ended with status $status, not 2"
grep -q "^Not enough memory for Mesh Detail 4096 and the files asked for: it needs about [0-9]* MB, and [0-9]* MB is available" \
    "$WORK/headless.log" || fail "batch mode did not say how much memory it needs and has"
[[ ! -e "$WORK/big.png" ]] || fail "batch mode wrote a file for a planet it could not build"
(ulimit -v 400000 && cd "$WORK" && exec "$GEODROME" --headless --detail 300 --droplets 2000 --quiet \
    --heightmap small.png --heightmap-width 64) || fail "batch mode at detail 300 failed under the same limit"

# The window, with two threads of ours and two of llvmpipe's and the arenas capped: 570 MB of address
# space at detail 300 (most of it Mesa's), 1.4 GB started at detail 1000 (VmPeak, measured). Each thread
# reserves its stack, and llvmpipe starts one rasterizer a core: on a machine of many cores the driver
# alone then runs out of this limit, and crashes inside context creation. So both are held to two, the
# count the limit is for.
export GEODROME_THREADS=2 LP_NUM_THREADS=2
ulimit -v 900000
start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 3
screenshot "$WINDOW" "$WORK/before.png"

# Ctrl+click turns the slider into a text field; each key is held until the program has seen it.
widget_centre "Mesh Detail"
point_at "$WINDOW" $((WIDGET[0] + 72)) "${CENTRE[1]}" || fail "the pointer was not seen on Mesh Detail"
xdotool keydown ctrl
frames_drawn 1
xdotool click 1
frames_drawn 1
xdotool keyup ctrl
frames_drawn 2
xdotool keydown ctrl keydown a
frames_drawn 1
xdotool keyup a keyup ctrl
xdotool type --delay 150 1000
frames_drawn 1
# Held long enough for a slow frame to see it: the text field then closes.
hold_key "$WINDOW" Return 1.5
message="Not enough memory to build the planet at Mesh Detail 1000; keeping the previous planet."
wait_for_text "$WORK/out.log" "$message" 120 || fail "no message about memory after asking for detail 1000"
frames_drawn 5
# The field held 1000 for a few frames more; the detail that failed is not tried again meanwhile.
[[ $(grep -cF "$message" "$WORK/out.log") == 1 ]] || fail "the message came more than once"
kill -0 "$GEODROME_PID" 2>/dev/null || fail "the program ended after running out of memory"
screenshot "$WINDOW" "$WORK/after.png"
echo "planet pixels before and after: $(planet_pixels "$WORK/before.png") -> $(planet_pixels "$WORK/after.png")"
(($(planet_pixels "$WORK/after.png") > 1000)) || fail "the previous planet is not on screen"
# Typing passes through 1, 10 and 100 first, which regenerate; nothing is timed after the failure.
after=$(awk -v m="$message" 'index($0, m) { seen = 1; next } seen && /Time Taken: / { n++ } END { print n + 0 }' \
    "$WORK/out.log")
[[ "$after" == 0 ]] || fail "a regeneration was timed after memory ran out"

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
