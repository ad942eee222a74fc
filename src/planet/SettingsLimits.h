#pragma once
// How a setting is held to its range (the ranges themselves are in SettingsTable.cpp).
//
// A value below its range takes the lower bound, one above takes the upper bound, and a float that is
// not a number takes the lower bound.
#include <cstdint>
#include <glm/vec3.hpp>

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

// Typed into a slider, "1e39" or "nan" is stored as infinity or NaN. The bounded fields' clamps catch
// that; for the unbounded ones (offsets, shader sliders) the typed value is refused and each component
// keeps what it held before the widget: a non-finite offset makes every height NaN, which stops the
// program, and a preset cannot hold one.
float finiteOr(float typed, float before);
glm::vec3 finiteOr(glm::vec3 typed, glm::vec3 before);
