// Reference values of FastNoise Lite's 3-D OpenSimplex2S noise for tests/core/test_noise_reference.cpp.
//
//   node tests/reference/noise_reference.js <outfile>
//
// Writes little-endian float64 records of RECORD_FIELDS values each:
//   precision (0: double, 1: float), kind, seed, frequency, x, y, z, value
// For float records the coordinates and the frequency are already rounded to float, so the C++ float
// generator and this reference see the same inputs. The points come from a seeded PRNG: every run writes
// the same file.
import { writeFileSync } from "node:fs";
import FastNoiseLite from "fastnoise-lite";

const RECORD_FIELDS = 8;
const PRECISION = { double: 0, float: 1 };
const KIND = { random: 0, lattice: 1, extreme: 2 };

// Seeds at both ends of int32 make the library's integer sums wrap.
const SEEDS = [1337, 0, 1, -1, 42, 987654321, 2147483647, -2147483648];
const FREQUENCIES = [0.01, 0.003, 0.125, 1];
const MAX_SCALED = 1e5; // the largest coordinate the planet reaches after the frequency multiply
const RANDOM_DOUBLE_POINTS = 3200; // per seed and frequency
const LATTICE_POINTS = 200;
const RANDOM_FLOAT_POINTS = 1000;

function mulberry32(state) {
    return () => {
        state = (state + 0x6d2b79f5) | 0;
        let t = Math.imul(state ^ (state >>> 15), 1 | state);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}
const random = mulberry32(0x5eed2024);
const uniform = (lo, hi) => lo + (hi - lo) * random();
const randomInt = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));

function makeNoise(seed, frequency) {
    const noise = new FastNoiseLite(seed);
    noise.SetFrequency(frequency);
    noise.SetNoiseType(FastNoiseLite.NoiseType.OpenSimplex2S);
    noise.SetRotationType3D(FastNoiseLite.RotationType3D.None);
    noise.SetFractalType(FastNoiseLite.FractalType.DomainWarpProgressive);
    noise.SetFractalOctaves(3);
    noise.SetFractalLacunarity(2.0);
    noise.SetFractalGain(0.5);
    noise.SetFractalWeightedStrength(0.0);
    noise.SetFractalPingPongStrength(2.0);
    return noise;
}

// The library's own coordinate path for OpenSimplex2S without rotation, used to prove lattice points exact.
function latticeCoordinates(frequency, x, y, z) {
    x *= frequency;
    y *= frequency;
    z *= frequency;
    const r = (x + y + z) * (2.0 / 3.0);
    return [r - x, r - y, r - z];
}

// Every magnitude from 1e-4 to MAX_SCALED after the frequency multiply, both signs, sometimes exactly zero.
function randomPoint(frequency) {
    const magnitude = Math.pow(10, uniform(-4, Math.log10(MAX_SCALED)));
    const coordinate = () => (random() < 1 / 64 ? 0 : (magnitude * uniform(-1, 1)) / frequency);
    return [coordinate(), coordinate(), coordinate()];
}

// Points whose scaled coordinates are half-integers summing to zero: the rotation then maps them exactly onto
// cell faces (integers) and cell midpoints (x.5), where floor and the mask truncation flip.
function latticePoint(frequency) {
    for (;;) {
        const range = Math.round(Math.pow(10, uniform(0, Math.log10(MAX_SCALED))));
        const a = randomInt(-2 * range, 2 * range) / 2;
        const b = randomInt(-2 * range, 2 * range) / 2;
        const point = [a / frequency, b / frequency, -(a + b) / frequency];
        const onLattice = latticeCoordinates(frequency, ...point).every((c) => Number.isInteger(2 * c));
        if (onLattice) return point;
    }
}

// Beyond the planet's reach: lattice indices past int32 (the library wraps them) and non-finite input.
function extremePoints() {
    const points = [];
    for (let exponent = 8; exponent <= 20; exponent++) {
        for (let n = 0; n < 8; n++) {
            const magnitude = Math.pow(10, exponent) * uniform(1, 10);
            points.push([magnitude * uniform(-1, 1), magnitude * uniform(-1, 1), magnitude * uniform(-1, 1)]);
        }
    }
    points.push([Infinity, 0, 0], [0, -Infinity, 1], [NaN, 2, 3]);
    return points;
}

if (process.argv.length !== 3) {
    console.error("usage: node noise_reference.js <outfile>");
    process.exit(2);
}

const records = [];
function addRecord(precision, kind, seed, frequency, point, noise) {
    records.push(precision, kind, seed, frequency, ...point, noise.GetNoise(...point));
}

for (const seed of SEEDS) {
    for (const frequency of FREQUENCIES) {
        const noise = makeNoise(seed, frequency);
        for (let n = 0; n < RANDOM_DOUBLE_POINTS; n++)
            addRecord(PRECISION.double, KIND.random, seed, frequency, randomPoint(frequency), noise);
        for (let n = 0; n < LATTICE_POINTS; n++)
            addRecord(PRECISION.double, KIND.lattice, seed, frequency, latticePoint(frequency), noise);

        const floatFrequency = Math.fround(frequency);
        const floatNoise = makeNoise(seed, floatFrequency);
        for (let n = 0; n < RANDOM_FLOAT_POINTS; n++) {
            const point = randomPoint(frequency).map(Math.fround);
            addRecord(PRECISION.float, KIND.random, seed, floatFrequency, point, floatNoise);
        }
        // A power-of-two frequency keeps the float multiply exact, so these stay on the lattice in float too.
        if (Number.isInteger(Math.log2(frequency))) {
            for (let n = 0; n < LATTICE_POINTS; n++)
                addRecord(PRECISION.float, KIND.lattice, seed, frequency, latticePoint(frequency).map(Math.fround), floatNoise);
        }
    }
}
for (const point of extremePoints()) addRecord(PRECISION.double, KIND.extreme, 1337, 0.01, point, makeNoise(1337, 0.01));

const data = new Float64Array(records);
const bytes = Buffer.alloc(data.length * 8);
data.forEach((value, index) => bytes.writeDoubleLE(value, index * 8));
writeFileSync(process.argv[2], bytes);
console.log(`wrote ${records.length / RECORD_FIELDS} reference points to ${process.argv[2]}`);
