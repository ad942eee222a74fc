// The file actions the Tools window and batch mode share: the format a name asks for, and the planet
// that is not there yet.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/PlanetFiles.h"

namespace {

TEST(MeshFormatOf, ReadsTheExtensionInAnyCaseAndOnlyFromTheFileName) {
    // Only the last extension counts, so "planet.glb.png" has no mesh format, and a dot in a
    // folder's name is no extension of the file in it.
    const struct {
        const char* path;
        std::optional<MeshFormat> format;
    } cases[] = {
        {"planet.glb", MeshFormat::Glb},  {"PLANET.GLB", MeshFormat::Glb},  {"a/b.Obj", MeshFormat::Obj},
        {"x.ply", MeshFormat::Ply},       {"planet.stl", MeshFormat::Stl},  {"Print.STL", MeshFormat::Stl},
        {"planet.step", std::nullopt},    {"planet", std::nullopt},         {"", std::nullopt},
        {"dir.glb/planet", std::nullopt}, {"planet.glb.png", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(meshFormatOf(c.path), c.format) << c.path;
}

TEST(PlanetFiles, NothingIsWrittenBeforeThePlanetIsBuilt) {
    iotest::ScratchDir dir;
    // The model is constructed but given no planet, so the source made from it has nothing to
    // export.
    const PlanetModel planet(ComputePath::Fast);
    const ExportSource source = exportSourceOf(planet);
    const std::string path = dir / "planet.glb";
    // The braced list runs all four writers before the first result is checked. writeMesh is
    // called both with the format left to the name and with Ply given outright; either way the
    // missing planet must be what is reported.
    for (const FileResult& result :
         {writeMesh(source, path), writeMesh(source, path, MeshFormat::Ply),
          writeHeightmap(source, dir / "h.png", 64), writeCubeFaces(source, dir / "f")}) {
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, "No planet to export yet");
    }
    // Checked after all the calls, so an empty file or a leftover temporary from any one of them
    // would show.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

} // namespace
