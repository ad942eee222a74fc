# Shared by the end-to-end tests: the real geodrome binary ($1 of each test) in a real window under Xvfb.
set -euo pipefail
GEODROME=$(realpath "$1")
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$ROOT/scripts/lib/xvfb.sh"
WORK=$(mktemp -d)
GEODROME_PID=
# start_geodrome has the window say where it drew each widget, frame by frame, and write a line a frame
# to its output (the heap report), by which the tests count frames instead of waiting for a fixed time.
GEODROME_WIDGET_REPORT="$WORK/widgets.txt"
FRAME_LOG="$WORK/out.log"

cleanup() {
    [[ -n "$GEODROME_PID" ]] && kill "$GEODROME_PID" 2>/dev/null
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
# Stopped from outside (a timeout), the test still takes its Xvfb and its geodrome with it.
trap "exit 143" TERM
trap "exit 130" INT
[[ -n "${DISPLAY:-}" ]] || start_xvfb 1920 1080

# Under the sanitizers: Mesa's driver is unloaded when the program closes its display, before the leak
# check at exit, which then can neither name nor suppress what the driver still holds. Preloading the
# driver keeps it loaded to the end (ASan then has to be told that it is not first in the load order).
SANITIZED_GL=()
if [[ -n "${GEODROME_SANITIZED:-}" ]]; then
    SANITIZED_GL=(env "LD_PRELOAD=$(find /usr/lib -name swrast_dri.so -print -quit)"
                  "ASAN_OPTIONS=${ASAN_OPTIONS:-}:verify_asan_link_order=0")
fi

fail() {
    echo "FAIL: $*" >&2
    [[ -f "$WORK/out.log" ]] && { echo "--- program output:" >&2; cat "$WORK/out.log" >&2; }
    exit 1
}

# Arguments for the next start_geodrome (for example --preset FILE).
GEODROME_ARGS=()

# Starts geodrome in the given working directory with output (standard output and error) in
# $WORK/out.log. By default a fresh directory that links to the repository's Resources/, so no imgui.ini
# from an earlier run moves the controls window. A window that does not open fails the test with what the
# program printed and, if it still runs, what its threads were doing.
start_geodrome() {
    local dir=${1:-}
    if [[ -z "$dir" ]]; then
        dir="$WORK/app"
        mkdir -p "$dir"
        ln -sfn "$ROOT/Resources" "$dir/Resources"
    fi
    (cd "$dir" && export GEODROME_WIDGET_REPORT GEODROME_HEAP_REPORT=1 &&
        exec "${SANITIZED_GL[@]}" "$GEODROME" "${GEODROME_ARGS[@]}") >"$WORK/out.log" 2>&1 &
    GEODROME_PID=$!
    rm -f "$GEODROME_WIDGET_REPORT"
    WINDOW=$(wait_for_window Geodrome 180 "$GEODROME_PID") && return 0
    report_missing_window
    kill -9 "$GEODROME_PID" 2>/dev/null || true
    GEODROME_PID=
    fail "the Geodrome window did not open"
}

report_missing_window() {
    {
        if kill -0 "$GEODROME_PID" 2>/dev/null; then
            echo "--- no Geodrome window after 180 s; geodrome is still running; its threads:"
            { command -v gdb >/dev/null && timeout 60 gdb -p "$GEODROME_PID" -batch -ex "thread apply all bt" 2>&1 |
                grep -E "^#|^Thread" | head -80; } || true
        else
            local status=0
            wait "$GEODROME_PID" 2>/dev/null || status=$?
            echo "--- geodrome ended with status $status before its window appeared"
        fi
        echo "--- windows named Geodrome, visible or not: $(xdotool search --name Geodrome 2>/dev/null | tr '\n' ' ')"
    } >&2
}

# Taps Escape (a short press, which the program must not miss however slow its frames) and returns the
# program's exit status in EXIT_STATUS.
quit_geodrome() {
    hold_key "$WINDOW" Escape 0.15
    wait_for_exit "Escape"
}

# Waits up to $2 seconds (default 30) for geodrome to end after what $1 names, and returns its exit
# status in EXIT_STATUS; fails if it is still running.
wait_for_exit() {
    local after=$1 timeout=${2:-30}
    for _ in $(seq $((timeout * 10))); do kill -0 "$GEODROME_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$GEODROME_PID" 2>/dev/null && fail "geodrome did not exit after $after"
    EXIT_STATUS=0
    wait "$GEODROME_PID" || EXIT_STATUS=$?
    GEODROME_PID=
}

# Number of pixels of an image region (WxH+X+Y) brighter than the given grey fraction.
bright_pixels() {
    convert "$1" -crop "$2" +repage -colorspace gray -threshold "$3" -format "%[fx:round(mean*w*h)]" info:
}

# Where the program last drew the widget labelled $1 (in the GUI window named $2, if given), waiting up
# to two minutes for its report to name it: WIDGET=(left top right bottom) and CENTRE=(x y), in window
# coordinates. Fails the test if the report never names it.
widget_centre() {
    local label=$1 in=${2:-} found
    for _ in $(seq 1200); do
        found=$(awk -F'\t' -v label="$label" -v win="$in" '$2 == label && (win == "" || $1 == win) { print $3; exit }' \
            "$GEODROME_WIDGET_REPORT" 2>/dev/null || true)
        [[ -n "$found" ]] && break
        kill -0 "$GEODROME_PID" 2>/dev/null || fail "geodrome ended while the test looked for \"$label\""
        sleep 0.1
    done
    [[ -n "$found" ]] || fail "after two minutes the widget report names no \"$label\"${in:+ in $in}: $(cut -f1,2 "$GEODROME_WIDGET_REPORT" 2>/dev/null | tr '\n\t' ';:')"
    read -r -a WIDGET <<<"$found"
    CENTRE=($(((WIDGET[0] + WIDGET[2]) / 2)) $(((WIDGET[1] + WIDGET[3]) / 2)))
}

# A click on the middle of the widget labelled $1.
click_widget() {
    widget_centre "$1"
    click_at "$WINDOW" "${CENTRE[@]}" || fail "the program stopped drawing while \"$1\" was clicked"
}

# Waits for the program to begin $1 more frames; fails the test if it does not.
frames_drawn() { wait_for_frames "$1" || fail "geodrome did not draw $1 frames"; }

# Number of "Time Taken: " lines printed so far.
timing_lines() { grep -c "Time Taken: " "$WORK/out.log" || true; }

# Pixels of the planet in the 900-pixel square in the middle (the controls windows lie outside it): those both coloured
# (HSL saturation above 25 %) and lit (lightness above 6 %). The stars are white and the night sky dark,
# so neither counts, and the figure follows the planet's size on screen.
planet_pixels() {
    convert "$1" -gravity center -crop 900x900+0+0 +gravity +repage -colorspace HSL -separate -delete 0 \
        \( -clone 0 -threshold 25% \) \( -clone 1 -threshold 6% \) -delete 0,1 \
        -compose multiply -composite -format "%[fx:round(mean*w*h)]" info:
}
