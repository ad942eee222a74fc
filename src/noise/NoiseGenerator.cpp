/*
 * Defines the program's shared noise generator, initially seed 1337, frequency 0.01.
 */
#include "noise/NoiseGenerator.h"

NoiseGenerator noiseGenerator;
