#!/usr/bin/env bash
# Batch mode end to end: no display at all, a preset, every output, read back by independent tools
# (assimp, ImageMagick); the same command twice gives the same bytes, and so do one thread and three; --help, a bad option and a failed
# export end with the documented statuses.
set -euo pipefail
GEODROME=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" # no Resources/ here: batch mode reads no shader files
unset DISPLAY WAYLAND_DISPLAY

fail() {
    echo "FAIL: $*" >&2
    for log in "$WORK"/*.log; do [[ -f "$log" ]] && { echo "--- $log:" >&2; cat "$log" >&2; }; done
    exit 1
}

# --help lists every option and ends with 0.
"$GEODROME" --help >help.log 2>&1 || fail "--help ended with status $?"
for option in --headless --preset --detail --droplets --glb --obj --ply --heightmap --heightmap-width \
    --cube-faces --quiet; do
    grep -q -- "$option" help.log || fail "--help does not list $option"
done

# A bad option or value: a clear message and status 2.
status=0
"$GEODROME" --headless --glb a.glb --droplets lots >bad.log 2>&1 || status=$?
[[ $status == 2 ]] || fail "a bad value ended with status $status, not 2"
grep -q -- "--droplets" bad.log || fail "the message does not name --droplets"
status=0
"$GEODROME" --glb a.glb >nohead.log 2>&1 || status=$?
[[ $status == 2 ]] || fail "an option without --headless ended with status $status, not 2"
grep -q -- "--headless" nohead.log || fail "the message does not mention --headless"
[[ ! -e a.glb ]] || fail "a refused command line wrote a file"

# A small planet, every output. The preset sets some relief; --detail overrides its Mesh Detail.
cat >preset.json <<'JSON'
{ "meshDetail": 300, "mountainHeight": 8.0, "mountainRoughness": 1.0, "grassCol": [0.2, 0.6, 0.1] }
JSON
run_batch() {
    mkdir -p "$1"
    "$GEODROME" --headless --preset preset.json --detail 20 --droplets 20000 --glb "$1/p.glb" \
        --obj "$1/p.obj" --ply "$1/p.ply" --heightmap "$1/h.png" --heightmap-width 256 --cube-faces "$1/p" \
        >"$1.log" 2>&1 || fail "batch run into $1 ended with status $?"
}
run_batch first
vertices=$((6 * 20 * 20))
faces=$((12 * 20 * 20 - 4)) # grid and seam triangles
grep -q "Eroded 20,000 droplets" first.log || fail "no erosion summary"
for file in p.glb p.obj p.ply h.png p_face0.png p_face5.png; do
    [[ -s first/$file ]] || fail "first/$file was not written"
done
for file in p.glb p.obj p.ply h.png; do
    grep -qF "first/$file" first.log || fail "the written path first/$file is not printed"
done

# assimp reads each mesh back: every triangle; shared vertices except in OBJ, where assimp gives each
# face corner its own.
count() { grep -m1 "^$1:" | awk '{print $2}'; }
for format in glb ply obj; do
    assimp info "first/p.$format" --raw >"assimp-$format.log" 2>&1 || fail "assimp cannot read p.$format"
    [[ $(count Faces <"assimp-$format.log") == "$faces" ]] || fail "p.$format: not $faces faces"
    expected=$vertices
    [[ $format == obj ]] && expected=$((3 * faces))
    [[ $(count Vertices <"assimp-$format.log") == "$expected" ]] || fail "p.$format: not $expected vertices"
done

# 16-bit greyscale images of the right sizes.
[[ $(identify -format '%w %h %z' first/h.png) == "256 128 16" ]] || fail "heightmap is not 256 x 128, 16-bit"
for face in 0 1 2 3 4 5; do
    [[ $(identify -format '%w %h %z' "first/p_face$face.png") == "20 20 16" ]] || fail "face $face is not 20 x 20, 16-bit"
done

# The same command again gives the same files, byte for byte.
run_batch second
for file in p.glb p.obj p.ply h.png p_face3.png; do
    cmp -s "first/$file" "second/$file" || fail "$file differs between two identical runs"
done

# Whatever the number of threads: a planet large enough for droplets to run side by side.
for threads in 1 3; do
    "$GEODROME" --headless --detail 150 --droplets 30000 --threads $threads --ply "threads$threads.ply" -q \
        >"threads$threads.log" 2>&1 || fail "--threads $threads ended with status $?"
done
cmp -s threads1.ply threads3.ply || fail "one thread and three give different planets"

# An export into a folder that does not exist: refused before any work, the path named, status 2.
status=0
"$GEODROME" --headless --detail 8 --droplets 0 --glb missing/p.glb --ply ok.ply >failed.log 2>&1 || status=$?
[[ $status == 2 ]] || fail "an export into a missing folder ended with status $status, not 2"
grep -q "missing/p.glb: the folder missing does not exist" failed.log || fail "the failed path is not named"
[[ ! -e ok.ply ]] || fail "a refused command line wrote a file"
echo "PASS"
