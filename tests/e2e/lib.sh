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

fail() {
    echo "FAIL: $*" >&2
    [[ -f "$WORK/out.log" ]] && { echo "--- program output:" >&2; cat "$WORK/out.log" >&2; }
    exit 1
}

# Starts geodrome in the given working directory (default: the repository root) with output in $WORK/out.log.
start_geodrome() {
    local dir=${1:-$ROOT}
    (cd "$dir" && exec "$GEODROME") >"$WORK/out.log" 2>&1 &
    GEODROME_PID=$!
    WINDOW=$(wait_for_window Geodrome 60) || fail "the Geodrome window did not open"
}

# Sends Escape and returns the program's exit status in EXIT_STATUS.
quit_geodrome() {
    hold_key "$WINDOW" Escape 0.4
    EXIT_STATUS=0
    for _ in $(seq 300); do kill -0 "$GEODROME_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$GEODROME_PID" 2>/dev/null && fail "geodrome did not exit after Escape"
    wait "$GEODROME_PID" || EXIT_STATUS=$?
    GEODROME_PID=
}

# Number of pixels of an image region (WxH+X+Y) brighter than the given grey fraction.
bright_pixels() {
    convert "$1" -crop "$2" +repage -colorspace gray -threshold "$3" -format "%[fx:round(mean*w*h)]" info:
}
