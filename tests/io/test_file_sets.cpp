// Files that belong together are replaced as a set: a member that cannot be written leaves every member
// as it was, and two writers of the same set at once leave one writer's whole set.
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/AtomicFile.h"
#include "io/FileGroup.h"
#include "support/ChildProcess.h"

using namespace iotest;

namespace {

constexpr int kMembers = 6;

std::vector<std::string> memberPaths(const std::string& prefix) {
    std::vector<std::string> paths;
    for (int k = 0; k < kMembers; ++k) paths.push_back(prefix + "_face" + std::to_string(k) + ".png");
    return paths;
}

// Writes `contentOf(k)` to member k of the set.
FileResult writeSet(const std::vector<std::string>& paths, const std::function<std::string(int)>& contentOf) {
    return writeFileGroup(
        paths,
        [&](std::span<AtomicFile* const> files) {
            for (int k = 0; k < kMembers; ++k) files[size_t(k)]->write(contentOf(k));
            return std::string();
        },
        "written");
}

// Where a set is written and how its members fail: each mounts or limits what it needs, and says why it
// cannot when it cannot.
struct Shortage {
    const char* name;
    // Prepares `dir` (the folder the set goes to) and returns "" or why this machine cannot run the case.
    std::function<std::string(const std::string& dir)> prepare;
    std::function<void(const std::string& dir)> undo;
    // Member k's size in bytes: together they do not fit.
    std::function<size_t(int k)> sizeOf;
};

void PrintTo(const Shortage& shortage, std::ostream* out) {
    *out << shortage.name;
}

rlimit gPreviousFileSize{};

const Shortage kShortages[] = {
    {"FullDisk", // a 1 MiB file system and six members of 200 KB: the fifth does not fit
     [](const std::string& dir) {
         if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") != 0)
             return std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                    "): this case needs root and a mount namespace that allows it";
         return std::string();
     },
     [](const std::string& dir) { ::umount(dir.c_str()); }, [](int) { return size_t(200'000); }},
    {"ThirdMemberTooLarge", // files limited to 64 KiB; only the third member is larger
     [](const std::string&) {
         std::signal(SIGXFSZ, SIG_IGN); // the failed write is reported, not a signal
         ::getrlimit(RLIMIT_FSIZE, &gPreviousFileSize);
         rlimit limited = gPreviousFileSize;
         limited.rlim_cur = 1 << 16;
         ::setrlimit(RLIMIT_FSIZE, &limited);
         return std::string();
     },
     [](const std::string&) { ::setrlimit(RLIMIT_FSIZE, &gPreviousFileSize); },
     [](int k) { return size_t(k == 2 ? 100'000 : 1'000); }},
};

class SetShortage : public testing::TestWithParam<std::tuple<Shortage, bool>> {};

TEST_P(SetShortage, LeavesEveryMemberAsItWasAndNoTemporaries) {
    const auto& [shortage, hadOldFiles] = GetParam();
    ScratchDir scratch;
    const std::string dir = scratch / "disk";
    std::filesystem::create_directory(dir);
    if (const std::string reason = shortage.prepare(dir); !reason.empty()) GTEST_SKIP() << reason;
    const std::vector<std::string> paths = memberPaths(dir + "/planet");
    if (hadOldFiles)
        for (int k = 0; k < kMembers; ++k) std::ofstream(paths[size_t(k)]) << "old " << k;
    const FileResult result = writeSet(paths, [&](int k) { return std::string(shortage.sizeOf(k), 'n'); });
    std::vector<std::string> contents, entries;
    for (const std::string& path : paths)
        contents.push_back(std::filesystem::exists(path) ? readFile(path) : "(none)");
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        entries.push_back(entry.path().filename().string());
    shortage.undo(dir);

    EXPECT_FALSE(result.ok);
    for (int k = 0; k < kMembers; ++k)
        EXPECT_EQ(contents[size_t(k)], hadOldFiles ? "old " + std::to_string(k) : "(none)") << "member " << k;
    EXPECT_EQ(entries.size(), hadOldFiles ? size_t(kMembers) : 0u) << "no temporary file stays behind";
}

INSTANTIATE_TEST_SUITE_P(Sets, SetShortage, testing::Combine(testing::ValuesIn(kShortages), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_OverOldFiles" : "_NoOldFiles");
                         });

// Two processes start writing the same set at the same moment, round after round: after each round every
// member is the same writer's. Small members, so that the two writers' renames would overlap if they could.
TEST(SetWriters, TwoAtOnceLeaveOneWritersWholeSet) {
    ScratchDir dir;
    const std::vector<std::string> paths = memberPaths(dir / "planet");
    const char kWriters[2] = {'A', 'B'};
    for (int round = 0; round < 40; ++round) {
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (int w = 0; w < 2; ++w)
            children[w] = forkChild([&, w] {
                ::close(start[1]);
                char go;
                (void)!::read(start[0], &go, 1); // returns at end of file: both start together
                const FileResult result = writeSet(paths, [&](int k) {
                    return std::string(1, kWriters[w]) + " " + std::to_string(round) + " " +
                           std::to_string(k);
                });
                return result.ok ? 0 : 1;
            });
        ::close(start[0]);
        ::close(start[1]);
        for (const pid_t child : children) {
            const std::optional<int> status = waitForChild(child, std::chrono::seconds(60));
            ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "round " << round;
        }
        const std::string first = readFile(paths[0]);
        ASSERT_FALSE(first.empty());
        for (int k = 0; k < kMembers; ++k)
            ASSERT_EQ(readFile(paths[size_t(k)]),
                      first.substr(0, 1) + " " + std::to_string(round) + " " + std::to_string(k))
                << "round " << round << ": member " << k << " is not from the writer of member 0";
    }
    EXPECT_EQ(dir.entries().size(), size_t(kMembers)) << "no temporary file stays behind";
}

} // namespace
