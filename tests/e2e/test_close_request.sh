#!/usr/bin/env bash
# A close request from outside (what a window manager's close button sends) ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
sleep 1
python3 "$ROOT/tests/e2e/close_window.py" "$WINDOW"
for _ in $(seq 300); do kill -0 "$GEODROME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GEODROME_PID" 2>/dev/null && fail "geodrome did not exit after the close request"
status=0
wait "$GEODROME_PID" || status=$?
GEODROME_PID=
[[ "$status" == 0 ]] || fail "exit status $status after a close request"
echo "PASS"
