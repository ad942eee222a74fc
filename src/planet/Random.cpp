/*
 * Draws one number by advancing the 64-bit state once and scrambling the value held before that
 * step.
 */
#include "planet/Random.h"

int32_t Random15::next() {
    const uint64_t old = mState;
    step();
    const uint32_t xorShifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rotation = uint32_t(old >> 59u);
    const uint32_t bits = (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
    return int32_t(bits >> 17u);
}
