#!/usr/bin/env bash
# A close request from outside (what a window manager's close button sends) ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 2
python3 "$ROOT/tests/e2e/close_window.py" "$WINDOW"
wait_for_exit "the close request"
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after a close request"
echo "PASS"
