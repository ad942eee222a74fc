#include "ParameterDraws.h"

#include <cstdio>

#include "planet/SettingsTable.h"

namespace {

// Dragged anywhere in the range, often onto an end (where arithmetic tends to break), sometimes typed far
// outside it and pulled back by the clamp.
float bounded(Draws& d, Range<float> range) {
    const double roll = d.unit();
    if (roll < 0.15) return range.lo;
    if (roll < 0.30) return range.hi;
    if (roll < 0.40)
        return d.chance(0.5) ? range.hi + std::fabs(d.decades(-3, 6))
                             : range.lo - std::fabs(d.decades(-3, 6));
    return d.between(range.lo, range.hi);
}

int32_t bounded(Draws& d, Range<int32_t> range) {
    const double roll = d.unit();
    if (roll < 0.15) return range.lo;
    if (roll < 0.30) return range.hi;
    if (roll < 0.35)
        return d.chance(0.5) ? range.hi + d.integer(1, 1000000) : range.lo - d.integer(1, 1000000);
    return d.integer(range.lo, range.hi);
}

// "1e39" typed over `value`: the window refuses what is not finite, so the field keeps `value`.
float overflowOr(Draws& d, const DrawOptions& options, float value) {
    if (options.typedOverflow && d.chance(0.03)) {
        const float typed =
            d.chance(0.5) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return finiteOr(typed, value);
    }
    return value;
}

// One component of an offset row: no clamp, so whatever was dragged or typed stays.
float offsetComponent(Draws& d, const DrawOptions& options, float sliderLimit) {
    const double roll = d.unit();
    const double typed = options.typedOffsetLimit;
    float value;
    if (roll < 0.35)
        value = d.between(-sliderLimit, sliderLimit);
    else if (roll < 0.65)
        value = d.between(-typed, typed);
    else if (roll < 0.80)
        value = d.decades(-3, std::log10(typed));
    else if (roll < 0.90)
        value = 0.0f;
    else
        value = float(d.chance(0.5) ? typed : -typed);
    return overflowOr(d, options, value);
}

glm::vec3 offset(Draws& d, const DrawOptions& options, float sliderLimit) {
    const float x = offsetComponent(d, options, sliderLimit);
    const float y = offsetComponent(d, options, sliderLimit);
    const float z = offsetComponent(d, options, sliderLimit);
    return {x, y, z};
}

// The colour editors store 0 ... 1; typing a component through the text entry can leave up to 255.
glm::vec3 colour(Draws& d) {
    glm::vec3 c;
    for (int i = 0; i < 3; ++i) {
        const double roll = d.unit();
        c[i] = roll < 0.5 ? d.between(0, 1) : roll < 0.8 ? d.between(0, 255) : roll < 0.9 ? 0.0f : 255.0f;
    }
    return c;
}

// The five colouring sliders have no clamp at all.
float colouring(Draws& d, const DrawOptions& options, float sliderLo, float sliderHi) {
    return overflowOr(d, options, d.chance(0.5) ? d.between(sliderLo, sliderHi) : d.decades(-3, 6));
}

uint64_t mix(uint64_t seed, int64_t index, uint64_t stream) {
    Draws d(seed ^ (uint64_t(index) * 0xd1b54a32d192ed03ULL) ^ (stream * 0x8cb92ba72f3d8dd7ULL));
    return d.next();
}

} // namespace

// Every field a preset holds, in the window's order, drawn as its widget allows.
PlanetSettings drawSettings(uint64_t seed, int64_t index, const DrawOptions& options) {
    Draws d(mix(seed, index, 1));
    PlanetSettings s;
    for (const SettingField& field : settingFields()) {
        if (!inPresets(field)) continue;
        std::visit(Overloaded{
                       [&](int32_t PlanetSettings::*m) {
                           if (m == &PlanetSettings::meshDetail)
                               s.*m = d.integer(options.minDetail, options.maxDetail);
                           else if (m == &PlanetSettings::dropletsPerBatch)
                               s.*m = d.integer(1, options.maxDropletsPerBatch);
                           else
                               s.*m = bounded(d, intClamp(field));
                       },
                       [&](float PlanetSettings::*m) {
                           s.*m = field.clamp ? bounded(d, *field.clamp)
                                              : colouring(d, options, field.slider.lo, field.slider.hi);
                       },
                       [&](glm::vec3 PlanetSettings::*m) {
                           s.*m = field.vec3 == Vec3Kind::Colour ? colour(d)
                                                                 : offset(d, options, field.slider.hi);
                       },
                       [&](bool PlanetSettings::*m) { s.*m = d.chance(0.2); },
                   },
                   field.member);
    }

    const int32_t detail = s.meshDetail; // the run's detail range, not the window's
    clampSettings(s);
    s.meshDetail = detail;
    return s;
}

namespace {

void line(std::string& out, const char* name, double value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s = %.9g\n", name, value);
    out += text;
}

void line(std::string& out, const char* name, glm::vec3 value) {
    char text[160];
    std::snprintf(text, sizeof text, "%s = (%.9g, %.9g, %.9g)\n", name, double(value.x), double(value.y),
                  double(value.z));
    out += text;
}

} // namespace

std::string describeSettings(const PlanetSettings& s) {
    std::string out;
    for (const SettingField& field : settingFields())
        if (inPresets(field))
            std::visit(Overloaded{
                           [&](glm::vec3 PlanetSettings::*m) { line(out, field.name, s.*m); },
                           [&](auto m) { line(out, field.name, double(s.*m)); },
                       },
                       field.member);
    return out;
}
