// The scalar OpenSimplex2S (OpenSimplex2S.h) rewritten lane-wise. Every float operation is the scalar
// one, in the scalar order: separate Mul and Add (never MulAdd, and the build forbids contraction), the
// same integer hashing with wrap-around, the same floor. Where the scalar code branches, both sides
// are computed and the sum takes a contribution only in the lanes whose branch would have added it,
// so a lane's running sum sees exactly the additions the scalar sum sees, in the same order.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "noise/fast/OpenSimplex2S.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "noise/fast/OpenSimplex2S.h"

#include <algorithm>
#include <cstdint>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace geodrome_noise {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using Scalar = OpenSimplex2S<float>;
using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;
using MF = hn::Mask<DF>;

// OpenSimplex2S::Axis, one lane per point.
struct Axis {
    VU nearA, farA, nearB, farB;
    VF toNearA, toFarA, toNearB, toFarB;
    VF flipA, flipB;
};

// The low 32 bits of the integer `floored` (a whole number), as the scalar wrappedIndex gives them
// through int64. Below 2^31 in magnitude the int32 conversion is exact. From 2^31 on, a float is
// m * 2^s with its 24-bit significand m and s = exponent - 150 >= 8, so its low 32 bits are
// m << s (0 once s >= 32, which also covers the scalar's fmod branch past 2^63), negated for
// negative values as two's complement does.
HWY_INLINE VU wrappedIndex(VF floored) {
    const DF df;
    const DI di;
    const DU du;
    const VU small = hn::BitCast(du, hn::ConvertTo(di, floored));
    const MF large = hn::Abs(floored) >= hn::Set(df, 2147483648.0f);
    if (HWY_LIKELY(hn::AllFalse(df, large))) return small;

    const VU bits = hn::BitCast(du, floored);
    const VI shift =
        hn::BitCast(di, hn::ShiftRight<23>(hn::And(bits, hn::Set(du, 0x7F800000u)))) - hn::Set(di, 150);
    const VU significand = hn::Or(hn::And(bits, hn::Set(du, 0x007FFFFFu)), hn::Set(du, 0x00800000u));
    const VU shifted =
        hn::IfThenZeroElse(hn::RebindMask(du, shift > hn::Set(di, 31)),
                           hn::Shl(significand, hn::BitCast(du, hn::Min(shift, hn::Set(di, 31)))));
    const VU wrapped =
        hn::IfThenElse(hn::RebindMask(du, floored < hn::Zero(df)), hn::Zero(du) - shifted, shifted);
    return hn::IfThenElse(hn::RebindMask(du, large), wrapped, small);
}

HWY_INLINE Axis makeAxis(VF coordinate, uint32_t prime) {
    const DF df;
    const DI di;
    const DU du;
    const VF floored = hn::Floor(coordinate);
    const VF inCell = coordinate - floored;
    const VU vPrime = hn::Set(du, prime);
    const VU primed = wrappedIndex(floored) * vPrime;
    const VI upper = hn::ConvertTo(di, hn::Set(df, -0.5f) - inCell); // truncates, as static_cast
    const VU upperMask = hn::BitCast(du, upper);
    const VI side = hn::Or(upper, hn::Set(di, 1));
    const VF upperF = hn::ConvertTo(df, upper), sideF = hn::ConvertTo(df, side);

    Axis axis;
    axis.nearA = primed + hn::And(upperMask, vPrime);
    axis.farA = primed + hn::AndNot(upperMask, vPrime);
    axis.nearB = primed + vPrime;
    axis.farB = primed + hn::And(upperMask, hn::Set(du, prime << 1));
    axis.toNearA = inCell + upperF;
    axis.toFarA = axis.toNearA - sideF;
    axis.toNearB = inCell - hn::Set(df, 0.5f);
    axis.toFarB = sideF + axis.toNearB;
    axis.flipA = hn::ConvertTo(df, side + side) * axis.toNearB;
    axis.flipB =
        hn::ConvertTo(df, hn::Set(di, -2) - hn::ShiftLeft<2>(upper)) * axis.toNearB - hn::Set(df, 1.0f);
    return axis;
}

// The gradient table packed: a gradient's components (-1, 0 or 1) as two bits of two's complement at
// bits 0, 2 and 4 of a code, one code a word for gathers and four a word (one a byte) for lookups
// within registers. Gradient g sits at byte offset 4g of the first table, the scalar table's index
// (hash & 0xFC) itself.
struct GradientTables {
    int32_t codes[64];
    uint32_t packedCodes[16];
};
constexpr GradientTables packGradients() {
    GradientTables tables{};
    for (int g = 0; g < 64; g++) {
        for (int axis = 0; axis < 3; axis++)
            tables.codes[g] |= (static_cast<int32_t>(Scalar::kGradients[4 * g + axis]) & 3) << (2 * axis);
        tables.packedCodes[g / 4] |= static_cast<uint32_t>(tables.codes[g]) << (8 * (g % 4));
    }
    return tables;
}
alignas(64) constexpr GradientTables kGradientTables = packGradients();

// The code of the gradient the hash picks, in the low six bits (higher bits are left over).
HWY_INLINE VI gradientCode(VU hash) {
    const DI di;
    const DU du;
    constexpr size_t kLanes = hn::MaxLanes(DF());
    if constexpr (kLanes == 8 || kLanes == 16) {
        // A register holds 8 or 16 words of the packed table: a lane permute fetches the word, a shift
        // the byte. Much cheaper than a gather from memory on these targets.
        const VU word = hn::And(hn::ShiftRight<4>(hash), hn::Set(du, 15));
        const VU shift = hn::ShiftLeft<1>(hn::And(hash, hn::Set(du, 3u << 2)));
        VU packed;
        if constexpr (kLanes == 16) {
            packed =
                hn::TableLookupLanes(hn::Load(du, kGradientTables.packedCodes), hn::IndicesFromVec(du, word));
        } else {
            const auto inHalf = hn::IndicesFromVec(du, hn::And(word, hn::Set(du, 7)));
            const VU low = hn::TableLookupLanes(hn::Load(du, kGradientTables.packedCodes), inHalf);
            const VU high = hn::TableLookupLanes(hn::Load(du, kGradientTables.packedCodes + 8), inHalf);
            packed = hn::IfThenElse(hn::TestBit(word, hn::Set(du, 8)), high, low);
        }
        return hn::BitCast(di, hn::Shr(packed, shift));
    } else {
        const VI offset = hn::BitCast(di, hn::And(hash, hn::Set(du, 63u << 2)));
        return hn::GatherOffset(di, kGradientTables.codes, offset);
    }
}

// Sign-extends the two bits at `Bit`: exactly the scalar table's -1, 0 or 1 once converted.
template <int Bit> HWY_INLINE VF gradientComponent(VI code) {
    return hn::ConvertTo(DF(), hn::ShiftRight<30>(hn::ShiftLeft<30 - Bit>(code)));
}

// falloff^4 times the dot product of the hashed gradient with the offset, grouped as the scalar code.
HWY_INLINE VF contribution(VF falloff, VU seed, VU px, VU py, VU pz, VF ox, VF oy, VF oz) {
    const DU du;
    VU hash = hn::Xor(hn::Xor(hn::Xor(seed, px), py), pz) * hn::Set(du, Scalar::kHashMultiplier);
    hash = hn::Xor(hash, hn::ShiftRight<15>(hash));
    const VI code = gradientCode(hash);
    const VF dot =
        ox * gradientComponent<0>(code) + oy * gradientComponent<2>(code) + oz * gradientComponent<4>(code);
    return falloff * falloff * (falloff * falloff) * dot;
}

// The scalar GetNoise for one vector of points.
HWY_INLINE VF noiseVector(VU seed, VF frequency, VF x, VF y, VF z) {
    const DF df;
    const DU du;
    x = x * frequency;
    y = y * frequency;
    z = z * frequency;
    const VF r = (x + y + z) * hn::Set(df, float(2.0 / 3.0));
    x = r - x;
    y = r - y;
    z = r - z;
    const MF finite = hn::And(hn::And(hn::IsFinite(x), hn::IsFinite(y)), hn::IsFinite(z));

    const Axis axes[3] = {makeAxis(x, Scalar::kPrimes[0]), makeAxis(y, Scalar::kPrimes[1]),
                          makeAxis(z, Scalar::kPrimes[2])};
    const Axis &ax = axes[0], &ay = axes[1], &az = axes[2];
    const VU seedB = seed + hn::Set(du, Scalar::kSecondLatticeSeedOffset);
    const VF zero = hn::Zero(df);

    const VF falloffA =
        hn::Set(df, 0.75f) - ax.toNearA * ax.toNearA - ay.toNearA * ay.toNearA - az.toNearA * az.toNearA;
    const VF falloffB =
        hn::Set(df, 0.75f) - ax.toNearB * ax.toNearB - ay.toNearB * ay.toNearB - az.toNearB * az.toNearB;
    VF value = contribution(falloffA, seed, ax.nearA, ay.nearA, az.nearA, ax.toNearA, ay.toNearA, az.toNearA);
    value = value +
            contribution(falloffB, seedB, ax.nearB, ay.nearB, az.nearB, ax.toNearB, ay.toNearB, az.toNearB);

    MF skipBAcrossOthers[3];
    for (int axis = 0; axis < 3; axis++) {
        const int first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
        const Axis &a = axes[axis], &f = axes[first], &s = axes[second];

        // The scalar code adds the A neighbour across this axis, or else the one across the other two:
        // never both, and at the same place in the sum, so one contribution of the chosen corner.
        const VF acrossThis = a.flipA + falloffA;
        const VF acrossOthers = f.flipA + s.flipA + falloffA;
        const MF takeThis = acrossThis > zero;
        const MF takeA = hn::Or(takeThis, acrossOthers > zero);
        if (!hn::AllFalse(df, takeA)) {
            const auto thisU = hn::RebindMask(du, takeThis);
            VU primed[3] = {ax.nearA, ay.nearA, az.nearA};
            VF offset[3] = {ax.toNearA, ay.toNearA, az.toNearA};
            primed[axis] = hn::IfThenElse(thisU, a.farA, a.nearA);
            offset[axis] = hn::IfThenElse(takeThis, a.toFarA, a.toNearA);
            primed[first] = hn::IfThenElse(thisU, f.nearA, f.farA);
            offset[first] = hn::IfThenElse(takeThis, f.toNearA, f.toFarA);
            primed[second] = hn::IfThenElse(thisU, s.nearA, s.farA);
            offset[second] = hn::IfThenElse(takeThis, s.toNearA, s.toFarA);
            const VF falloff = hn::IfThenElse(takeThis, acrossThis, acrossOthers);
            value = hn::IfThenElse(takeA,
                                   value + contribution(falloff, seed, primed[0], primed[1], primed[2],
                                                        offset[0], offset[1], offset[2]),
                                   value);
        }

        const VF acrossThisB = a.flipB + falloffB;
        const MF takeB = hn::AndNot(takeThis, acrossThisB > zero);
        skipBAcrossOthers[axis] = takeB;
        if (!hn::AllFalse(df, takeB)) {
            VU primed[3] = {ax.nearB, ay.nearB, az.nearB};
            VF offset[3] = {ax.toNearB, ay.toNearB, az.toNearB};
            primed[axis] = a.farB;
            offset[axis] = a.toFarB;
            value = hn::IfThenElse(takeB,
                                   value + contribution(acrossThisB, seedB, primed[0], primed[1], primed[2],
                                                        offset[0], offset[1], offset[2]),
                                   value);
        }
    }
    for (int axis = 0; axis < 3; axis++) {
        const int first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
        const Axis &f = axes[first], &s = axes[second];
        const VF acrossOthersB = f.flipB + s.flipB + falloffB;
        const MF take = hn::AndNot(skipBAcrossOthers[axis], acrossOthersB > zero);
        if (hn::AllFalse(df, take)) continue;
        VU primed[3] = {ax.nearB, ay.nearB, az.nearB};
        VF offset[3] = {ax.toNearB, ay.toNearB, az.toNearB};
        primed[first] = f.farB;
        primed[second] = s.farB;
        offset[first] = f.toFarB;
        offset[second] = s.toFarB;
        value = hn::IfThenElse(take,
                               value + contribution(acrossOthersB, seedB, primed[0], primed[1], primed[2],
                                                    offset[0], offset[1], offset[2]),
                               value);
    }
    return hn::IfThenElse(finite, value * hn::Set(df, Scalar::kNormalisation),
                          hn::Set(df, std::numeric_limits<float>::quiet_NaN()));
}

void NoiseBatch(int32_t seed, float frequency, const float* HWY_RESTRICT x, const float* HWY_RESTRICT y,
                const float* HWY_RESTRICT z, float* HWY_RESTRICT out, size_t count) {
    const DF df;
    const DU du;
    const VU vSeed = hn::Set(du, static_cast<uint32_t>(seed));
    const VF vFrequency = hn::Set(df, frequency);
    const size_t lanes = hn::Lanes(df);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        hn::StoreU(
            noiseVector(vSeed, vFrequency, hn::LoadU(df, x + i), hn::LoadU(df, y + i), hn::LoadU(df, z + i)),
            df, out + i);
    if (i == count) return;

    // The last partial vector goes through padded copies.
    const size_t rest = count - i;
    HWY_ALIGN float px[hn::MaxLanes(df)] = {}, py[hn::MaxLanes(df)] = {}, pz[hn::MaxLanes(df)] = {};
    HWY_ALIGN float po[hn::MaxLanes(df)];
    std::copy_n(x + i, rest, px);
    std::copy_n(y + i, rest, py);
    std::copy_n(z + i, rest, pz);
    hn::Store(noiseVector(vSeed, vFrequency, hn::Load(df, px), hn::Load(df, py), hn::Load(df, pz)), df, po);
    std::copy_n(po, rest, out + i);
}

int64_t Target() {
    return HWY_TARGET;
}

} // namespace HWY_NAMESPACE
} // namespace geodrome_noise
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace geodrome_noise {
HWY_EXPORT(NoiseBatch);
HWY_EXPORT(Target);
} // namespace geodrome_noise

namespace fast {

void getNoise(const OpenSimplex2S<float>& noise, const float* x, const float* y, const float* z, float* out,
              size_t count) {
    HWY_DYNAMIC_DISPATCH(geodrome_noise::NoiseBatch)
    (noise.GetSeed(), noise.GetFrequency(), x, y, z, out, count);
}

const char* noiseTarget() {
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(geodrome_noise::Target)());
}

} // namespace fast
#endif
