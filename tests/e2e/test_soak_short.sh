#!/usr/bin/env bash
# A short soak (scripts/soak runs the long one): regenerations with resizes and a minimise, a drag spell
# that regenerates every frame, memory at the end within 5 % of the start, exit status 0.
SOAK_WAIT_FOR_EROSION=0 SOAK_REGENERATIONS=8 SOAK_DRAG_SECONDS=5 exec bash "$(dirname "$0")/soak.sh" "$1"
