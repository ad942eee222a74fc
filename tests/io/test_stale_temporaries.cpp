// Temporary files left by a writer that died are removed by the next write to their folder; those of a
// writer still at work are never touched.
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/AtomicFile.h"
#include "io/FileGroup.h"
#include "support/ChildProcess.h"

using namespace iotest;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    AtomicFile out(path);
    out.write(bytes);
    const FileResult result = out.finish("done");
    ASSERT_TRUE(result.ok) << result.message;
}

enum class Writer { Ended, ThisProcess, Running };

pid_t pidOf(Writer writer) {
    switch (writer) {
    case Writer::Ended:
        return endedPid();
    case Writer::ThisProcess:
        return ::getpid();
    case Writer::Running:
        return ::getppid();
    }
    return 0;
}

struct Leftover {
    const char* name;
    std::string pattern; // "<pid>" stands for the writer's pid
    Writer writer;
    bool locked; // held locked by an open descriptor, as a writer holds its temporary file
    bool removed;
};

void PrintTo(const Leftover& leftover, std::ostream* out) {
    *out << leftover.name;
}

const Leftover kLeftovers[] = {
    {"OfAnEndedWriter", ".geodrome-<pid>-3.tmp", Writer::Ended, false, true},
    {"OldNameOfAnEndedWriter", ".planet.png.<pid>-0-0.tmp", Writer::Ended, false, true},
    {"LockedByALiveWriter", ".geodrome-<pid>-3.tmp", Writer::Ended, true, false},
    {"OfThisProcessNotYetLocked", ".geodrome-<pid>-3.tmp", Writer::ThisProcess, false, false},
    {"OfAnotherRunningProcess", ".geodrome-<pid>-3.tmp", Writer::Running, false, false},
    {"NotHidden", "geodrome-<pid>-3.tmp", Writer::Ended, false, false},
    {"NoCounter", ".geodrome-<pid>.tmp", Writer::Ended, false, false},
    {"OldNameWithoutTarget", "..<pid>-0-0.tmp", Writer::Ended, false, false},
    {"AnotherExtension", ".geodrome-<pid>-3.tmpx", Writer::Ended, false, false},
};

class StaleTemporary : public testing::TestWithParam<Leftover> {};

TEST_P(StaleTemporary, IsRemovedByTheNextWriteOnlyWhenItsWriterHasEnded) {
    ScratchDir dir;
    std::string name = GetParam().pattern;
    name.replace(name.find("<pid>"), 5, std::to_string(pidOf(GetParam().writer)));
    std::ofstream(dir / name) << "part of a file";
    const int held = ::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC);
    if (GetParam().locked) {
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
    writeFile(dir / "next.png", "next");
    ::close(held);
    const std::vector<std::string> expected = GetParam().removed ? std::vector<std::string>{"next.png"}
                                                                 : std::vector<std::string>{name, "next.png"};
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dir.entries(), sorted);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, StaleTemporary, testing::ValuesIn(kLeftovers),
                         [](const auto& info) { return std::string(info.param.name); });

// A writer killed in the middle (as by a crash or a power cut) leaves its temporary file; the next write
// to the folder removes it.
TEST(StaleTemporaries, AKilledWritersFileGoesWithTheNextWrite) {
    ScratchDir dir;
    const pid_t child = forkChild([&]() -> int {
        AtomicFile out(dir / "big.png");
        out.write("part of a file");
        ::kill(::getpid(), SIGKILL);
        return 0;
    });
    const std::optional<int> status = waitForChild(child, std::chrono::seconds(60));
    ASSERT_TRUE(status && WIFSIGNALED(*status));
    ASSERT_EQ(dir.entries().size(), 1u) << "the killed writer left its temporary file";
    writeFile(dir / "next.png", "next");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"next.png"});
}

// A group written in turns (thousands of tiles) sweeps each of its folders once, with its first member
// there: a dead writer's leftover in either folder goes, and the group's own sealed members, waiting for
// their rename in the same folders, are not taken for leftovers.
TEST(StaleTemporaries, AGroupInTurnsSweepsEachOfItsFolders) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "b");
    const std::string leftover = ".geodrome-" + std::to_string(endedPid()) + "-3.tmp";
    std::ofstream(dir / leftover) << "dead";
    std::ofstream(dir / ("b/" + leftover)) << "dead";
    std::vector<std::string> paths;
    for (const char* name : {"a0", "b/b0", "a1", "b/b1", "a2", "b/b2"}) paths.push_back(dir / name);
    const FileResult result = writeFileGroupInTurns(
        paths, 2,
        [](size_t turn, std::span<AtomicFile* const> files) {
            for (AtomicFile* file : files) file->write("turn " + std::to_string(turn));
            return std::string();
        },
        "done");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a0", "a1", "a2", "b"}));
    for (const char* name : {"b/b0", "b/b1", "b/b2"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / ("b/" + leftover)));
    EXPECT_EQ(readFile(dir / "b/b2"), "turn 2");
}

// Another thread of this process writing to the same folder keeps its file and finishes it.
TEST(StaleTemporaries, AnotherThreadsFileIsKept) {
    ScratchDir dir;
    AtomicFile first(dir / "first.png");
    first.write("first");
    std::thread([&] { writeFile(dir / "second.png", "second"); }).join();
    const FileResult result = first.finish("done");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(readFile(dir / "first.png"), "first");
    EXPECT_EQ(readFile(dir / "second.png"), "second");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"first.png", "second.png"}));
}

} // namespace
