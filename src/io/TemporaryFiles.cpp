/*
 * Threads that write files share one mutex-guarded map from each unfinished file to its final
 * name, adding and erasing entries under the lock. A detached thread sleeps in sigwait; when a
 * signal arrives it takes the same lock, unlinks whatever the map still lists, reports the targets
 * and ends the process.
 */
#include "io/TemporaryFiles.h"

#include <csignal>
#include <map>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::string> targetOf; // temporary -> target
};

// Never destroyed: the waiting thread may still use it while the process exits.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

// One set serves both the mask and sigwait: a signal waited for but not blocked could still end
// the process by its default action.
sigset_t interruptions() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

constexpr size_t kNamedAtMost = 3; // more files are counted, not listed

// "<program>: interrupted (SIGINT); removed 2 unfinished files: a.png, b.png"
std::string interruptedLine(const char* program, int signal, const std::vector<std::string>& removed) {
    std::string line = std::string(program) + ": interrupted (" + signalName(signal) + "); ";
    if (removed.empty()) return line + "no unfinished file to remove\n";
    line +=
        "removed " + std::to_string(removed.size()) + " unfinished file" + (removed.size() == 1 ? "" : "s");
    // Four files give just "removed 4 unfinished files", without names.
    if (removed.size() <= kNamedAtMost)
        for (size_t k = 0; k < removed.size(); ++k) line += (k == 0 ? ": " : ", ") + removed[k];
    return line + "\n";
}

[[noreturn]] void waitForInterruption(const char* program) {
    const sigset_t signals = interruptions();
    int signal = 0;
    // sigwait returns an error number on failure, so only 0 means that signal was set.
    while (sigwait(&signals, &signal) != 0) {
    }
    Registry& files = registry();
    files.mutex.lock(); // kept to the end: nothing is created or put in place after this
    std::vector<std::string> removed;
    // A file that can't be unlinked, such as one already gone, is left out of the report.
    for (const auto& [temporary, target] : files.targetOf)
        if (::unlink(temporary.c_str()) == 0) removed.push_back(target);
    const std::string line = interruptedLine(program, signal, removed);
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(128 + signal);
}

} // namespace

std::unique_lock<std::mutex> holdTemporaryFiles() {
    return std::unique_lock(registry().mutex);
}

void registerTemporaryFile(const std::unique_lock<std::mutex>&, const std::string& temporary,
                           const std::string& target) {
    // Registering the same temporary again replaces its target.
    registry().targetOf[temporary] = target;
}

void forgetTemporaryFile(const std::unique_lock<std::mutex>&, const std::string& temporary) {
    registry().targetOf.erase(temporary);
}

void removeTemporaryFilesOnInterrupt(const char* program) {
    const sigset_t signals = interruptions();
    // Blocked before the thread is created, so that the waiter inherits the mask.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        std::thread(waitForInterruption, program).detach();
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr); // no waiter: the signals keep their usual effect
    }
}
