// Every file the program writes appears whole or not at all: a failure at any step leaves the target
// path as it was, removes the temporary file and says what went wrong.
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/AtomicFile.h"
#include "io/Export.h"
#include "io/Presets.h"
#include "io/SurfaceMaps.h"

using namespace iotest;

namespace {

// Puts each exporter and the preset saver through the same write scenarios, then drives
// `AtomicFile` directly for the cases that depend on the target path. The first part is one
// parameterised fixture: each row of the table supplies a write function and a way to find the
// file it produces, and the tests compare the scratch directory before and after. One small planet
// is built for the whole suite and shared by its tests, while each test gets its own scratch
// directory. The later tests cover name length, symbolic links and permission bits, where the
// exporter no longer matters.
struct Writer {
    const char* name;
    std::function<FileResult(const std::string& path, const PlanetMesh& mesh)> write;
    // The file a write to `path` produces (for the cube faces the last one, so the first five are
    // written and ready by the time something goes wrong with it).
    std::function<std::string(const std::string& path)> target = [](const std::string& path) { return path; };
};

// Rows without a second lambda keep the default `target`, the path itself. The face writers take
// the path as a prefix, so "out" is looked up as "out_face5.png" or "out_colour_face5.png".
const Writer kWriters[] = {
    {"Glb", exportGlb},
    {"Obj", exportObj},
    {"Ply", exportPly},
    {"Heightmap",
     [](const std::string& path, const PlanetMesh& mesh) { return exportHeightmap(path, mesh, 256); }},
    {"CubeFaces",
     [](const std::string& prefix, const PlanetMesh& mesh) { return exportCubeFaces(prefix, mesh); },
     [](const std::string& prefix) { return prefix + "_face5.png"; }},
    {"ColourMap",
     [](const std::string& path, const PlanetMesh& mesh) {
         return exportSurfaceMap(path, mesh, SurfaceMap::Colour, 256);
     }},
    {"NormalMap",
     [](const std::string& path, const PlanetMesh& mesh) {
         return exportSurfaceMap(path, mesh, SurfaceMap::Normal, 256);
     }},
    {"ColourFaces",
     [](const std::string& prefix, const PlanetMesh& mesh) {
         return exportSurfaceFaces(prefix, mesh, SurfaceMap::Colour);
     },
     [](const std::string& prefix) { return prefix + "_colour_face5.png"; }},
    {"NormalFaces",
     [](const std::string& prefix, const PlanetMesh& mesh) {
         return exportSurfaceFaces(prefix, mesh, SurfaceMap::Normal);
     },
     [](const std::string& prefix) { return prefix + "_normal_face5.png"; }},
    {"Preset",
     [](const std::string& path, const PlanetMesh& mesh) { return savePreset(path, *mesh.settings); }},
};

// Files may grow to `bytes` at most while it lives: past that a write fails with EFBIG, as on a full disk.
struct FileSizeLimit {
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        // The default action of SIGXFSZ ends the process, which would take the whole test run with
        // it.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN); // the failed write is reported, not a signal
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Only the soft limit changes. The hard limit stays as it was, so the destructor may raise
        // the soft one again without privileges.
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes before the handler, so there is no moment when the limit is in force and the
    // signal could kill the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
};

class AtomicWrite : public testing::TestWithParam<Writer> {
protected:
    static void SetUpTestSuite() { planet = new TestPlanet(terrainPlanet(24)); }
    static void TearDownTestSuite() { delete planet; }
    FileResult write(const std::string& path) { return GetParam().write(path, planet->mesh()); }
    // Both texts are matched anywhere in the message, so `path` may also be just the start of the
    // file name reported, or a directory above it.
    void expectFailure(const FileResult& result, const std::string& path, const char* reason) {
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(reason), std::string::npos) << result.message;
    }
    static TestPlanet* planet;
    ScratchDir dir;
};
TestPlanet* AtomicWrite::planet = nullptr;

TEST_P(AtomicWrite, WritesTheWholeFileWithTheUsualPermissionsAndNoLeftovers) {
    const std::string path = dir / "out";
    const FileResult result = write(path);
    ASSERT_TRUE(result.ok) << result.message;
    // umask can be read only by setting it, so a value is put in and the old one restored at once.
    // With a mask of 022 the file must have 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(GetParam().target(path).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    for (const std::string& name : dir.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_P(AtomicWrite, ADirectoryInTheWayIsLeftAsItIs) {
    const std::string path = dir / "out";
    const std::string target = GetParam().target(path);
    std::filesystem::create_directory(target);
    // The file inside makes the directory non-empty, and shows afterwards that its contents were
    // not touched.
    std::ofstream(target + "/keep") << "kept";
    const auto before = dir.entries();
    expectFailure(write(path), target, "Is a directory");
    // For the face writers this also means that none of the faces finished before the blocked one
    // may appear.
    EXPECT_EQ(dir.entries(), before);
    EXPECT_EQ(readFile(target + "/keep"), "kept");
}

TEST_P(AtomicWrite, AMissingOrUnusableDirectoryIsNamed) {
    expectFailure(write(dir / "missing/out"), dir / "missing", "No such file or directory");
    std::ofstream(dir / "plain") << "a file";
    expectFailure(write(dir / "plain/out"), dir / "plain", "Not a directory");
    std::vector<std::string> left{"plain"};
    if (::geteuid() != 0) { // permissions do not stop the superuser
        std::filesystem::create_directory(dir / "locked");
        // Without the write bit the directory can still be entered and listed, but no file can be
        // created in it.
        std::filesystem::permissions(dir / "locked",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        expectFailure(write(dir / "locked/out"), dir / "locked", "Permission denied");
        // Write permission comes back before the scratch directory is removed, so that anything
        // left inside can be deleted.
        std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
        // In sorted order, as `entries()` returns them.
        left = {"locked", "plain"};
    }
    EXPECT_EQ(dir.entries(), left);
}

TEST_P(AtomicWrite, AWriteThatFailsHalfwayKeepsThePreviousFile) {
    const std::string path = dir / "out";
    const std::string target = GetParam().target(path);
    std::ofstream(target) << "the previous file";
    // Declared outside the block so that the limit is lifted before the checks run; they may
    // print, and output sent to a file would hit the limit too.
    FileResult result;
    {
        // Every writer has to produce more than 256 bytes here, or its write succeeds and the test
        // fails.
        FileSizeLimit limit(256);
        result = write(path);
    }
    // `path` rather than `target`: a face writer may already fail on an earlier face.
    expectFailure(result, path, "File too large");
    EXPECT_EQ(readFile(target), "the previous file");
    EXPECT_EQ(dir.entries().size(), 1u) << "no temporary file stays behind";
}

INSTANTIATE_TEST_SUITE_P(Writers, AtomicWrite, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) { return info.param.name; });

} // namespace

namespace {

// Names up to the file system's limit are written whatever their length; a longer one is refused by name.
struct NameLength {
    size_t bytes;
    bool written;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter.
void PrintTo(const NameLength& name, std::ostream* out) {
    *out << name.bytes << " bytes";
}

class FileNameLength : public testing::TestWithParam<NameLength> {};

TEST_P(FileNameLength, IsWrittenUpToTheFileSystemsLimit) {
    ScratchDir dir;
    const std::string path = dir / std::string(GetParam().bytes, 'n');
    AtomicFile out(path);
    out.write("bytes");
    // Nothing is checked before this call, so a failure to open or write has to be reported here.
    const FileResult result = out.finish("done");
    if (GetParam().written) {
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(readFile(path), "bytes");
        EXPECT_EQ(dir.entries().size(), 1u);
    } else {
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("File name too long"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("255"), std::string::npos) << result.message;
        EXPECT_TRUE(dir.entries().empty());
    }
}

// 255 and 256 lie on either side of the limit. At 255 bytes a temporary name made by adding a
// suffix to the target's would already be too long.
INSTANTIATE_TEST_SUITE_P(Names, FileNameLength,
                         testing::Values(NameLength{1, true}, NameLength{240, true}, NameLength{241, true},
                                         NameLength{255, true}, NameLength{256, false}),
                         [](const auto& info) { return std::to_string(info.param.bytes) + "Bytes"; });

} // namespace

namespace {

// Follows links, and includes the set-id and sticky bits. If stat fails, the zeroed struct gives
// 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// `symlink_status` looks at the link itself; `status` would report the file it leads to.
bool isLink(const std::string& path) {
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

// The target is written through its symbolic links: the links stay, the file at the end gets the bytes and
// keeps its permissions, and no temporary file stays beside the link or the file.
struct LinkLayout {
    const char* name;
    // A relative target is resolved from the directory holding the link. "<dir>" stands for the
    // scratch directory, whose name is known only at run time.
    std::vector<std::pair<std::string, std::string>> links; // link name, what it points to
    bool fileExists;                                        // "sub/real" before the write
};

void PrintTo(const LinkLayout& layout, std::ostream* out) {
    *out << layout.name;
}

const LinkLayout kLinkLayouts[] = {
    {"OneLink", {{"out", "sub/real"}}, true},
    {"ChainOfTwo", {{"out", "mid"}, {"mid", "sub/real"}}, true},
    {"AbsoluteLink", {{"out", "<dir>/sub/real"}}, true},
    {"Dangling", {{"out", "sub/real"}}, false},
};

class WriteThroughLink : public testing::TestWithParam<LinkLayout> {};

TEST_P(WriteThroughLink, KeepsTheLinksAndReplacesTheFileTheyLeadTo) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "sub");
    if (GetParam().fileExists) {
        std::ofstream(dir / "sub/real") << "old";
        ::chmod((dir / "sub/real").c_str(), 0600);
    }
    // A copy, not a reference, because `to` is rewritten below and the parameter is const.
    for (auto [link, to] : GetParam().links) {
        if (to.rfind("<dir>", 0) == 0) to = dir.path.string() + to.substr(5);
        // The target need not exist yet: in the chain, "out" is made before "mid".
        std::filesystem::create_symlink(to, dir / link);
    }
    AtomicFile out(dir / "out");
    out.write("new");
    const FileResult result = out.finish("done");
    ASSERT_TRUE(result.ok) << result.message;
    // Renaming a new file onto "out" itself would turn the link into a regular file.
    for (const auto& [link, to] : GetParam().links) EXPECT_TRUE(isLink(dir / link)) << link;
    EXPECT_EQ(readFile(dir / "sub/real"), "new");
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // 0600 differs from the 0644 a new file gets under a mask of 022, so a kept mode can be told
    // from a fresh one.
    EXPECT_EQ(modeOf(dir / "sub/real"), GetParam().fileExists ? 0600 : 0666 & ~mask);
    std::vector<std::string> inSub;
    // `dir.entries()` lists the top level only, so "sub" is listed separately.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path / "sub"))
        inSub.push_back(entry.path().filename().string());
    EXPECT_EQ(inSub, std::vector<std::string>{"real"}) << "no temporary file stays beside the file";
    for (const std::string& name : dir.entries()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Links, WriteThroughLink, testing::ValuesIn(kLinkLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// A replaced file keeps its permission bits, whatever the umask would give a new one.
class ReplacedFileMode : public testing::TestWithParam<mode_t> {};

TEST_P(ReplacedFileMode, IsKept) {
    ScratchDir dir;
    const std::string path = dir / "out";
    std::ofstream(path) << "old";
    // Unlike the mode given at creation, chmod is not reduced by the umask.
    ASSERT_EQ(::chmod(path.c_str(), GetParam()), 0);
    AtomicFile out(path);
    out.write("new");
    const FileResult result = out.finish("done");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(modeOf(path), GetParam());
}

// None of these equals 0644, the usual mode of a new file. 0444 also denies writing to the owner,
// so an ordinary user could not open the old file to overwrite it.
INSTANTIATE_TEST_SUITE_P(Modes, ReplacedFileMode, testing::Values(0600, 0640, 0604, 0444, 0755),
                         [](const auto& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "0%o", unsigned(info.param));
                             // Converted here because `name` ends with the lambda; returning it
                             // bare would hand back a dangling pointer.
                             return std::string(name);
                         });

} // namespace
