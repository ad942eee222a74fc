#!/usr/bin/env bash
# With a driver that offers less than OpenGL 4.4 core, start-up says "Failed Window Creation!" on
# standard output and GLFW's reason on standard error, opens no window and ends with a non-zero status,
# before any frame.
source "$(dirname "$0")/lib.sh"

status=0
(cd "$WORK" && MESA_GL_VERSION_OVERRIDE=3.3 timeout 60 "${SANITIZED_GL[@]}" "$GEODROME") >"$WORK/out.log" 2>"$WORK/err.log" || status=$?
echo "standard error:"
cat "$WORK/err.log"
[[ "$status" != 0 && "$status" != 124 ]] || fail "exit status $status"
[[ "$(cat "$WORK/out.log")" == "Failed Window Creation!" ]] || fail "unexpected output"
grep -q "^GLFW error [0-9]*: " "$WORK/err.log" || fail "GLFW's reason is missing from standard error"
echo "PASS"
