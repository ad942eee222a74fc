# Finding Geodrome's window under X and driving it with xdotool (sourced by the scripts and the
# end-to-end tests). Coordinates are the window's own (xdotool's --window), as the program's widget report
# (GEODROME_WIDGET_REPORT) gives them.
#
# Every wait is bounded. An input is held until the program has seen it: when FRAME_LOG names the file the
# program writes its heap report to (GEODROME_HEAP_REPORT=1: a line at the start of each frame), for
# frames counted there; otherwise for a pause long enough for a software-rendered frame.

# Prints the id of the visible window titled $1 once there is one, for at most $2 seconds (default 60).
# Given a process $3, only a window of that process counts (not one an earlier run left on the display),
# and the wait ends at once when the process has.
wait_for_window() {
    local title=$1 timeout=${2:-60} pid=${3:-} id
    for _ in $(seq $((timeout * 10))); do
        id=$(xdotool search --onlyvisible ${pid:+--pid "$pid"} --name "^${title}\$" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        [[ -n "$pid" ]] && ! kill -0 "$pid" 2>/dev/null && return 1
        sleep 0.1
    done
    return 1
}

# Waits until the command $2... succeeds, checking every tenth of a second for at most $1 seconds.
wait_until() {
    local timeout=$1
    shift
    for _ in $(seq $((timeout * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Waits until the file contains the text, up to $3 seconds.
wait_for_text() {
    wait_until "${3:-120}" grep -qF -- "$2" "$1" 2>/dev/null
}

# Frames the program has begun, as its heap report in FRAME_LOG counts them.
frames_begun() { grep -c "^heap in use: " "$FRAME_LOG" 2>/dev/null || true; }

# Waits until the program has begun $1 more frames (a minute a frame at most); without FRAME_LOG, 0.3 s a
# frame.
wait_for_frames() {
    local count=$1 target
    if [[ -z "${FRAME_LOG:-}" ]]; then
        sleep "$(echo "0.3 * $count" | bc)"
        return 0
    fi
    target=$(($(frames_begun) + count))
    wait_until $((60 * count + 60)) eval '(($(frames_begun) >= target))' && return 0
    echo "the program did not draw $count frames in $((60 * count + 60)) s" >&2
    return 1
}

# Puts the pointer at ($2, $3) in window $1 and lets the program see it there.
point_at() {
    xdotool mousemove --window "$1" "$2" "$3"
    wait_for_frames 2
}

# A left click at ($2, $3) in window $1: the pointer is over the place, then the button down and up, each
# for frames the program sees.
click_at() {
    point_at "$1" "$2" "$3" || return 1
    xdotool mousedown 1
    wait_for_frames 2 || return 1
    xdotool mouseup 1
    wait_for_frames 2
}

# Drags with the left button in window $1 from ($2, $3) to ($4, $5) in $6 steps (default 6), each step
# seen by the program.
drag() {
    local window=$1 x1=$2 y1=$3 x2=$4 y2=$5 steps=${6:-6} i
    point_at "$window" "$x1" "$y1" || return 1
    xdotool mousedown 1
    wait_for_frames 2 || return 1
    for i in $(seq "$steps"); do
        xdotool mousemove --window "$window" $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
        wait_for_frames 1 || return 1
    done
    wait_for_frames 1 || return 1
    xdotool mouseup 1
    wait_for_frames 2
}

# Holds key $2 down for $3 seconds (default 0.5) in window $1, the pointer in the window's middle: the
# program polls keys once a frame, and the length of the hold is the input itself.
hold_key() {
    local window=$1 key=$2 seconds=${3:-0.5} width height
    # XTEST input goes to the focused window; with no window manager we set the focus ourselves.
    xdotool windowfocus "$window" 2>/dev/null || true
    read -r width height < <(window_size "$window")
    xdotool mousemove --window "$window" $((width / 2)) $((height / 2)) 2>/dev/null || true
    xdotool keydown "$key"
    sleep "$seconds"
    xdotool keyup "$key"
}

# "width height" of window $1.
window_size() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^WIDTH=/ { w = $2 } /^HEIGHT=/ { h = $2 } END { print w, h }'
}

# A PNG of window $1 in file $2. ImageMagick's import holds the X server while it reads the window and
# now and then waits for an event that never comes, which stops every client (the program too): it is
# given a minute, and a screenshot it did not take fails with a message.
screenshot() {
    local window=$1 file=$2
    timeout 60 import -silent -window "$window" "$file" && return 0
    echo "screenshot: import took no picture of window $window in a minute" >&2
    return 1
}
