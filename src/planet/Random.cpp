#include "planet/Random.h"

// (Placeholder: implemented with the erosion.)
int32_t Random15::next() { return int32_t(++mState % 32768); }

Random15 randomGenerator;
