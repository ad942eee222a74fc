#!/usr/bin/env bash
# Without an X display to reach (DISPLAY unset, or naming no server), start-up writes GLFW's own
# description and one line that names DISPLAY and points to --headless on standard error, nothing on
# standard output, and ends with status 1.
source "$(dirname "$0")/lib.sh"

unused=7391
[[ -e /tmp/.X11-unix/X$unused ]] && fail "display :$unused is in use here; choose another"
for display in unset ":$unused"; do
    status=0
    if [[ "$display" == unset ]]; then
        (cd "$WORK" && timeout 60 env -u DISPLAY "${SANITIZED_GL[@]}" "$GEODROME") >"$WORK/stdout" 2>"$WORK/stderr" || status=$?
    else
        (cd "$WORK" && DISPLAY=$display timeout 60 "${SANITIZED_GL[@]}" "$GEODROME") >"$WORK/stdout" 2>"$WORK/stderr" || status=$?
    fi
    echo "--- DISPLAY $display: status $status, standard error:"
    cat "$WORK/stderr"
    [[ "$status" == 1 ]] || fail "DISPLAY $display: exit status $status"
    [[ ! -s "$WORK/stdout" ]] || fail "DISPLAY $display: wrote to standard output: $(cat "$WORK/stdout")"
    grep -q "^GLFW error [0-9]*: X11: " "$WORK/stderr" || fail "DISPLAY $display: GLFW's description is missing"
    grep "DISPLAY" "$WORK/stderr" | grep -qF -- "--headless" ||
        fail "DISPLAY $display: no line names DISPLAY and points to --headless"
done
echo "PASS"
