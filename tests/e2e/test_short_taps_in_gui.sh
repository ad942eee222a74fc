#!/usr/bin/env bash
# Short key taps reach the GUI while frames are slow (a planet of detail 600: about a second a frame
# under llvmpipe, several on a busy machine). A 0.1 s Ctrl+A in a file-name field selects the old name, so the name typed after it
# replaces it and the preset is saved under that name alone; a 0.1 s Return closes a slider's Ctrl+click
# entry with the value typed (so the Escape tapped after it is the program's, and quits).
# The program's frames are counted through its heap report (a line at the start of every frame), so
# the test waits for the frames its keys need, never for a fixed time.
source "$(dirname "$0")/lib.sh"

NOISE_LAYERS=(140 246)  # where the default layout puts the slider (integer: one key types a value)
PRESET_FILE=(1600 579)  # the "Preset File" field of Planet Tools
SAVE_PRESET=(1500 602)

echo '{ "meshDetail": 600 }' >"$WORK/detail.json"
GEODROME_ARGS=(--preset "$WORK/detail.json")
export GEODROME_HEAP_REPORT=1

frames() { grep -c "^heap in use: " "$WORK/out.log" || true; }

# Waits until the program has begun $1 more frames than it had when called; fails after a minute a
# frame.
wait_for_frames() {
    local target=$(($(frames) + $1)) timeout=$((60 * $1 + 60))
    for _ in $(seq $((timeout * 10))); do
        (($(frames) >= target)) && return 0
        kill -0 "$GEODROME_PID" 2>/dev/null || fail "geodrome ended while the test waited for frames"
        sleep 0.1
    done
    fail "geodrome did not draw $1 frames in $timeout s"
}

# Waits until "Time Taken: " has been printed more than $1 times, for at most $2 seconds.
wait_for_rebuild_after() {
    local before=$1 timeout=${2:-300}
    for _ in $(seq $((timeout * 10))); do
        (($(timing_lines) > before)) && return 0
        sleep 0.1
    done
    return 1
}

# A click that the frame loop sees on the widget: the pointer is over it for two frames first.
click_at() {
    xdotool mousemove --window "$WINDOW" "$1" "$2"
    wait_for_frames 2
    xdotool mousedown 1 mouseup 1
    wait_for_frames 2
}

tap() { # keys held together for $2 seconds, released in the reverse order
    local keys=($1) i
    for ((i = 0; i < ${#keys[@]}; ++i)); do xdotool keydown "${keys[i]}"; done
    sleep "$2"
    for ((i = ${#keys[@]} - 1; i >= 0; --i)); do xdotool keyup "${keys[i]}"; done
}

start_geodrome
APP="$WORK/app"
wait_for_text "$WORK/out.log" "Time Taken: " 600 || fail "the first regeneration did not happen"
xdotool windowfocus "$WINDOW"
start=$(date +%s.%N) first=$(frames)
wait_for_frames 3
echo "frames at detail 600: $(echo "($(date +%s.%N) - $start) / ($(frames) - $first)" | bc -l | cut -c1-5) s each"

# The file-name field: Ctrl+A, then a new name, then Save Preset.
name=t.json
click_at "${PRESET_FILE[@]}"
tap "ctrl a" 0.1
xdotool type --delay 30 "$name"
# Each frame takes at least one key change (Ctrl+A's four, two a character) from the queue.
wait_for_frames $((4 + 2 * ${#name} + 3))
click_at "${SAVE_PRESET[@]}"
wait_for_text "$WORK/out.log" "Saved preset to" 120 || fail "Save Preset said nothing"
grep -F "Saved preset to" "$WORK/out.log"
[[ -s "$APP/$name" ]] || fail "the typed name did not replace the old one: $(ls "$APP")"
[[ $(ls "$APP" | grep -c json) == 1 ]] || fail "other files were written: $(ls "$APP")"

# The slider's Ctrl+click entry: a value typed, a short Return, a short Escape.
xdotool mousemove --window "$WINDOW" "${NOISE_LAYERS[@]}"
wait_for_frames 2
xdotool keydown ctrl mousedown 1 mouseup 1 keyup ctrl
wait_for_frames 3
before=$(timing_lines)
xdotool type 3
wait_for_rebuild_after "$before" || fail "the value typed into the slider's entry was not taken"
tap Return 0.1
tap Escape 0.1
wait_for_exit "a Return and an Escape tapped in a slider's entry" 300
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
