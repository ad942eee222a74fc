#!/usr/bin/env bash
# At any window size the planet keeps its shape and its place in the middle of the window: the offscreen
# picture follows the window's size.
source "$(dirname "$0")/lib.sh"

# "width height x y" of the planet's disc in the square of side $2 in the middle of the picture, clear
# of both GUI windows: everything not quite black (even the night side's ambient light), less the blobs of
# a few hundred pixels or fewer (the stars).
planet_box() {
    convert "$1" -gravity center -crop "$2x$2+0+0" +repage -colorspace gray -threshold 3% \
        -define connected-components:area-threshold=400 -define connected-components:mean-color=true \
        -connected-components 8 -trim -format "%w %h %X %Y" info:
}

# The planet's box as thousandths of the window's height: "width height dx dy", dx and dy from the
# window's middle to the box's. The vertical field of view is fixed, so at any size these stay as they
# are at 1900 x 1000; a picture squashed or shifted by the window's size moves them.
planet_shape() {
    local size=$1 height=${1#*x} side w h x y
    side=$((height * 45 / 100))
    read -r w h x y <<<"$(planet_box "$WORK/$size.png" "$side")"
    x=${x#+} y=${y#+}
    ((w > 40 && h > 40)) || fail "no planet at $size"
    ((x > 0 && y > 0 && x + w < side && y + h < side)) || fail "the planet reaches past the middle at $size"
    echo "$((w * 1000 / height)) $((h * 1000 / height)) $(((2 * x + w - side) * 500 / height)) $(((2 * y + h - side) * 500 / height))"
}

start_geodrome
wait_for_text "$WORK/out.log" "Time Taken: " 300 || fail "the first regeneration did not happen"
reference=
for size in 1900x1000 1400x1000 1280x720; do
    xdotool windowsize "$WINDOW" "${size%x*}" "${size#*x}"
    frames_drawn 3
    screenshot "$WINDOW" "$WORK/$size.png"
    [[ $(identify -format "%wx%h" "$WORK/$size.png") == "$size" ]] || fail "the window did not take $size"
    shape=$(planet_shape "$size")
    echo "at $size the planet's box (thousandths of the height: width height dx dy): $shape"
    if [[ -z $reference ]]; then
        reference=($shape)
        continue
    fi
    read -r -a now <<<"$shape"
    for i in 0 1 2 3; do
        difference=$((now[i] - reference[i]))
        ((difference <= 8 && difference >= -8)) ||
            fail "at $size the planet is squashed or moved (box $shape against ${reference[*]} at 1900x1000)"
    done
done

quit_geodrome
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS"
echo "PASS"
