#!/usr/bin/env bash
# scripts/tile-demo at a small detail: one uneroded planet's GeoTIFF tiles written by separate processes
# at once, each building only the points its tile reads, laid side by side, are the single process's
# whole GeoTIFF value for value, bit for bit (a width of 3 x 2 tiles that 3 does not divide).
set -euo pipefail
GEODROME=$(realpath "$1")
BATCH=$(dirname "$GEODROME")/geodrome-batch
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    cat "$WORK/demo.log" >&2
    exit 1
}

"$ROOT/scripts/tile-demo" --detail 90 --width 250 --tiles 3x2 --jobs 3 --binary "$BATCH" --keep "$WORK/kept" \
    >"$WORK/demo.log" 2>&1 || fail "scripts/tile-demo ended with status $?"
grep -q "^same: all 31250 Float32 values" "$WORK/demo.log" || fail "the demo did not say the values were the same"
for r in 0 1; do
    for c in 0 1 2; do
        [[ -f "$WORK/kept/tiles/planet_r${r}_c${c}.tif" ]] || fail "no tile r$r c$c"
    done
done
[[ $(ls "$WORK/kept/tiles"/*.tif | wc -l) == 6 ]] || fail "other tiles than the six"
echo "PASS: six tile processes gave the whole planet's GeoTIFF values"
