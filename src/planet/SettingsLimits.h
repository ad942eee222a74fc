#pragma once
// The ranges the "Planet Controls" window holds its bounded fields to, shared with everything else that
// sets those fields (presets, batch mode), so a value means the same wherever it comes from.
//
// A value below its range takes the lower bound, one above takes the upper bound, and a float that is
// not a number takes the lower bound. The offsets, `showMountainMask` and the five colouring sliders have
// no range and are left as they are.
#include <cstdint>
#include <glm/vec3.hpp>

#include "planet/PlanetSettings.h"

template <typename T> struct Range {
    T lo;
    T hi;
};

// Written as !(value >= lo) so that a NaN float lands on the lower bound.
template <typename T> constexpr T clampToRange(T value, Range<T> range) {
    if (!(value >= range.lo)) return range.lo;
    if (value > range.hi) return range.hi;
    return value;
}

inline constexpr Range<int32_t> kMeshDetailRange{2, 1000};
inline constexpr Range<float> kPlanetRadiusRange{0.5f, 10.0f};

inline constexpr Range<float> kNoiseScaleRange{0.01f, 0.2f};
inline constexpr Range<float> kNoiseRoughnessBaseRange{0.0f, 400.0f};
inline constexpr Range<float> kNoiseRoughnessScalarRange{1.0f, 10.0f};
inline constexpr Range<int32_t> kNoiseLayersRange{1, 10};
inline constexpr Range<float> kNoisePersistenceRange{0.0f, 1.0f};

inline constexpr Range<int32_t> kDetailLevelRange{1, 10};
inline constexpr Range<float> kDetailPersistenceRange{0.0f, 1.0f};
inline constexpr Range<float> kDetailLacunarityRange{0.0f, 5.0f};
inline constexpr Range<float> kMountainFrequencyRange{0.0f, 10.0f};
inline constexpr Range<float> kMountainHeightRange{0.0f, 50.0f};
inline constexpr Range<float> kMountainPowerRange{0.0f, 10.0f};
inline constexpr Range<float> kMountainGainRange{0.0f, 4.0f};
inline constexpr Range<float> kMountainBaseHeightRange{-2.0f, 2.0f};
inline constexpr Range<float> kMountainRoughnessRange{0.0f, 4.0f};

// 255, not 1.0: a component above full intensity is left as entered.
inline constexpr Range<float> kColourComponentRange{0.0f, 255.0f};

glm::vec3 clampColour(glm::vec3 colour);

// Typed into a slider, "1e39" or "nan" is stored as infinity or NaN. The bounded fields' clamps catch
// that; for the unbounded ones (offsets, shader sliders) the typed value is refused and each component
// keeps what it held before the widget: a non-finite offset makes every height NaN, which stops the
// program, and a preset cannot hold one.
float finiteOr(float typed, float before);
glm::vec3 finiteOr(glm::vec3 typed, glm::vec3 before);

// The window clamps in four groups, each right after its widgets; these are the groups in that order.
void clampDetailAndRadius(PlanetSettings& settings);
void clampContinents(PlanetSettings& settings);
void clampMountains(PlanetSettings& settings);
void clampColours(PlanetSettings& settings);

// All four groups: what one frame of the window does to the bounded fields.
void clampSettings(PlanetSettings& settings);
