#!/usr/bin/env bash
# Short key taps reach the GUI while frames are slow (a planet of detail 600: about a second a frame
# under llvmpipe, several on a busy machine). A 0.1 s Ctrl+A in a file-name field selects the old name, so the name typed after it
# replaces it and the preset is saved under that name alone; a 0.1 s Return closes a slider's Ctrl+click
# entry with the value typed (so the Escape tapped after it is the program's, and quits).
# The test waits for the frames its keys need (lib.sh counts them), never for a fixed time.
source "$(dirname "$0")/lib.sh"

echo '{ "meshDetail": 600 }' >"$WORK/detail.json"
GEODROME_ARGS=(--preset "$WORK/detail.json")

# Waits until "Time Taken: " has been printed more than $1 times, for at most $2 seconds.
wait_for_rebuild_after() {
    local before=$1 timeout=${2:-300}
    for _ in $(seq $((timeout * 10))); do
        (($(timing_lines) > before)) && return 0
        sleep 0.1
    done
    return 1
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
start=$(date +%s.%N) first=$(frames_begun)
frames_drawn 3
echo "frames at detail 600: $(echo "($(date +%s.%N) - $start) / ($(frames_begun) - $first)" | bc -l | cut -c1-5) s each"

# The file-name field: Ctrl+A, then a new name, then Save Preset.
name=t.json
click_widget "Preset File"
tap "ctrl a" 0.1
xdotool type --delay 30 "$name"
# Each frame takes at least one key change (Ctrl+A's four, two a character) from the queue.
frames_drawn $((4 + 2 * ${#name} + 3))
click_widget "Save Preset"
wait_for_text "$WORK/out.log" "Saved preset to" 120 || fail "Save Preset said nothing"
grep -F "Saved preset to" "$WORK/out.log"
[[ -s "$APP/$name" ]] || fail "the typed name did not replace the old one: $(ls "$APP")"
[[ $(ls "$APP" | grep -c json) == 1 ]] || fail "other files were written: $(ls "$APP")"

# The slider's Ctrl+click entry: a value typed, a short Return, a short Escape.
widget_centre "Noise Layers" # an integer slider: one key types a value
point_at "$WINDOW" $((WIDGET[0] + 72)) "${CENTRE[1]}" || fail "the pointer was not seen on Noise Layers"
xdotool keydown ctrl mousedown 1 mouseup 1 keyup ctrl
frames_drawn 3
before=$(timing_lines)
xdotool type 3
wait_for_rebuild_after "$before" || fail "the value typed into the slider's entry was not taken"
tap Return 0.1
tap Escape 0.1
wait_for_exit "a Return and an Escape tapped in a slider's entry" 300
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
