# A virtual X display for running Geodrome without one (sourced by the scripts and the end-to-end tests).
# Mesa's llvmpipe gives the real OpenGL 4.5 core context there. The window's helpers are in window.sh.
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"

# Starts Xvfb on a free display and exports DISPLAY. Stopped by stop_xvfb (or at the caller's exit).
# The server picks the display itself and names it once it accepts connections (-displayfd), so runs
# started side by side never share one. -noreset: by default the server starts over each time its last
# client leaves, and a client that connects meanwhile is refused ("Can't open display"); between two
# xdotool calls, or two tests' windows, nothing else may be connected.
start_xvfb() {
    local width=${1:-1920} height=${2:-1080} named display
    named=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset 3>"$named" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 300); do
        display=$(head -n1 "$named")
        if [[ $(wc -l <"$named") -ge 1 && -n "$display" ]]; then
            rm -f "$named"
            export DISPLAY=":$display"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$named"
    echo "xvfb: could not start a virtual display" >&2
    return 1
}

stop_xvfb() {
    [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
    return 0
}
