#!/usr/bin/env bash
# A short soak (scripts/soak runs the long one): four cycles of regenerations, each ending in a resize or
# a minimise, a drag spell that regenerates every frame; no growth of the heap or the resident size after
# the first cycle, exit status 0.
SOAK_WAIT_FOR_EROSION=0 SOAK_CYCLES=4 SOAK_DRAG_SECONDS=5 exec bash "$(dirname "$0")/soak.sh" "$1"
