/*
 * Holds one row per planet setting and answers lookups, clamps and comparisons by walking those
 * rows. A row ties a name to a pointer-to-member, so a visit on the member's type reaches the
 * value in whichever PlanetSettings it is given, and a new row is covered without further code.
 * Only Mesh Detail and the droplet budget are treated by name. Clamping changes the given struct
 * in place; the comparisons change nothing. No function keeps state, so calls may come in any
 * order, but a value obeys its range only if it is clamped after its last edit.
 */
#include "planet/SettingsTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using S = PlanetSettings;
using Section = SettingSection;
using Effect = SettingEffect;
// A row's effect decides which comparison notices a change: settingsDiffer skips the rows of other
// effects. A field that shapes the terrain but is listed under kPace or kShader would change
// without differsInTerrain or differsInErosion reporting it.
constexpr auto kTerrain = Effect::Terrain;
constexpr auto kShader = Effect::Shader;
constexpr auto kErosion = Effect::Erosion;
constexpr auto kPace = Effect::Pace;
// Whole numbers up to this are exact in a float, and it fits an int32.
constexpr float kLargestCount = 2e9f;
// An empty clamp. clampSetting returns at once for such a row, so even a NaN stays in the field.
constexpr std::nullopt_t kUnbounded = std::nullopt;
// 255, not 1.0: a component typed above full intensity is left as entered.
constexpr Range<float> kColourComponents{0.0f, 255.0f};
// Fills the slider column of the on/off flag, the colours and the Hidden rows. It limits nothing:
// clamping reads the clamp column alone, so a colour with this slider still runs from 0 to 255.
constexpr Range<float> kNoSlider{0.0f, 0.0f};
// A float keeps 24 bits: beyond this an offset leaves the noise's coordinates too coarse a step for
// the terrain's detail (measured: a detail-1000 planet grows visibly grainy from about 2.5e5, and is one
// flat height at 1e9).
constexpr Range<float> kOffsetComponents{-1e5f, 1e5f};

// clang-format off
const SettingField kSettings[] = {
    // name                    member                     section              effect    label                     slider             clamp
    //  help (the tooltip)[, the kind of a three-float field]
    {"meshDetail",             &S::meshDetail,            Section::Top,        kTerrain, "Mesh Detail",            {2, 500},          Range<float>{2, 1000},
     "Vertices along each edge of the six cube faces: more shows finer terrain and takes longer to build and erode. The slider reaches 500; Ctrl+click and type for up to 1000"},
    {"planetRadius",           &S::planetRadius,          Section::Top,        kShader,  "Planet Radius",          {0.5f, 10},        Range<float>{0.5f, 10},
     "The size the planet is shown and exported at. The terrain keeps its shape"},

    {"noiseScale",             &S::noiseScale,            Section::Continents, kTerrain, "Noise Scale",            {0.01f, 0.2f},     Range<float>{0.01f, 0.2f},
     "How high the continents rise and how deep the oceans sink"},
    {"noiseRoughnessBase",     &S::noiseRoughnessBase,    Section::Continents, kTerrain, "Noise Roughness Base",   {0, 200},          Range<float>{0, 400},
     "The size of the continents: higher gives more, smaller land masses"},
    {"noiseRoughnessScalar",   &S::noiseRoughnessScalar,  Section::Continents, kTerrain, "Noise Roughness Scalar", {1, 5},            Range<float>{1, 10},
     "How much finer each noise layer is than the one before: higher gives more ragged coasts"},
    {"noiseLayers",            &S::noiseLayers,           Section::Continents, kTerrain, "Noise Layers",           {1, 10},           Range<float>{1, 10},
     "How many layers of ever finer noise shape the continents: more adds small detail"},
    {"noisePersistence",       &S::noisePersistence,      Section::Continents, kTerrain, "Noise Persistence",      {0, 1},            Range<float>{0, 1},
     "How much each finer layer adds: higher gives rougher, more broken land"},
    {"noiseOffset",            &S::noiseOffset,           Section::Continents, kTerrain, "Noise Offset",           {-1000, 1000},         kOffsetComponents,
     "Where in the noise the continents come from: another offset gives other continents (Randomize draws one)", Vec3Kind::Offset},

    {"mountainOffset",         &S::mountainOffset,        Section::Mountains,  kTerrain, "Offset",                 {-10000, 10000},   kOffsetComponents,
     "Where in the noise the mountain ridges come from", Vec3Kind::Offset},
    {"detailLevel",            &S::detailLevel,           Section::Mountains,  kTerrain, "Detail Level",           {1, 10},           Range<float>{1, 10},
     "How many layers of ridges make up the mountains: more adds finer ridges"},
    {"detailPersistence",      &S::detailPersistence,     Section::Mountains,  kTerrain, "Detail Persistence",     {0, 1},            Range<float>{0, 1},
     "How much each finer layer of ridges adds"},
    {"detailLacunarity",       &S::detailLacunarity,      Section::Mountains,  kTerrain, "Detail Lacunarity",      {0, 5},            Range<float>{0, 5},
     "How much finer each layer of ridges is than the one before"},
    {"mountainFrequency",      &S::mountainFrequency,     Section::Mountains,  kTerrain, "Frequency",              {0, 10},           Range<float>{0, 10},
     "How close together the ridges run: higher gives more, narrower ridges"},
    {"mountainHeight",         &S::mountainHeight,        Section::Mountains,  kTerrain, "Height",                 {0, 50},           Range<float>{0, 50},
     "How high the mountains rise where the mask lets them; at 0 there are none"},
    {"mountainPower",          &S::mountainPower,         Section::Mountains,  kTerrain, "Power",                  {0, 10},           Range<float>{0, 10},
     "Sharpens the ridges: higher gives thin crests between wide valleys"},
    {"mountainGain",           &S::mountainGain,          Section::Mountains,  kTerrain, "Gain",                   {0, 4},            Range<float>{0, 4},
     "How much each layer of ridges follows the one before: higher gives more jagged ridges"},
    {"mountainBaseHeight",     &S::mountainBaseHeight,    Section::Mountains,  kTerrain, "Base Height",            {-2, 2},           Range<float>{-2, 2},
     "Raised or lowered under every mountain: below 0, only the highest ridges rise above the land"},
    {"maskOffset",             &S::maskOffset,            Section::Mountains,  kTerrain, "Mask Offset",            {-10000, 10000},   kOffsetComponents,
     "Where in the noise the mask comes from that decides where mountains may rise", Vec3Kind::Offset},
    {"mountainRoughness",      &S::mountainRoughness,     Section::Mountains,  kTerrain, "Mountain Roughness",     {0, 4},            Range<float>{0, 4},
     "How patchy the mountain mask is: at 0 mountains rise alike everywhere, higher gives separate ranges"},
    {"showMountainMask",       &S::showMountainMask,      Section::Mountains,  kTerrain, "Show Mountain Mask",     kNoSlider,         kUnbounded,
     "Shows the mask itself as the terrain: high where mountains may rise"},

    {"maxFlatHeight",          &S::maxFlatHeight,         Section::Colouring,  kShader,  "Max Flat Height",        {0, 1},            kUnbounded,
     "Up to which height land counts as lowland (grass); above it the mountain colour takes over"},
    {"shoreHeight",            &S::shoreHeight,           Section::Colouring,  kShader,  "Shore Height",           {1, 1.1f},         kUnbounded,
     "Up to which height land is beach (shore colour); 1.0 is sea level"},
    {"shoreBlend",             &S::shoreBlend,            Section::Colouring,  kShader,  "Shore Blend",            {0, 0.05f},        kUnbounded,
     "How softly the beach blends into the grass"},
    {"steepThreshold",         &S::steepThreshold,        Section::Colouring,  kShader,  "Steep Threshold",        {0, 1},            kUnbounded,
     "How steep a slope must be to take the mountain colour, whatever its height"},
    {"steepBlend",             &S::steepBlend,            Section::Hidden,     kShader,  nullptr,                  kNoSlider,         kUnbounded},
    {"oceanBlend",             &S::oceanBlend,            Section::Colouring,  kShader,  "Ocean Blend",            {0, 0.1f},         kUnbounded,
     "How softly the water blends into the land at the coast"},
    {"grassCol",               &S::grassCol,              Section::Colouring,  kShader,  "Grass Colour",           kNoSlider,         kColourComponents,
     "The colour of lowland", Vec3Kind::Colour},
    {"shoreCol",               &S::shoreCol,              Section::Colouring,  kShader,  "Shore Colour",           kNoSlider,         kColourComponents,
     "The colour of beaches", Vec3Kind::Colour},
    {"steepCol",               &S::steepCol,              Section::Colouring,  kShader,  "Mountain Colour",        kNoSlider,         kColourComponents,
     "The colour of steep slopes and high ground", Vec3Kind::Colour},
    {"deepOceanCol",           &S::deepOceanCol,          Section::Colouring,  kShader,  "Deep Ocean Colour",      kNoSlider,         kColourComponents,
     "The colour of deep water", Vec3Kind::Colour},
    {"shallowOceanCol",        &S::shallowOceanCol,       Section::Colouring,  kShader,  "Shallow Ocean Colour",   kNoSlider,         kColourComponents,
     "The colour of shallow water near the coast", Vec3Kind::Colour},

    {"seed",                   &S::seed,                  Section::Erosion,    kErosion, "Seed",                   {0, 1000},         Range<float>{0, kLargestCount},
     "Where the rain falls: another seed sends the droplets elsewhere, the same seed erodes the same planet every time (Ctrl+click to type any whole number)"},
    {"erosionRadius",          &S::erosionRadius,         Section::Erosion,    kErosion, "Brush Radius",           {1, 8},            Range<float>{1, 8},
     "How wide a patch each droplet wears down at a step: larger gives broader, smoother valleys"},
    {"maxDropletLifetime",     &S::maxDropletLifetime,    Section::Erosion,    kErosion, "Droplet Lifetime",       {1, 100},          Range<float>{1, 500},
     "How many steps a droplet runs before it is gone: longer carves longer rivers"},
    {"inertia",                &S::inertia,               Section::Erosion,    kErosion, "Inertia",                {0, 1},            Range<float>{0, 1},
     "How much a droplet keeps its way instead of turning downhill: higher gives straighter, smoother channels"},
    {"sedimentCapacityFactor", &S::sedimentCapacityFactor,Section::Erosion,    kErosion, "Sediment Capacity",      {0, 20},           Range<float>{0, 100},
     "How much a fast, full droplet can carry: higher carves deeper valleys"},
    {"minSedimentCapacity",    &S::minSedimentCapacity,   Section::Erosion,    kErosion, "Minimum Capacity",       {0, 0.1f},         Range<float>{0, 1},
     "What a droplet can carry even on flat ground: higher keeps wearing down the plains"},
    {"erodeSpeed",             &S::erodeSpeed,            Section::Erosion,    kErosion, "Erode Speed",            {0, 1},            Range<float>{0, 1},
     "How much of what it could still carry a droplet digs up at a step: higher digs faster"},
    {"depositSpeed",           &S::depositSpeed,          Section::Erosion,    kErosion, "Deposit Speed",          {0, 1},            Range<float>{0, 1},
     "How much of what it carries too much a droplet lays down at a step: higher builds up more sediment where rivers slow"},
    {"evaporateSpeed",         &S::evaporateSpeed,        Section::Erosion,    kErosion, "Evaporate Speed",        {0, 0.99f},        Range<float>{0, 0.99f},
     "How much of its water a droplet loses at a step: higher gives short, local wear; lower, long rivers"},
    {"gravity",                &S::gravity,               Section::Erosion,    kErosion, "Gravity",                {0, 20},           Range<float>{0, 100},
     "How fast droplets speed up downhill: higher carries more material further down"},
    {"initialSpeed",           &S::initialSpeed,          Section::Erosion,    kErosion, "Initial Speed",          {0, 5},            Range<float>{0, 100},
     "How fast a droplet starts: higher lets it carry more from its first steps"},
    {"initialWater",           &S::initialWater,          Section::Erosion,    kErosion, "Initial Water",          {0, 5},            Range<float>{0, 100},
     "How much water a droplet starts with: more carries more material before it dries up"},
    {"dropletsPerBatch",       &S::dropletsPerBatch,      Section::Erosion,    kPace,    "Droplets Per Frame",     {100, 20000},      Range<float>{1, 1000000},
     "How many droplets run each frame: more erodes sooner and turns the window slower. The result is the same"},
    {"maxErosionDroplets",     &S::maxErosionDroplets,    Section::Erosion,    kPace,    "Droplet Budget",         {0, 20000000},     Range<float>{0, kLargestCount},
     "How many droplets run in all: raising it goes on from here, lowering it below what has run starts erosion over"},

    // The shader's switch to show the slopes alone (steepness as grey when it is not 0); no widget sets it.
    {"erosionTest",            &S::erosionTest,           Section::Hidden,     kShader,  nullptr,                  kNoSlider,         kUnbounded},
};
// clang-format on

} // namespace

// The span views the static table itself, so it and pointers to its rows stay valid for the whole
// run, and its length follows the array when a row is added.
std::span<const SettingField> settingFields() {
    return kSettings;
}

// Compares the text exactly, case included, and returns the first match, so names must stay
// unique. Hidden rows are found too: a caller that handles presets has to ask inPresets as well.
// The pointer leads into the static table and is not the caller's to free.
const SettingField* findSetting(std::string_view name) {
    for (const SettingField& field : kSettings)
        if (name == field.name) return &field;
    return nullptr;
}

// Returns a row by value because the batch form differs from the table's. Passing the result to
// clampSetting applies the wider range: a Mesh Detail of 4000 stays 4000 with the Batch row and
// becomes 1000 with the Window row.
SettingField settingFor(const SettingField& field, SettingsUse use) {
    // The copy keeps the shared table as it is for other callers. Its text pointers still lead to
    // the same strings.
    SettingField held = field;
    // The type is tested first because std::get throws when the variant holds another kind of
    // member. The field is then recognised by its member pointer, not by its name. Reading the
    // clamp below relies on Mesh Detail's row having one.
    if (use == SettingsUse::Batch && std::get_if<int32_t S::*>(&field.member) != nullptr &&
        std::get<int32_t S::*>(field.member) == &S::meshDetail)
        held.clamp = Range<float>{field.clamp->lo, float(kBatchMeshDetailHighest)};
    return held;
}

// Meant for int fields: the table stores each bound as a float, and the conversion drops a
// fraction, so an int row's bounds should be whole numbers that int32 can hold. The largest in
// use, 2e9, is below int32's 2147483647.
Range<int32_t> intClamp(const SettingField& field) {
    // The limits come from the integer type, not from a float: 2147483647 has no exact float and
    // would round up to 2147483648, which no int32 holds.
    if (!field.clamp) return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    return {int32_t(field.clamp->lo), int32_t(field.clamp->hi)};
}

// Changes only the member that the row points to. The row need not come from the table; one made
// by settingFor works the same way.
void clampSetting(const SettingField& field, PlanetSettings& s) {
    if (!field.clamp) return;
    const Range<float> range = *field.clamp;
    // The visit picks the lambda of the member's exact type, and all four types need one for this
    // to compile. Ints are compared as ints: a seed of 16777217 would become 16777216 on a trip
    // through float. A bool has no value outside its range, so its lambda does nothing.
    std::visit(Overloaded{
                   [&](int32_t S::*m) { s.*m = clampToRange(s.*m, intClamp(field)); },
                   [&](float S::*m) { s.*m = clampToRange(s.*m, range); },
                   [&](glm::vec3 S::*m) {
                       // Each component is held on its own, so one bad value leaves its neighbours
                       // alone: a colour of (-1, 300, 0.5) becomes (0, 255, 0.5), and a NaN
                       // component becomes 0.
                       for (int i = 0; i < 3; ++i) (s.*m)[i] = clampToRange((s.*m)[i], range);
                   },
                   [](bool S::*) {},
               },
               field.member);
}

// Applies the table's own ranges, so Mesh Detail ends at 1000 at most. The finer planets of batch
// mode need clampSetting with the row from settingFor instead. Fields do not depend on each other
// here, so the order of the rows does not matter, and a second call changes nothing.
void clampSettings(PlanetSettings& s) {
    for (const SettingField& field : kSettings) clampSetting(field, s);
}

// Both structs are read through the same member pointer. The comparison is exact, with no
// tolerance: the smallest change of a float counts, and a vector differs as soon as one component
// does.
bool fieldDiffers(const SettingField& field, const PlanetSettings& a, const PlanetSettings& b) {
    return std::visit([&](auto m) { return a.*m != b.*m; }, field.member);
}

// Stops at the first difference. Because a NaN differs from itself, a NaN in a field of this
// effect makes the answer true on every call, even for two identical structs, so a rebuild test
// would never settle.
bool settingsDiffer(const PlanetSettings& a, const PlanetSettings& b, SettingEffect effect) {
    for (const SettingField& field : kSettings)
        if (field.effect == effect && fieldDiffers(field, a, b)) return true;
    return false;
}

// Ten droplets a point at detail 300 give 10 * 6 * 300 * 300 = 5,400,000, within the range, so
// `limited` is false. Five a point at detail 8192 give 2,013,265,920, so the result is
// 2,000,000,000 and `limited` is true. `limited` is written on every call, whatever it held
// before.
int32_t dropletBudgetOfPoints(double perPoint, int32_t detail, bool& limited) {
    // Read from the table, so a changed clamp on the budget's row is followed here too.
    const Range<int32_t> budgets = intClamp(settingOf(&S::maxErosionDroplets));
    // The whole product is formed in double, since in int32 it could overflow before it is
    // limited. Rounding gives a whole count; a very small `perPoint` can round to 0, which the
    // range allows.
    const double wanted = std::round(perPoint * 6.0 * double(detail) * double(detail));
    // Compared after rounding and before limiting: once clamped, the value could no longer show
    // that it had been out of range.
    limited = wanted > double(budgets.hi) || wanted < double(budgets.lo);
    // The clamp must come before the cast, because converting a double that int32 cannot hold is
    // undefined.
    return int32_t(std::clamp(wanted, double(budgets.lo), double(budgets.hi)));
}

// The inverse of dropletBudgetOfPoints: given this result and the default Mesh Detail, that
// function returns the default budget, its rounding absorbing the small error of the division.
double defaultDropletsPerPoint() {
    // A fresh struct carries the defaults of PlanetSettings, so this ratio follows them when they
    // change.
    const PlanetSettings defaults;
    // Dividing as doubles keeps the fraction; whole-number division would turn 9.26 into 9 and
    // lose droplets on every point.
    return double(defaults.maxErosionDroplets) /
           (6.0 * double(defaults.meshDetail) * double(defaults.meshDetail));
}
