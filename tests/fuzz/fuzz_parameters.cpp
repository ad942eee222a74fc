// Parameter fuzzing: draws parameter sets as the controls window lets a user make them (ParameterDraws.h),
// builds each planet at a small detail and runs erosion batches on it, with no GL. A set fails when the
// program crashes, a sanitizer reports, the erosion stops the program, or a vertex position that is not
// finite is left in the mesh. Deterministic: set i of seed s is always the same planet and the same rain.
//
//   fuzz_parameters [--sets N] [--first I] [--seed S] [--jobs J] [--batches B] [--min-detail D]
//                   [--max-detail D] [--typed-overflow] [--compare-paths] [--only I]
//
// Exit status 0 when no set failed, 1 otherwise; each failure is printed with its whole parameter set.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ForkedSets.h"
#include "ParameterDraws.h"
#include "planet/ComputePath.h"
#include "planet/PlanetModel.h"
#include "planet/Random.h"

namespace {

struct Options {
    uint64_t seed = 1;
    int64_t first = 0;
    int64_t sets = 10000;
    int jobs = 1;
    int batches = 20;
    DrawOptions draws;
    bool comparePaths = false;
    std::optional<int64_t> only;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr,
                 "fuzz_parameters: %s\nusage: fuzz_parameters [--sets N] [--first I] [--seed S] [--jobs J] "
                 "[--batches B] [--min-detail D] [--max-detail D] [--typed-overflow] [--compare-paths] "
                 "[--only I]\n",
                 problem);
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> long long {
            if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
            char* end = nullptr;
            const long long v = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0') usage(("not a whole number after " + arg).c_str());
            return v;
        };
        if (arg == "--sets")
            o.sets = value();
        else if (arg == "--first")
            o.first = value();
        else if (arg == "--seed")
            o.seed = uint64_t(value());
        else if (arg == "--jobs")
            o.jobs = int(value());
        else if (arg == "--batches")
            o.batches = int(value());
        else if (arg == "--min-detail")
            o.draws.minDetail = int32_t(value());
        else if (arg == "--max-detail")
            o.draws.maxDetail = int32_t(value());
        else if (arg == "--typed-overflow")
            o.draws.typedOverflow = true;
        else if (arg == "--compare-paths")
            o.comparePaths = true;
        else if (arg == "--only")
            o.only = value();
        else
            usage(("unknown option " + arg).c_str());
    }
    if (o.sets < 0 || o.jobs < 1 || o.batches < 0) usage("counts must not be negative");
    if (o.draws.minDetail < 2 || o.draws.maxDetail < o.draws.minDetail) usage("details must be 2 or more");
    return o;
}

std::string describeVertex(const char* stage, size_t i, const Vertex& v) {
    std::ostringstream out;
    out << stage << ": vertex " << i << " (face " << v.face << ", row " << v.row << ", column " << v.column
        << ") has position (" << v.position.x << ", " << v.position.y << ", " << v.position.z << ")";
    return out.str();
}

// "" while every position is finite, else where the first one that is not sits.
std::string firstNonFinitePosition(const std::vector<Vertex>& vertices, const char* stage) {
    for (size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& p = vertices[i].position;
        if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)))
            return describeVertex(stage, i, vertices[i]);
    }
    return "";
}

struct Outcome {
    std::string problem;
    std::vector<Vertex> vertices; // as the last batch left them
};

// generate, then `batches` times: one batch of droplets and the normals, as a frame does without GL.
Outcome erodeOnePlanet(const PlanetSettings& settings, int batches) {
    PlanetModel planet;
    static_cast<PlanetSettings&>(planet) = settings;
    Outcome outcome;
    planet.generate();
    outcome.problem = firstNonFinitePosition(planet.vertices, "after generate");
    for (int b = 0; b < batches && outcome.problem.empty(); ++b) {
        planet.simulateBatch();
        planet.computeNormals();
        const std::string stage = "after erosion batch " + std::to_string(b + 1);
        outcome.problem = firstNonFinitePosition(planet.vertices, stage.c_str());
    }
    outcome.vertices = std::move(planet.vertices);
    return outcome;
}

std::string checkSet(const Options& o, int64_t index) {
    const PlanetSettings settings = drawSettings(o.seed, index, o.draws);
    if (!o.comparePaths) return erodeOnePlanet(settings, o.batches).problem;

    const ComputePath chosen = computePath();
    setComputePath(ComputePath::Reference);
    const Outcome reference = erodeOnePlanet(settings, o.batches);
    setComputePath(ComputePath::Fast);
    const Outcome fast = erodeOnePlanet(settings, o.batches);
    setComputePath(chosen);
    if (!reference.problem.empty()) return "reference path: " + reference.problem;
    if (!fast.problem.empty()) return "fast path: " + fast.problem;
    for (size_t i = 0; i < reference.vertices.size(); ++i)
        if (std::memcmp(&reference.vertices[i], &fast.vertices[i], sizeof(Vertex)) != 0)
            return describeVertex("the two compute paths differ", i, fast.vertices[i]) +
                   "; reference: " + describeVertex("", i, reference.vertices[i]);
    return "";
}

int runOne(const Options& o, int64_t index) {
    std::cout << "set " << index << " of seed " << o.seed << ":\n"
              << describeSettings(drawSettings(o.seed, index, o.draws)) << std::flush;
    const std::string problem = checkSet(o, index);
    std::cout << (problem.empty() ? "no problem found" : problem) << std::endl;
    return problem.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = parseOptions(argc, argv);
    if (o.only) return runOne(o, *o.only);

    std::printf(
        "fuzz_parameters: seed %llu, sets %lld to %lld, details %d to %d, %d erosion batches each, %d "
        "job(s)%s%s\n",
        (unsigned long long)o.seed, (long long)o.first, (long long)(o.first + o.sets - 1), o.draws.minDetail,
        o.draws.maxDetail, o.batches, o.jobs, o.draws.typedOverflow ? ", typed overflow" : "",
        o.comparePaths ? ", both compute paths" : "");
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    int64_t reported = 0;
    const std::vector<SetFinding> findings = runSetsInChildren(
        {o.first, o.sets, o.jobs}, [&o](int64_t index) { return checkSet(o, index); },
        [&](int64_t finished) {
            if (finished - reported < 1000 && finished != o.sets) return;
            reported = finished;
            std::printf("  %lld sets done\n", (long long)finished);
            std::fflush(stdout);
        });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const SetFinding& f : findings) {
        std::printf("\nFINDING in set %lld: %s\n", (long long)f.index, f.what.c_str());
        if (f.index >= 0)
            std::printf("replay: fuzz_parameters --seed %llu --only %lld%s\n%s", (unsigned long long)o.seed,
                        (long long)f.index, o.draws.typedOverflow ? " --typed-overflow" : "",
                        describeSettings(drawSettings(o.seed, f.index, o.draws)).c_str());
        if (!f.output.empty()) std::printf("--- its output:\n%s\n---\n", f.output.c_str());
    }
    std::printf("fuzz_parameters: %lld sets in %.1f s, %zu finding(s)\n", (long long)o.sets, seconds,
                findings.size());
    return findings.empty() ? 0 : 1;
}
