// SIGINT, SIGTERM or SIGHUP in the middle of writing take the unfinished temporary files with them, say so
// on standard error and end the run with 128 + the signal.
#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <string_view>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/AtomicFile.h"
#include "io/TemporaryFiles.h"
#include "support/ChildProcess.h"

using namespace iotest;

namespace {

struct Interruption {
    int signal;
    const char* name;
    int status;
};

void PrintTo(const Interruption& interruption, std::ostream* out) {
    *out << interruption.name;
}

const Interruption kInterruptions[] = {
    {SIGINT, "SIGINT", 130},
    {SIGTERM, "SIGTERM", 143},
    {SIGHUP, "SIGHUP", 129},
};

// An atomic file's temporary (".geodrome-<pid>-<n>.tmp"), not the probe batch mode makes and removes at
// once to see that it may write in the folder (".geodrome-probe-<pid>.tmp"): a signal sent while only the
// probe is there finds no unfinished file.
bool isAtomicFilesTemporary(const std::string& name) {
    constexpr std::string_view kStart = ".geodrome-";
    return name.starts_with(kStart) && name.size() > kStart.size() &&
           std::isdigit(uint8_t(name[kStart.size()])) && name.ends_with(".tmp");
}

bool holdsTemporaries(const ScratchDir& dir, size_t count) {
    size_t found = 0;
    for (const std::string& name : dir.entries()) found += isAtomicFilesTemporary(name) ? 1 : 0;
    return found == count;
}

// Sends the signal once `count` temporaries are in `dir`, and gives the child's wait status (nullopt when
// it never got there or did not end).
std::optional<int> interruptOnceWriting(pid_t child, const ScratchDir& dir, size_t count, int signal,
                                        std::chrono::seconds limit) {
    const bool writing = waitUntil([&] { return holdsTemporaries(dir, count); }, limit);
    if (!writing) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ADD_FAILURE() << "no temporary file appeared in time";
        return std::nullopt;
    }
    ::kill(child, signal);
    return waitForChild(child, limit);
}

void redirect(int stream, const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, stream);
    ::close(fd);
}

class Interrupted : public testing::TestWithParam<Interruption> {
protected:
    ScratchDir dir;  // where the files are written
    ScratchDir logs; // the child's standard output and error
    std::string errors() const { return readFile(logs / "stderr"); }
    // Both of the child's streams, for a failure's message.
    std::string outputs() const { return readFile(logs / "stdout") + readFile(logs / "stderr"); }
};

// A process writing two files, stopped before it finishes either.
TEST_P(Interrupted, RemovesEveryUnfinishedFileAndEndsWithTheSignalsStatus) {
    const pid_t child = forkChild([&]() -> int {
        redirect(STDERR_FILENO, logs / "stderr");
        removeTemporaryFilesOnInterrupt("writer");
        AtomicFile first(dir / "first.png"), second(dir / "second.png");
        first.write("part of a file");
        for (;;) ::pause(); // the signal's thread ends the process
    });
    const std::optional<int> status =
        interruptOnceWriting(child, dir, 2, GetParam().signal, std::chrono::seconds(60));
    ASSERT_TRUE(status && WIFEXITED(*status)) << "the child did not exit by itself";
    EXPECT_EQ(WEXITSTATUS(*status), GetParam().status);
    EXPECT_TRUE(dir.entries().empty()) << "left: " << testing::PrintToString(dir.entries());
    EXPECT_EQ(errors(), std::string("writer: interrupted (") + GetParam().name +
                            "); removed 2 unfinished files: " + (dir / "first.png") + ", " +
                            (dir / "second.png") + "\n");
}

// The real program, in the middle of a heightmap that takes many seconds.
TEST_P(Interrupted, BatchModeRemovesItsUnfinishedExport) {
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "geodrome-batch";
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is not built";
    const std::string output = dir / "big.png";
    const pid_t child = forkChild([&] {
        redirect(STDOUT_FILENO, logs / "stdout");
        redirect(STDERR_FILENO, logs / "stderr");
        ::execl(program.c_str(), "geodrome-batch", "--droplets", "0", "--heightmap", output.c_str(),
                "--heightmap-width", "32768", static_cast<char*>(nullptr));
        return 127;
    });
    const std::optional<int> status =
        interruptOnceWriting(child, dir, 1, GetParam().signal, std::chrono::seconds(300));
    ASSERT_TRUE(status && WIFEXITED(*status)) << "geodrome-batch did not exit by itself";
    EXPECT_EQ(WEXITSTATUS(*status), GetParam().status) << errors();
    EXPECT_TRUE(dir.entries().empty()) << "left: " << testing::PrintToString(dir.entries());
    EXPECT_NE(errors().find(std::string("geodrome-batch: interrupted (") + GetParam().name +
                            "); removed 1 unfinished file: " + output + "\n"),
              std::string::npos)
        << outputs();
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
