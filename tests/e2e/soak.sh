#!/usr/bin/env bash
# A soak of the real program under Xvfb: the whole erosion budget at the default detail, then cycles of
# regenerations driven through the "Planet Controls" window, each ending in a resize or a minimise and
# restore, then a spell of slider drags that regenerates in every frame. It must end with exit status 0
# on Escape, and memory must not grow once warmed up:
#   - our heap: what the program holds through operator new at the start of each frame (it reports it
#     with GEODROME_HEAP_REPORT). Steady to the byte from frame to frame at a given detail, its highest
#     value in each cycle stays within HEAP_ALLOWANCE_KB of that in the first cycle after warm-up.
#     (The program reports glibc's count of the whole C heap too; it is not judged: the driver's share of
#     it swings by 40 MB from frame to frame.)
#   - the resident size stays within RSS_ALLOWANCE_KB of its value after warm-up. llvmpipe's memory is
#     most of it, and it moves in one-off steps (13 to 47 MB seen, at a resize or a regeneration, early
#     or late): once the driver frees a large mapped block, glibc raises its mmap threshold and keeps
#     the pages of later blocks of that size (with MALLOC_MMAP_THRESHOLD_ fixed, the steps are gone).
#     The allowance is above those steps: a coarse guard, for leaks of GL objects (the driver's memory)
#     that the heap figure cannot see; a vertex buffer a regeneration crosses it within a cycle.
# The first cycle (the first regenerations and the first resize) is the warm-up.
#
#   soak.sh GEODROME_BINARY        (scripts/soak runs the full soak; test_soak_short.sh a short one)
# Settings from the environment:
#   SOAK_WAIT_FOR_EROSION=1   wait until the erosion budget is spent (the picture stops changing)
#   SOAK_CYCLES=12            cycles of four regenerations by clicks on the "Noise Scale" slider
#   SOAK_DRAG_SECONDS=20      length of the drag spell
source "$(dirname "$0")/lib.sh"

WAIT_FOR_EROSION=${SOAK_WAIT_FOR_EROSION:-1}
CYCLES=${SOAK_CYCLES:-12}
DRAG_SECONDS=${SOAK_DRAG_SECONDS:-20}
REGENERATIONS_PER_CYCLE=4
HEAP_ALLOWANCE_KB=256
RSS_ALLOWANCE_KB=98304
# Clicks on the "Noise Scale" slider, as offsets from its left end. Never near 70, where the default 0.070
# sits: a click there would change nothing.
CLICK_OFFSETS=(32 112 152 182 52 92 132 172 42)

resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$GEODROME_PID/status"; }
# While erosion runs, resident memory swings by about 40 MB from frame to frame at the default detail
# (the driver's scene data, taken and given back): the highest of six readings two frames apart stands
# for it.
settled_resident_kb() {
    local highest=0 now
    for _ in $(seq 6); do
        frames_drawn 2
        now=$(resident_kb)
        ((now > highest)) && highest=$now
    done
    echo "$highest"
}
# The most the program held through operator new at the start of a frame since line $1 of its output,
# in kB ("heap in use: <new> new, <malloc> malloc").
highest_heap_kb_since() {
    tail -n +"$(($1 + 1))" "$WORK/out.log" |
        awk '/^heap in use: / { if (!n++ || $4 + 0 > high) high = $4 + 0 }
             END { if (n) printf "%d\n", high / 1024; else print "none" }'
}
output_lines() { wc -l <"$WORK/out.log"; }
alive() { kill -0 "$GEODROME_PID" 2>/dev/null || fail "geodrome ended during the soak"; }
log() { echo "soak: $(date +%T) $*"; }

# The planet's part of the picture, away from both GUI windows.
planet_crop() {
    screenshot "$WINDOW" "$WORK/shot.png"
    convert "$WORK/shot.png" -gravity center -crop 900x900+0+0 +gravity +repage "$1"
}

# Erosion changes the picture frame after frame; once the budget is spent the picture stands still.
wait_for_erosion_to_end() {
    local waited=0 changed
    planet_crop "$WORK/a.png"
    while true; do
        sleep 10
        waited=$((waited + 10))
        alive
        planet_crop "$WORK/b.png"
        changed=$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true)
        log "after ${waited} s of erosion: $changed pixels changed in 10 s"
        [[ "$changed" == 0 ]] && return 0
        ((waited < 3600)) || fail "erosion still changes the picture after an hour"
        mv "$WORK/b.png" "$WORK/a.png"
    done
}

# A click $1 pixels from the slider's left end.
click_slider() {
    widget_centre "Noise Scale"
    click_at "$WINDOW" $((WIDGET[0] + $1)) "${CENTRE[1]}" || fail "the click on Noise Scale was not drawn"
}

resize_or_minimise() {
    case $(($1 % 4)) in
    0) xdotool windowsize "$WINDOW" 900 700 ;;
    1) xdotool windowsize "$WINDOW" 1280 720 ;;
    2)
        # With no window manager, unmapping stands in for minimising: the window is gone, then back.
        xdotool windowminimize "$WINDOW" 2>/dev/null || true
        xdotool windowunmap "$WINDOW"
        sleep 2 # how long it stays minimised
        xdotool windowmap "$WINDOW"
        ;;
    3) xdotool windowsize "$WINDOW" 300 200 ;;
    esac
    frames_drawn 2
    xdotool windowsize "$WINDOW" 1900 1000
    frames_drawn 2
}

# Memory at the end of each cycle: "rss heap" in kB, one line per cycle, in $WORK/memory.
record_memory() {
    local what=$1 since=$2 rss heap
    rss=$(settled_resident_kb)
    heap=$(highest_heap_kb_since "$since")
    echo "$rss $heap" >>"$WORK/memory"
    log "$what: resident $rss kB, heap (operator new) $heap kB"
}

# Fails when a reading after the warm-up (every line of $WORK/memory but the first) grows past the first
# by more than the allowances.
check_memory_trend() {
    awk -v rssAllowance="$RSS_ALLOWANCE_KB" -v heapAllowance="$HEAP_ALLOWANCE_KB" '
        NR == 1 { next }
        NR == 2 { rss = $1; heap = $2; next }
        $1 > rss + rssAllowance { printf "resident size grew from %d to %d kB\n", rss, $1; bad = 1 }
        $2 == "none" || $2 > heap + heapAllowance { printf "the heap (operator new) grew from %d to %s kB\n", heap, $2; bad = 1 }
        END { exit bad }' "$WORK/memory"
}

export GEODROME_HEAP_REPORT=1
start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
frames_drawn 5
log "resident memory after the first regeneration: $(resident_kb) kB"

if [[ "$WAIT_FOR_EROSION" == 1 ]]; then
    start=$SECONDS
    wait_for_erosion_to_end
    log "erosion budget spent after about $((SECONDS - start)) s; resident memory $(resident_kb) kB"
fi

clicks=0
for cycle in $(seq "$CYCLES"); do
    since=$(output_lines)
    for _ in $(seq "$REGENERATIONS_PER_CYCLE"); do
        clicks=$((clicks + 1))
        before=$(timing_lines)
        click_slider "${CLICK_OFFSETS[$((clicks % ${#CLICK_OFFSETS[@]}))]}"
        wait_until 30 eval '(($(timing_lines) > before))' || true
        alive
        (($(timing_lines) > before)) || fail "click $clicks on Noise Scale did not regenerate"
    done
    resize_or_minimise "$((cycle - 1))"
    record_memory "cycle $cycle of $CYCLES ($REGENERATIONS_PER_CYCLE regenerations, then a resize or minimise)" "$since"
done

# A drag that moves the slider in every frame: one regeneration a frame for the whole spell.
before=$(timing_lines)
since=$(output_lines)
widget_centre "Noise Scale"
left=$((WIDGET[0] + 32)) right=$((WIDGET[0] + 192)) y=${CENTRE[1]}
point_at "$WINDOW" "$left" "$y" || fail "the pointer was not seen on Noise Scale"
xdotool mousedown 1
end=$((SECONDS + DRAG_SECONDS))
x=$left
step=3
while ((SECONDS < end)); do
    x=$((x + step))
    ((x > right || x < left)) && step=$((-step))
    xdotool mousemove --window "$WINDOW" "$x" "$y"
    sleep 0.03 # the pace of the hand
done
xdotool mouseup 1
frames_drawn 3
alive
log "the drag spell regenerated $(($(timing_lines) - before)) times in $DRAG_SECONDS s"
record_memory "after the drag spell" "$since"

# Under AddressSanitizer freed memory waits in its quarantine and the heap is ASan's own, so neither
# figure says anything there.
if [[ -z "${GEODROME_SANITIZED:-}" ]]; then
    problem=$(check_memory_trend) || fail "memory grew after the warm-up: $problem"
fi

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
grep -E "rror|memory" "$WORK/out.log" && fail "the program reported a problem"
log "$(timing_lines) regenerations in all; exit status 0"
echo "PASS"
