# Shared by the end-to-end tests: the real geodrome binary ($1 of each test) in a real window under Xvfb.
set -euo pipefail
GEODROME=$(realpath "$1")
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$ROOT/scripts/lib/xvfb.sh"
WORK=$(mktemp -d)
GEODROME_PID=

cleanup() {
    [[ -n "$GEODROME_PID" ]] && kill "$GEODROME_PID" 2>/dev/null
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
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
# from an earlier run moves the controls window. A start that could not reach the X server (GLFW's own
# "Failed to open display" on standard error: a busy Xvfb now and then refuses a connection) is said so
# in the test's output and made once more; any other failure to open the window fails the test with
# what the program printed and, if it still runs, what its threads were doing.
start_geodrome() {
    local dir=${1:-} attempt
    if [[ -z "$dir" ]]; then
        dir="$WORK/app"
        mkdir -p "$dir"
        ln -sfn "$ROOT/Resources" "$dir/Resources"
    fi
    for attempt in 1 2; do
        (cd "$dir" && exec "${SANITIZED_GL[@]}" "$GEODROME" "${GEODROME_ARGS[@]}") >"$WORK/out.log" 2>&1 &
        GEODROME_PID=$!
        WINDOW=$(wait_for_program_window 180) && return 0
        if ((attempt == 1)) && ! kill -0 "$GEODROME_PID" 2>/dev/null &&
            grep -q "^GLFW error .*Failed to open display" "$WORK/out.log"; then
            echo "start_geodrome: geodrome could not reach the X server; starting it once more. It printed:"
            sed 's/^/    /' "$WORK/out.log"
            wait "$GEODROME_PID" 2>/dev/null || true
            GEODROME_PID=
            continue
        fi
        report_missing_window
        kill -9 "$GEODROME_PID" 2>/dev/null || true
        GEODROME_PID=
        fail "the Geodrome window did not open"
    done
}

# Prints the id of geodrome's window once it is visible; fails at once if the program ends first.
wait_for_program_window() {
    local timeout=$1 id
    for _ in $(seq $((timeout * 10))); do
        id=$(xdotool search --onlyvisible --name "^Geodrome\$" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        kill -0 "$GEODROME_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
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

# Drags with the left button from (x1, y1) to (x2, y2) in window coordinates, slowly enough for a
# software-rendered frame loop to see every step.
drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-6} i
    xdotool mousemove --window "$WINDOW" "$x1" "$y1"
    sleep 0.6
    xdotool mousedown 1
    sleep 0.6
    for i in $(seq "$steps"); do
        xdotool mousemove --window "$WINDOW" $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
        sleep 0.3
    done
    sleep 0.6
    xdotool mouseup 1
    sleep 0.6
}

# Number of "Time Taken: " lines printed so far.
timing_lines() { grep -c "Time Taken: " "$WORK/out.log" || true; }

# Pixels of the planet in the central region (the controls window lies outside it): those both coloured
# (HSL saturation above 25 %) and lit (lightness above 6 %). The stars are white and the night sky dark,
# so neither counts, and the figure follows the planet's size on screen.
planet_pixels() {
    convert "$1" -crop 900x900+500+50 +repage -colorspace HSL -separate -delete 0 \
        \( -clone 0 -threshold 25% \) \( -clone 1 -threshold 6% \) -delete 0,1 \
        -compose multiply -composite -format "%[fx:round(mean*w*h)]" info:
}
