#!/usr/bin/env bash
# Batch mode against what a careless or hostile command line, preset, machine or user can do to it.
# Each case prints one line "ok: ..." or "FAIL: ..."; the script ends with 1 if any failed.
#   MEMORY_STEP_MB=10 sweeps the address-space limit in finer steps than the suite's (the full sweep).
set -uo pipefail
GEODROME=$(realpath "$1")
BATCH="$(dirname "$GEODROME")/geodrome-batch"
WORK=$(mktemp -d)
# Only this shell tidies up: a child forked for a background job must not, if it ends before its exec.
trap '[[ $BASHPID == '$$' ]] && rm -rf "$WORK"' EXIT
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
for size in 1 16385; do
    expect 2 "--face-size $size: expected a whole number from 2 to 16,384" -- \
        "$BATCH" --detail 12 --droplets 100 -q --cube-faces sized --colour-faces sized --face-size "$size"
done
compgen -G "sized*" >/dev/null && failed "a face size out of range wrote $(echo sized*)" ||
    ok "a face size out of range writes nothing"
for size in 0 -5 0.5 1001 nan inf 1e999 lots; do
    expect 2 "--print-size $size: expected millimetres from 1 to 1000" -- \
        "$BATCH" --detail 12 --droplets 100 -q --stl placed.stl --obj placed.obj --print-size "$size"
done
expect 2 "--up x: expected y or z" -- "$BATCH" --detail 12 --droplets 100 -q --stl placed.stl --up x
expect 2 "--up z with --glb: a GLB file is always y-up" -- \
    "$BATCH" --detail 12 --droplets 100 -q --stl placed.stl --glb placed.glb --up z
compgen -G "placed*" >/dev/null && failed "a refused print size or up axis wrote $(echo placed*)" ||
    ok "a refused print size or up axis writes nothing"

# --- Values quoted as typed, and held where they still make sense ---
expect 0 "--detail -9999999999 is outside 2 to 8192; using 2" -- \
    "$BATCH" --detail -9999999999 --droplets 0 --heightmap h.png --heightmap-width 16 -q
expect 0 "--noise-offset 1e30 1e30 1e30 is outside -100000 to 100000 for each item" -- \
    "$BATCH" "${small[@]}" --noise-offset 1e30 1e30 1e30 --heightmap h.png

# --- Erosion maps of no droplets ---
expect 0 "largest flow 0, wear 0, deposit 0" -- \
    "$BATCH" --detail 12 --droplets 0 --heightmap-width 16 --erosion-maps e
[[ -f e_flow.png && -f e_wear.png && -f e_deposit.png ]] && ok "the three zero maps are there" ||
    failed "the erosion maps of no droplets were not written"

# --- Files: sets replaced whole, interrupted runs tidy, leftovers of a dead run removed, links kept ---
faces_from() { # the md5 sums of the six faces of PREFIX, one line
    local prefix=$1 k
    for k in 0 1 2 3 4 5; do md5sum <"${prefix}_face$k.png" 2>/dev/null || echo none; done | tr '\n' ' '
}
"$BATCH" -q --detail 40 --droplets 0 --seed 1 --cube-faces set1 && "$BATCH" -q --detail 40 --droplets 0 \
    --noise-offset 7 7 7 --cube-faces set2 || failed "the reference face sets were not written"
one=$(faces_from set1) two=$(faces_from set2)
if mkdir small && mount -t tmpfs -o size=600k tmpfs small 2>/dev/null; then
    cp set1_face*.png small/ 2>/dev/null
    for k in 0 1 2 3 4 5; do mv "small/set1_face$k.png" "small/p_face$k.png"; done
    status=0
    "$BATCH" -q --detail 300 --droplets 0 --noise-offset 7 7 7 --cube-faces small/p >disk.log 2>&1 || status=$?
    now=$(faces_from small/p)
    leftovers=$(find small -name '.geodrome-*' | wc -l)
    if [[ $status == 1 && "$now" == "$one" && $leftovers == 0 ]]; then
        ok "a full disk keeps the old face set whole, leaves no temporary and ends with 1: $(head -c 160 disk.log)"
    else
        failed "a full disk: status $status, leftovers $leftovers, faces $([[ $now == "$one" ]] && echo old || echo mixed)"
    fi
    umount small
else
    echo "skipped: the full disk (no tmpfs could be mounted here)"
fi
mixed=0
for round in 1 2 3 4 5; do
    "$BATCH" -q --detail 40 --droplets 0 --seed 1 --cube-faces race &
    "$BATCH" -q --detail 40 --droplets 0 --noise-offset 7 7 7 --cube-faces race &
    wait
    now=$(faces_from race)
    [[ "$now" == "$one" || "$now" == "$two" ]] || mixed=$((mixed + 1))
done
((mixed == 0)) && ok "two runs writing one face set at once, five rounds: each time one whole set" ||
    failed "two runs writing one face set at once mixed them in $mixed of 5 rounds"

for signal in INT TERM HUP; do
    "$BATCH" --droplets 0 --heightmap big.png --heightmap-width 32768 >sig.log 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        compgen -G '.geodrome-*.tmp' >/dev/null && break
        sleep 0.1
    done
    kill -s "$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    want=$((128 + $(kill -l "$signal")))
    if [[ $status == "$want" ]] && ! compgen -G '.geodrome-*.tmp' >/dev/null && grep -q "interrupted (SIG$signal)" sig.log &&
        [[ ! -e big.png ]]; then
        ok "SIG$signal during an export: status $status, no temporary left, \"$(grep interrupted sig.log)\""
    else
        failed "SIG$signal during an export: status $status (not $want), $(tr '\n' ' ' <sig.log | tail -c 200)"
    fi
done

dead=$(sh -c 'echo $$') # a process that has ended
echo leftover >".geodrome-$dead-0.tmp"
echo leftover >".old.png.$dead-0-0.tmp"
"$BATCH" "${small[@]}" --heightmap h.png
if [[ ! -e ".geodrome-$dead-0.tmp" && ! -e ".old.png.$dead-0-0.tmp" ]]; then
    ok "temporaries of a process that died are removed by the next write to the folder"
else
    failed "a dead process's temporaries were left: $(ls -a | grep tmp | tr '\n' ' ')"
fi

mkdir -p real
echo old >real/target.png
chmod 0600 real/target.png
ln -s real/target.png link.png
"$BATCH" "${small[@]}" --heightmap link.png
if [[ -L link.png && $(stat -c %a real/target.png) == 600 && $(head -c 4 real/target.png | tail -c 3) == PNG ]]; then
    ok "a link is written through to its target, which keeps its mode 0600"
else
    failed "link.png: $(ls -l link.png real/target.png | tr '\n' ' ')"
fi

# --- Memory: every stage's shortage is a message and status 1, never an abort (or, found before any
# work, status 2) ---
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
            elif [[ $status == 2 ]] && grep -q "^Not enough memory for Mesh Detail 1000" mem.log; then
                outcome="not enough memory"
            else
                aborted=$((aborted + 1))
                outcome="status $status: $(head -c 200 mem.log | tr '\n' ' ')"
            fi
            outcomes+="$mb MB${weld:+ welded}: $outcome"$'\n'
        done
    done
    if ((aborted == 0)); then
        ok "$runs runs at detail 1000 from 250 MB to 1200 MB of address space: each written or \"not enough memory\" with status 1 or 2"
    else
        failed "$aborted of $runs runs under a memory limit ended otherwise:"$'\n'"$(grep -v ': written$\|: not enough memory$' <<<"$outcomes")"
    fi
fi

((failures == 0)) || { echo "$failures cases failed"; exit 1; }
echo "every case held"
