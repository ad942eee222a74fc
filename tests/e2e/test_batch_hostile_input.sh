#!/usr/bin/env bash
# Batch mode against what a careless or hostile command line, preset, machine or user can do to it.
# Each case prints one line "ok: ..." or "FAIL: ..."; the script ends with 1 if any failed.
#   MEMORY_STEP_MB=10 sweeps the address-space limit in finer steps than the suite's (the full sweep).
set -uo pipefail
GEODROME=$(realpath "$1")
BATCH="$(dirname "$GEODROME")/geodrome-batch"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
unset DISPLAY WAYLAND_DISPLAY
failures=0

ok() { echo "ok: $*"; }
failed() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# expect STATUS TEXT -- COMMAND...: the command ends with STATUS within a minute and says TEXT
expect() {
    local want=$1 text=$2
    shift 3
    local status=0
    timeout 60 "$@" >out.log 2>&1 || status=$?
    if [[ $status != "$want" ]]; then
        failed "$* ended with status $status, not $want: $(head -c 300 out.log)"
    elif [[ -n "$text" ]] && ! grep -qF -- "$text" out.log; then
        failed "$* did not say \"$text\": $(head -c 300 out.log)"
    else
        ok "$* -> $status, \"$text\""
    fi
}
small=(--detail 12 --droplets 100 --heightmap-width 16 -q)

# --- Presets ---
python3 -c "print('[' * 80000 + ']' * 80000)" >deep.json
expect 2 "nested more than 16 levels deep" -- "$BATCH" --preset deep.json --heightmap h.png
mkfifo fifo.json
expect 2 "it is a FIFO, not a preset file" -- "$BATCH" --preset fifo.json --heightmap h.png
expect 2 "it is a device, not a preset file" -- "$BATCH" --preset /dev/zero --heightmap h.png
mkdir folder.json
expect 2 "it is a directory, not a preset file" -- "$BATCH" --preset folder.json --heightmap h.png
expect 2 "--preset: the name is empty" -- "$BATCH" --preset "" --heightmap h.png
echo '{"noiseScale": 3.5e38}' >huge.json
expect 0 '"noiseScale" 3.5e+38 is outside 0.01 to 0.2; using 0.2' -- "$BATCH" --preset huge.json \
    "${small[@]}" --heightmap h.png
expect 0 "" -- "$BATCH" --preset default "${small[@]}" --heightmap h.png

# --- Outputs checked before any work ---
expect 2 "--heightmap nowhere/h.png: the folder nowhere does not exist" -- \
    "$BATCH" --detail 1000 --heightmap nowhere/h.png
grep -q "Built the planet" out.log && failed "the planet was built before the folder was checked"
expect 2 "cannot write into the folder /proc" -- "$BATCH" --cube-faces /proc/faces
long=$(printf 'a%.0s' $(seq 251)).png # 255 bytes, the most a name may have
expect 0 "" -- "$BATCH" "${small[@]}" --heightmap "$long"
[[ -f "$long" ]] && ok "a 255-byte name is written" || failed "a 255-byte name was not written"
expect 2 "the name is longer than the file system allows" -- "$BATCH" --heightmap "a$long"

# --- Values quoted as typed, and held where they still make sense ---
expect 0 "--detail -9999999999 is outside 2 to 1000; using 2" -- \
    "$BATCH" --detail -9999999999 --droplets 0 --heightmap h.png --heightmap-width 16 -q
expect 0 "--noise-offset 1e30 1e30 1e30 is outside -100000 to 100000 for each item" -- \
    "$BATCH" "${small[@]}" --noise-offset 1e30 1e30 1e30 --heightmap h.png

# --- Erosion maps of no droplets ---
expect 0 "largest flow 0, wear 0, deposit 0" -- \
    "$BATCH" --detail 12 --droplets 0 --heightmap-width 16 --erosion-maps e
[[ -f e_flow.png && -f e_wear.png && -f e_deposit.png ]] && ok "the three zero maps are there" ||
    failed "the erosion maps of no droplets were not written"

# --- Memory: every stage's shortage is a message and status 1, never an abort ---
if [[ -n "${GEODROME_SANITIZED:-}" ]]; then
    echo "skipped: the memory sweep (AddressSanitizer cannot run under an address-space limit)"
else
    step=${MEMORY_STEP_MB:-100}
    runs=0 aborted=0 outcomes=""
    for mb in $(seq 250 "$step" 1200); do
        for weld in "" "--weld --ply w.ply"; do
            status=0
            # shellcheck disable=SC2086
            (ulimit -v $((mb * 1024)) && exec "$BATCH" -q --detail 1000 --droplets 20000 --heightmap h.png \
                --heightmap-width 1024 $weld) >mem.log 2>&1 || status=$?
            runs=$((runs + 1))
            if [[ $status == 0 ]]; then
                outcome="written"
            elif [[ $status == 1 ]] && grep -q "^Not enough memory\|: not enough memory" mem.log; then
                outcome="not enough memory"
            else
                aborted=$((aborted + 1))
                outcome="status $status: $(head -c 200 mem.log | tr '\n' ' ')"
            fi
            outcomes+="$mb MB${weld:+ welded}: $outcome"$'\n'
        done
    done
    if ((aborted == 0)); then
        ok "$runs runs at detail 1000 from 250 MB to 1200 MB of address space: each written or \"not enough memory\" with status 1"
    else
        failed "$aborted of $runs runs under a memory limit ended otherwise:"$'\n'"$(grep -v ': written$\|: not enough memory$' <<<"$outcomes")"
    fi
fi

((failures == 0)) || { echo "$failures cases failed"; exit 1; }
echo "every case held"
