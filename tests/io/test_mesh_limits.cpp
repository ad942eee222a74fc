/*
 * Checks that a mesh too large for its format or for memory is refused from its detail and options
 * alone, and that this arithmetic agrees with what the writers produce. A table of shapes is first
 * put to the limit functions, with no mesh built. Small planets are then exported to hold the
 * predicted sizes against real files and copies, and a planet of bare address space shows that
 * refusal comes before its vertices are read. The last test compares files written with and
 * without a triangle list, since the untextured sizes rest on streaming.
 */
#include <sys/mman.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/Export.h"
#include "io/ExportCommon.h"
#include "io/MeshLimits.h"
#include "io/TexturedMesh.h"
#include "io/WeldedMesh.h"
#include "planet/GridSize.h"

namespace {

using iotest::ScratchDir;
using iotest::terrainPlanet;
using iotest::TestPlanet;

// The size goes between these two pieces. At 8192, 360 * 8192 * 8192 is 24,159,191,040 bytes,
// which is 22.5 GiB.
const char* const kGlbTooLarge = "a GLB cannot exceed 4 GiB, and this planet's would be ";
const char* const kOrLower = "; write it as OBJ or PLY, or at a lower Mesh Detail";

enum class Format { Glb, Obj, Ply, Stl };

// Leads each format to its own check. STL is handled after the switch, which gives the function a
// return on every path, and it passes the detail alone because welding and texture don't enter its
// limit.
std::string limitProblem(Format format, const MeshFileShape& shape) {
    switch (format) {
    case Format::Glb:
        return glbLimitProblem(shape);
    case Format::Obj:
        return objLimitProblem(shape);
    case Format::Ply:
        return plyLimitProblem(shape);
    case Format::Stl:
        break;
    }
    return stlLimitProblem(shape.detail);
}

// The whole message is compared, so a change of wording or of rounding in the size shows up here.
struct LimitCase {
    const char* name;
    Format format;
    MeshFileShape shape;
    std::string problem; // "" where the mesh fits
};

// The GLB's last detail is where 360 N^2 bytes (and the JSON) pass 2^32; 32-bit arithmetic would wrap
// well before 8192 and let the largest through.
const LimitCase kLimits[] = {
    {"GLB at the window's largest", Format::Glb, {1000, false, false}, ""},
    {"GLB at the last detail that fits", Format::Glb, {3454, false, false}, ""},
    {"GLB a detail past it",
     Format::Glb,
     {3455, false, false},
     kGlbTooLarge + std::string("4.0 GiB") + kOrLower},
    {"GLB at 8192", Format::Glb, {8192, false, false}, kGlbTooLarge + std::string("22.5 GiB") + kOrLower},
    {"welded GLB at 8192",
     Format::Glb,
     {8192, true, false},
     kGlbTooLarge + std::string("22.5 GiB") + kOrLower},
    {"textured GLB at 8192, of which only the least is known",
     Format::Glb,
     {8192, false, true},
     kGlbTooLarge + std::string("at least 27.0 GiB") + kOrLower},
    {"welded GLB within 4 GiB whose copy is not", Format::Glb, {3455, true, false}, ""},
    {"OBJ at 8192, streamed", Format::Obj, {8192, false, false}, ""},
    {"PLY at 8192, streamed", Format::Ply, {8192, false, false}, ""},
    {"welded OBJ at 8192, streamed too", Format::Obj, {8192, true, false}, ""},
    {"welded PLY at 8192, streamed too", Format::Ply, {8192, true, false}, ""},
    {"welded textured OBJ at 8192, welded and then textured whole",
     Format::Obj,
     {8192, true, true},
     "texturing this planet takes a copy of it of 78.0 GiB in memory, and a textured mesh may take 8.0 GiB; "
     "write it untextured, or at a lower Mesh Detail"},
    {"textured PLY at 8192",
     Format::Ply,
     {8192, false, true},
     "texturing this planet takes a copy of it of 45.0 GiB in memory, and a textured mesh may take 8.0 GiB; "
     "write it untextured, or at a lower Mesh Detail"},
    {"welded textured OBJ at the window's largest", Format::Obj, {1000, true, true}, ""},
    {"STL at 8192, streamed welded", Format::Stl, {8192, true, false}, ""},
    {"STL past 2^32 triangles",
     Format::Stl,
     {18920, true, false},
     "an STL holds at most 4,294,967,295 triangles, and this planet has 4,295,142,732; write it as OBJ or "
     "PLY, or at a lower Mesh Detail"},
};

// Pure arithmetic on the shape, so details whose meshes would take many gigabytes cost nothing to
// test.
TEST(MeshLimits, EachFormatsLimitIsToldFromTheDetailAndTheOptions) {
    for (const LimitCase& c : kLimits) EXPECT_EQ(limitProblem(c.format, c.shape), c.problem) << c.name;
}

// The sizes the limits are told from are those of the files and copies the writers make.
TEST(MeshLimits, TheSizesAreThoseOfTheFilesAndCopiesWritten) {
    TestPlanet planet = terrainPlanet(20);
    ScratchDir dir;
    for (bool welded : {false, true})
        for (int32_t textureWidth : {0, 64}) {
            SCOPED_TRACE(std::string(welded ? "welded" : "grid") + (textureWidth ? ", textured" : ""));
            PlanetMesh mesh = planet.mesh();
            mesh.welded = welded;
            mesh.textureWidth = textureWidth;
            // Has to describe the same mesh as the one exported: the detail given to terrainPlanet
            // and the two options set above.
            const MeshFileShape shape{20, welded, textureWidth > 0};
            ASSERT_TRUE(exportGlb(dir / "a.glb", mesh).ok);
            const std::string glb = readFile(dir / "a.glb");
            // Taken off before comparing, because the JSON's length varies with the digits of the
            // numbers in it and glbBytes leaves it out.
            const uint64_t json = iotest::u32At(glb, 12); // the JSON chunk's length, its head after it
            // A textured file also carries what the shape can't tell, so for it the predicted size
            // is only a lower bound.
            if (textureWidth == 0)
                EXPECT_EQ(glb.size() - json, glbBytes(shape));
            else
                EXPECT_GT(glb.size() - json, glbBytes(shape));
            // Keeps the uncounted part small beside the margin at the limit: 360 * 3454 * 3454 is
            // 4,294,841,760, which is 125,536 bytes short of 2^32.
            EXPECT_LT(json, 4096u);

            // A textured mesh is built whole, welded first when it is welded; the rest is streamed.
            uint64_t copy = 0;
            if (textureWidth > 0) {
                // Storage for the welded mesh, which the mesh to write may view, so it has to
                // outlive the texturing. Unwelded it stays empty and adds nothing to the sum.
                WeldedMesh weldedCopy;
                const PlanetMesh written = meshToWrite(mesh, weldedCopy);
                const TexturedMesh textured = texturedMesh(written.vertices, written.indices);
                // Everything that can be in memory at once: the grid's triangle list, the welded
                // copy and the textured copy with its texture coordinates.
                copy = uint64_t(totalIndexCount(20)) * 4 + weldedCopy.vertices.size() * sizeof(Vertex) +
                       weldedCopy.indices.size() * 4 +
                       textured.vertices.size() * (sizeof(Vertex) + sizeof(glm::vec2)) +
                       textured.indices.size() * 4;
            }
            // The estimate may be too high but never too low, or a mesh could pass the limit and
            // then take more memory than allowed.
            EXPECT_GE(meshCopyBytes(shape), copy);
        }
}

// A planet at Mesh Detail 8192 whose vertices are address space alone: reading any of them would cost
// the pages, so a writer that refuses before any work never touches them.
class UntouchedPlanet {
public:
    explicit UntouchedPlanet(int32_t n) : mBytes(size_t(gridVertexCount(n)) * sizeof(Vertex)) {
        // Private, anonymous and read-only, with no swap reserved: the kernel hands out addresses
        // and supplies pages only when they are read.
        mAddress = ::mmap(nullptr, mBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // On failure the mesh stays empty, so a user has to ask mapped() first.
        if (mAddress == MAP_FAILED) return;
        mesh.vertices = {static_cast<const Vertex*>(mAddress), size_t(gridVertexCount(n))};
        mesh.meshDetail = n;
    }
    ~UntouchedPlanet() {
        if (mAddress != MAP_FAILED) ::munmap(mAddress, mBytes);
    }
    // A copy would unmap the same range a second time.
    UntouchedPlanet(const UntouchedPlanet&) = delete;
    UntouchedPlanet& operator=(const UntouchedPlanet&) = delete;
    bool mapped() const { return mAddress != MAP_FAILED; }
    PlanetMesh mesh; // without a triangle list: the grid's own

private:
    size_t mBytes;
    // mmap reports failure with this value and not with null, so it also marks that there is
    // nothing to unmap.
    void* mAddress = MAP_FAILED;
};

TEST(MeshLimits, AWriterRefusesAMeshPastItsFormatsLimitBeforeAnyWork) {
    UntouchedPlanet planet(8192);
    // Skipped rather than failed, since a limit on address space says nothing about the writers.
    if (!planet.mapped()) GTEST_SKIP() << "no 24 GB of address space to map here";
    ScratchDir dir;
    using Exporter = FileResult (*)(const std::string&, const PlanetMesh&);
    struct Refusal {
        const char* name;
        Exporter exporter;
        bool welded;
        int32_t textureWidth;
        std::string problem;
    };
    const Refusal refusals[] = {
        {"GLB", exportGlb, false, 0, kGlbTooLarge + std::string("22.5 GiB") + kOrLower},
        {"welded GLB", exportGlb, true, 0, kGlbTooLarge + std::string("22.5 GiB") + kOrLower},
        {"textured OBJ", exportObj, false, 256,
         "texturing this planet takes a copy of it of 45.0 GiB in memory, and a textured mesh may take 8.0 "
         "GiB; write it untextured, or at a lower Mesh Detail"},
    };
    for (const Refusal& r : refusals) {
        // Copies the view and its options, not the vertices, so each case starts from the same
        // untouched planet.
        PlanetMesh mesh = planet.mesh;
        mesh.welded = r.welded;
        mesh.textureWidth = r.textureWidth;
        const std::string path = dir / "big.mesh";
        const FileResult result = r.exporter(path, mesh);
        EXPECT_FALSE(result.ok) << r.name;
        EXPECT_EQ(result.message, "Could not write " + path + ": " + r.problem) << r.name;
    }
    // The refusal comes before even a temporary file is left in the folder.
    EXPECT_TRUE(dir.entries().empty());
}

// A mesh without a triangle list (the window keeps its own on the GPU) is written from the grid's
// triangles a band at a time: the same bytes, side files and all, as from the list built whole.
TEST(MeshLimits, TheGridsTrianglesStreamedWriteTheSameFilesAsTheListBuiltWhole) {
    TestPlanet planet = terrainPlanet(21);
    using Exporter = FileResult (*)(const std::string&, const PlanetMesh&);
    const std::pair<const char*, Exporter> formats[] = {{"planet.glb", exportGlb},
                                                        {"planet.obj", exportObj},
                                                        {"planet.ply", exportPly},
                                                        {"planet.stl", exportStl}};
    for (const auto& [name, exporter] : formats)
        for (bool welded : {false, true})
            for (int32_t textureWidth : {0, 32}) {
                SCOPED_TRACE(std::string(name) + (welded ? ", welded" : "") +
                             (textureWidth ? ", textured" : ""));
                // Separate folders let both exports use the same file name, so names written
                // inside the files can't make them differ.
                ScratchDir listed, streamed;
                PlanetMesh mesh = planet.mesh();
                mesh.welded = welded;
                mesh.textureWidth = textureWidth;
                // The welded runs also set a print size, so the scaling is compared on both paths.
                mesh.layout.printSize = welded ? 40.0f : 0.0f;
                const FileResult fromList = exporter(listed / name, mesh);
                // The only difference between the two exports: an empty list makes the writer take
                // the triangles from the grid.
                mesh.indices = {};
                const FileResult fromGrid = exporter(streamed / name, mesh);
                ASSERT_TRUE(fromList.ok) << fromList.message;
                ASSERT_TRUE(fromGrid.ok) << fromGrid.message;
                // The messages name different folders, so they are compared from the first ": "
                // on.
                EXPECT_EQ(fromGrid.message.substr(fromGrid.message.find(": ")),
                          fromList.message.substr(fromList.message.find(": ")));
                // The same set of files first, so a side file that only one export wrote is not
                // missed by the loop over the other's.
                ASSERT_EQ(streamed.entries(), listed.entries());
                for (const std::string& file : listed.entries())
                    EXPECT_TRUE(sameFileBytes(listed / file, streamed / file)) << file;
            }
}

} // namespace
