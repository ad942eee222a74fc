// The preset reader under a coverage-guided fuzzer (libFuzzer: scripts/fuzz-preset), and the same checks
// over the committed corpus in every test run (PresetCorpusReplay.cpp). Whatever the bytes, reading them
// must not crash, and:
//   - a rejected file changes nothing and says why;
//   - an accepted file leaves every bounded field inside its range, and what it reads writes back to a
//     preset that reads and writes again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "io/Presets.h"
#include "planet/SettingsTable.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "preset fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void requireClamped(const PlanetSettings& s) {
    PlanetSettings clamped = s;
    clampSettings(clamped);
    if (presetToJson(clamped) != presetToJson(s))
        fail("an accepted preset left a field out of range", presetToJson(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PlanetSettings before;
    PlanetSettings settings = before;
    const FileResult read = parsePreset(text, settings);
    if (read.message.empty()) fail("the reader gave no message", std::string(text));
    if (!read.ok) {
        if (presetToJson(settings) != presetToJson(before))
            fail("a rejected preset changed the settings", read.message);
        return 0;
    }
    requireClamped(settings);
    const std::string written = presetToJson(settings);
    PlanetSettings again = before;
    const FileResult reread = parsePreset(written, again);
    if (!reread.ok) fail("a written preset did not read back", reread.message + "\n" + written);
    if (presetToJson(again) != written) fail("a written preset read back differently", written);
    return 0;
}
