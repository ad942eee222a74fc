#!/usr/bin/env bash
# A soak of the real program under Xvfb: the whole erosion budget at the default detail, then
# regenerations driven through the "Planet Controls" window, with resizes now and then, a minimise and
# restore, and a spell of slider drags that regenerates in every frame. It must end with exit status 0
# on Escape, with its resident memory within 5 % of what it was after the first regeneration.
#
#   soak.sh GEODROME_BINARY        (scripts/soak runs the full soak; test_soak_short.sh a short one)
# Settings from the environment:
#   SOAK_WAIT_FOR_EROSION=1   wait until the erosion budget is spent (the picture stops changing)
#   SOAK_REGENERATIONS=50     regenerations by clicks on the "Noise Scale" slider
#   SOAK_DRAG_SECONDS=20      length of the drag spell
source "$(dirname "$0")/lib.sh"

WAIT_FOR_EROSION=${SOAK_WAIT_FOR_EROSION:-1}
REGENERATIONS=${SOAK_REGENERATIONS:-50}
DRAG_SECONDS=${SOAK_DRAG_SECONDS:-20}
NOISE_SCALE_Y=177 # where the default layout puts the slider (as in test_controls.sh)
# Never near x = 138, where the default 0.070 sits: a click there would change nothing.
CLICK_XS=(100 180 220 250 120 160 200 240 110)

resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$GEODROME_PID/status"; }
# While erosion runs, resident memory swings by about 40 MB from frame to frame at the default detail
# (a vertex-buffer-sized block the driver takes and gives back around the partial uploads): the highest
# of twenty readings half a second apart stands for it.
settled_resident_kb() {
    local highest=0 lowest=0 now
    for _ in $(seq 20); do
        sleep 0.5
        now=$(resident_kb)
        ((now > highest)) && highest=$now
        ((lowest == 0 || now < lowest)) && lowest=$now
    done
    echo "soak: readings from $lowest to $highest kB" >&2
    echo "$highest"
}
alive() { kill -0 "$GEODROME_PID" 2>/dev/null || fail "geodrome ended during the soak"; }
log() { echo "soak: $(date +%T) $*"; }

# The planet's part of the picture, away from both GUI windows.
planet_crop() {
    screenshot "$WINDOW" "$WORK/shot.png"
    convert "$WORK/shot.png" -crop 900x900+500+50 +repage "$1"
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

# A press held across a few frames, as in the other end-to-end tests.
click_slider() {
    xdotool mousemove --window "$WINDOW" "$1" "$NOISE_SCALE_Y"
    sleep 0.4
    xdotool mousedown 1
    sleep 0.4
    xdotool mouseup 1
}

resize_or_minimise() {
    case $(($1 % 4)) in
    0) xdotool windowsize "$WINDOW" 900 700 ;;
    1) xdotool windowsize "$WINDOW" 1900 1000 ;;
    2)
        # With no window manager, unmapping stands in for minimising: the window is gone, then back.
        xdotool windowminimize "$WINDOW" 2>/dev/null || true
        xdotool windowunmap "$WINDOW"
        sleep 2
        xdotool windowmap "$WINDOW"
        ;;
    3) xdotool windowsize "$WINDOW" 300 200 ;;
    esac
    sleep 1
    xdotool windowsize "$WINDOW" 1900 1000
    sleep 0.5
}

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
sleep 5
first_kb=$(settled_resident_kb)
log "resident memory after the first regeneration: $first_kb kB"

if [[ "$WAIT_FOR_EROSION" == 1 ]]; then
    start=$SECONDS
    wait_for_erosion_to_end
    log "erosion budget spent after about $((SECONDS - start)) s; resident memory $(resident_kb) kB"
fi

for i in $(seq "$REGENERATIONS"); do
    before=$(timing_lines)
    click_slider "${CLICK_XS[$((i % ${#CLICK_XS[@]}))]}"
    for _ in $(seq 300); do (($(timing_lines) > before)) && break; sleep 0.1; done
    alive
    (($(timing_lines) > before)) || fail "click $i on Noise Scale did not regenerate"
    ((i % 10 == 5)) && resize_or_minimise $((i / 10)) && log "resized or minimised; resident memory $(resident_kb) kB"
    ((i % 10 == 0)) && log "$i regenerations; resident memory $(resident_kb) kB"
done

# A drag that moves the slider in every frame: one regeneration a frame for the whole spell.
before=$(timing_lines)
xdotool mousemove --window "$WINDOW" 100 "$NOISE_SCALE_Y"
sleep 0.3
xdotool mousedown 1
end=$((SECONDS + DRAG_SECONDS))
x=100
step=3
while ((SECONDS < end)); do
    x=$((x + step))
    ((x > 260 || x < 100)) && step=$((-step))
    xdotool mousemove --window "$WINDOW" "$x" "$NOISE_SCALE_Y"
    sleep 0.03
done
xdotool mouseup 1
sleep 2
alive
log "the drag spell regenerated $(($(timing_lines) - before)) times in $DRAG_SECONDS s"

last_kb=$(settled_resident_kb)
log "resident memory after the soak: $last_kb kB (after the first regeneration: $first_kb kB)"
# Under AddressSanitizer freed memory waits in its quarantine, so resident memory says nothing there.
if [[ -z "${GEODROME_SANITIZED:-}" ]]; then
    awk -v a="$first_kb" -v b="$last_kb" 'BEGIN { exit !(b <= a * 1.05 && b >= a * 0.95) }' ||
        fail "resident memory moved by more than 5 %: $first_kb kB -> $last_kb kB"
fi

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
grep -E "rror|memory" "$WORK/out.log" && fail "the program reported a problem"
log "$(timing_lines) regenerations in all; exit status 0"
echo "PASS"
