#include "ForkedSets.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

namespace {

// Lives in memory shared with the child, so the parent still knows the child's set after it died.
struct ChildState {
    std::atomic<int64_t> current; // the set being checked; -1 once the child's last set passed
    std::atomic<int64_t> finished;
};

struct Child {
    pid_t pid = -1;
    int64_t next = 0; // first set of this child's share still to run
    ChildState* state = nullptr;
    int output = -1;   // standard output and error of the child
    int findings = -1; // "index<TAB>what" lines written by the child's own checks
    int64_t finishedBefore = 0;
    int64_t watched = -2; // the set the parent last saw the child on, and since when
    std::chrono::steady_clock::time_point since;
    bool overran = false;
};

// Far beyond what a set at the largest detail takes under the sanitizers: a child still on one set after
// this is stuck, and is stopped so that the run ends.
constexpr std::chrono::minutes kLongestSet{10};

// Stops a child that has been on one set for longer than kLongestSet.
void stopIfStuck(Child& child) {
    if (child.pid <= 0) return;
    const int64_t current = child.state->current;
    const auto now = std::chrono::steady_clock::now();
    if (current != child.watched) {
        child.watched = current;
        child.since = now;
    } else if (!child.overran && now - child.since > kLongestSet) {
        child.overran = true;
        kill(child.pid, SIGKILL);
    }
}

int anonymousFile(const char* name) {
    const int fd = memfd_create(name, 0);
    if (fd < 0) {
        std::perror("memfd_create");
        std::exit(2);
    }
    return fd;
}

std::string contents(int fd) {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (ssize_t got; (got = pread(fd, buffer, sizeof buffer, at)) > 0; at += got)
        text.append(buffer, size_t(got));
    return text;
}

void writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0) return;
        done += size_t(wrote);
    }
}

[[noreturn]] void runChild(const Child& child, const SetRange& range, const CheckSet& check) {
    dup2(child.output, STDOUT_FILENO);
    dup2(child.output, STDERR_FILENO);
    const int64_t end = range.first + range.count;
    for (int64_t index = child.next; index < end; index += range.jobs) {
        child.state->current = index;
        const std::string problem = check(index);
        if (!problem.empty()) writeAll(child.findings, std::to_string(index) + "\t" + problem + "\n");
        child.state->finished += 1;
    }
    child.state->current = -1;
    std::cout.flush();
    std::exit(0); // an ordinary exit, so LeakSanitizer looks at the child too
}

void launch(Child& child, const SetRange& range, const CheckSet& check) {
    child.output = anonymousFile("set-output");
    child.findings = anonymousFile("set-findings");
    child.state->current = child.next;
    child.watched = -2;
    child.overran = false;
    std::cout.flush();
    std::cerr.flush();
    child.pid = fork();
    if (child.pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child.pid == 0) runChild(child, range, check);
}

bool sanitizerReported(const std::string& output) {
    for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                               "runtime error:", "ERROR: UndefinedBehaviorSanitizer"})
        if (output.find(marker) != std::string::npos) return true;
    return false;
}

// Why a child that did not finish its share ended.
std::string endOf(int status, const std::string& output) {
    if (sanitizerReported(output)) return "sanitizer report";
    if (WIFSIGNALED(status)) return std::string("crashed: ") + strsignal(WTERMSIG(status));
    return "ended with exit status " + std::to_string(WEXITSTATUS(status));
}

void collectChildFindings(const Child& child, std::vector<SetFinding>& findings) {
    const std::string text = contents(child.findings);
    for (size_t at = 0; at < text.size();) {
        const size_t tab = text.find('\t', at), end = text.find('\n', at);
        findings.push_back({std::stoll(text.substr(at, tab - at)), text.substr(tab + 1, end - tab - 1), ""});
        at = end + 1;
    }
}

} // namespace

std::vector<SetFinding> runSetsInChildren(const SetRange& range, const CheckSet& check,
                                          const std::function<void(int64_t)>& progress) {
    const int jobs = int(std::max<int64_t>(1, std::min<int64_t>(range.jobs, range.count)));
    SetRange shares = range;
    shares.jobs = jobs;
    auto* states = static_cast<ChildState*>(mmap(nullptr, sizeof(ChildState) * size_t(jobs),
                                                 PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    std::vector<Child> children(static_cast<size_t>(jobs));
    for (int j = 0; j < jobs; ++j) {
        children[size_t(j)].state = new (&states[j]) ChildState{};
        children[size_t(j)].next = range.first + j;
        launch(children[size_t(j)], shares, check);
    }

    std::vector<SetFinding> findings;
    int running = jobs;
    int64_t finishedAll = 0;
    while (running > 0) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid == 0) {
            int64_t finished = 0;
            for (const Child& c : children) finished += c.finishedBefore + c.state->finished;
            if (finished != finishedAll) progress(finishedAll = finished);
            for (Child& c : children) stopIfStuck(c);
            usleep(100000);
            continue;
        }
        if (pid < 0) break;
        auto child =
            std::find_if(children.begin(), children.end(), [pid](const Child& c) { return c.pid == pid; });
        if (child == children.end()) continue;

        collectChildFindings(*child, findings);
        const std::string output = contents(child->output);
        const int64_t current = child->state->current;
        const bool cleanEnd = WIFEXITED(status) && WEXITSTATUS(status) == 0 && current < 0;
        if (!cleanEnd || sanitizerReported(output))
            findings.push_back({current,
                                child->overran
                                    ? "did not end within " + std::to_string(kLongestSet.count()) + " minutes"
                                    : endOf(status, output),
                                output});
        close(child->output);
        close(child->findings);
        child->finishedBefore += child->state->finished + (current >= 0 ? 1 : 0);
        child->state->finished = 0;

        if (current >= 0 && current + jobs < range.first + range.count) {
            child->next = current + jobs; // the rest of this child's share, past the set that ended it
            launch(*child, shares, check);
        } else {
            child->pid = -1;
            --running;
        }
    }
    int64_t finished = 0;
    for (const Child& c : children) finished += c.finishedBefore + c.state->finished;
    progress(finished);
    munmap(states, sizeof(ChildState) * size_t(jobs));
    std::sort(findings.begin(), findings.end(),
              [](const SetFinding& a, const SetFinding& b) { return a.index < b.index; });
    return findings;
}
