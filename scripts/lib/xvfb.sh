# Helpers for running Geodrome in a virtual X display (sourced by scripts/run and the end-to-end tests).
# Mesa's llvmpipe gives the real OpenGL 4.5 core context there.

# Starts Xvfb on a free display and exports DISPLAY. Stopped by stop_xvfb (or at the caller's exit).
start_xvfb() {
    local width=${1:-1920} height=${2:-1080}
    local display
    for display in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] && continue
        Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 50); do
            if xdpyinfo -display ":$display" >/dev/null 2>&1; then
                export DISPLAY=":$display"
                return 0
            fi
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
    done
    echo "xvfb: could not start a virtual display" >&2
    return 1
}

stop_xvfb() {
    [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
    return 0
}

# Prints the id of the visible window with the given title, waiting up to $2 seconds.
wait_for_window() {
    local title=$1 timeout=${2:-60} id
    for _ in $(seq $((timeout * 10))); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits until the file contains the text, up to $3 seconds.
wait_for_text() {
    local file=$1 text=$2 timeout=${3:-120}
    for _ in $(seq $((timeout * 10))); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# The program polls keys once a frame, so a key is held across a few frames.
hold_key() {
    local window=$1 key=$2 seconds=${3:-0.5}
    # XTEST input goes to the focused window; with no window manager we set the focus ourselves.
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool mousemove --window "$window" 950 500 2>/dev/null || true
    xdotool keydown "$key"
    sleep "$seconds"
    xdotool keyup "$key"
}

screenshot() {
    local window=$1 file=$2
    import -window "$window" "$file"
}
