#!/usr/bin/env bash
# geodrome-batch needs none of the window's libraries: ldd lists no GL, GLEW, GLFW or X11, and it runs in
# a root that holds only itself and the libraries ldd names (geodrome, put in the same root without its
# GL libraries, cannot even start there). It takes geodrome --headless's options and writes the same
# bytes; --headless is accepted and ignored.
set -euo pipefail
GEODROME=$(realpath "$1")
BATCH=$(dirname "$GEODROME")/geodrome-batch
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
unset DISPLAY WAYLAND_DISPLAY

fail() {
    echo "FAIL: $*" >&2
    for log in "$WORK"/*.log; do [[ -f "$log" ]] && { echo "--- $log:" >&2; cat "$log" >&2; }; done
    exit 1
}

[[ -x $BATCH ]] || fail "no geodrome-batch beside $GEODROME"
ldd "$BATCH" >ldd.log
if grep -Ei 'libglfw|libGLEW|libGL|libOpenGL|libX11|libxcb' ldd.log; then
    fail "geodrome-batch links a window or GL library"
fi

# The same options give the same bytes through either program.
"$GEODROME" --headless --detail 12 --droplets 3000 --ply window.ply -q >geodrome.log 2>&1 ||
    fail "geodrome --headless ended with status $?"
"$BATCH" --detail 12 --droplets 3000 --ply batch.ply -q >batch.log 2>&1 || fail "geodrome-batch ended with status $?"
"$BATCH" --headless --detail 12 --droplets 3000 --ply headless.ply -q >batch-headless.log 2>&1 ||
    fail "geodrome-batch --headless ended with status $?"
cmp window.ply batch.ply || fail "geodrome-batch wrote other bytes than geodrome --headless"
cmp window.ply headless.ply || fail "--headless changed what geodrome-batch wrote"
"$BATCH" --help >help.log 2>&1 || fail "geodrome-batch --help ended with status $?"
grep -q "geodrome-batch" help.log || fail "--help does not name geodrome-batch"

# A root with nothing but the two programs and the libraries geodrome-batch needs. The sanitizers cannot
# run there (they read the process's memory map from /proc, which the root lacks): the Release build
# makes this check.
if [[ -n "${GEODROME_SANITIZED:-}" ]]; then
    echo "PASS (the run in a private root is left to the Release build)"
    exit 0
fi
ROOT=$WORK/root
mkdir -p "$ROOT/out"
cp "$BATCH" "$GEODROME" "$ROOT/"
for library in $(grep -o '/[^ ]*' ldd.log); do
    mkdir -p "$ROOT$(dirname "$library")"
    cp -L "$library" "$ROOT$library"
done
as_root() {
    if [[ $(id -u) == 0 ]]; then "$@"; else unshare -r "$@"; fi
}
if ! as_root chroot "$ROOT" /geodrome-batch --help >/dev/null 2>chroot.log; then
    if grep -qiE 'Operation not permitted|cannot change root|unshare failed' chroot.log; then
        echo "SKIP: no way to enter a private root here (not root, no user namespaces)"
        exit 77
    fi
    fail "geodrome-batch could not start in a root without the GL libraries"
fi
status=0
as_root chroot "$ROOT" /geodrome --headless --detail 12 --ply /out/x.ply >geodrome-root.log 2>&1 || status=$?
[[ $status != 0 ]] || fail "geodrome started in the root, so the GL libraries were not out of reach"
as_root chroot "$ROOT" /geodrome-batch --detail 12 --droplets 3000 --ply /out/planet.ply -q >root.log 2>&1 ||
    fail "geodrome-batch ended with status $? in the root without the GL libraries"
cmp window.ply "$ROOT/out/planet.ply" || fail "geodrome-batch wrote other bytes in the root"
echo "PASS: geodrome-batch runs with no GL, GLEW, GLFW or X11 library within reach"
