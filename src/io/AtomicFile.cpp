#include "io/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "io/TemporaryFiles.h"

namespace {

constexpr size_t kBufferSize = 1 << 18;

std::string directoryOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// ".geodrome-<pid>-<n>.tmp" beside the target: hidden, unique within and across processes, and short
// whatever the target's name, so that any name the file system takes can be written.
std::string temporaryPathFor(const std::string& directory) {
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, ".geodrome-%ld-%u.tmp", long(::getpid()), counter++);
    return (std::filesystem::path(directory) / name).string();
}

// The file a write to `path` replaces: `path` itself, or the end of its chain of symbolic links (which
// need not exist yet), so that a link stays a link and the file it leads to gets the bytes, as editors do.
// "" when the chain cannot be followed, with the reason in `problem`.
std::string finalTarget(const std::string& path, std::string& problem) {
    std::filesystem::path current = path;
    for (int hops = 0; hops <= 40; ++hops) { // the kernel's own limit of links in a row
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current.string();
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error) {
            problem = "cannot follow the symbolic link " + current.string() + " (" + error.message() + ")";
            return "";
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    problem = std::string("cannot follow the symbolic links (") + std::strerror(ELOOP) + ")";
    return "";
}

// The first of `count` numbers joined by '-' ("<pid>-<n>"), as a pid; 0 when `text` is not such numbers.
pid_t pidOfNumbers(std::string_view text, int count) {
    long first = 0;
    for (int k = 0; k < count; ++k) {
        const size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
        if (digits == 0 || (k == 0 && digits > 9)) return 0;
        if (k == 0) first = std::stol(std::string(text.substr(0, digits)));
        text.remove_prefix(digits);
        if (k + 1 < count) {
            if (!text.starts_with('-')) return 0;
            text.remove_prefix(1);
        }
    }
    return text.empty() ? pid_t(first) : 0;
}

// The process that writes a temporary file of this program, from its name: ".geodrome-<pid>-<n>.tmp", or
// ".<target>.<pid>-<n>-<attempt>.tmp" as earlier versions named them. 0 for any other name.
pid_t writerOfTemporary(std::string_view name) {
    constexpr std::string_view kHidden = ".", kOurs = ".geodrome-", kEnd = ".tmp";
    if (!name.starts_with(kHidden) || !name.ends_with(kEnd)) return 0;
    name.remove_suffix(kEnd.size());
    if (name.starts_with(kOurs)) return pidOfNumbers(name.substr(kOurs.size()), 2);
    const size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos || lastDot < 2) return 0; // the earlier names hold a target's name
    return pidOfNumbers(name.substr(lastDot + 1), 3);
}

// A temporary file is stale when its writer has died (a crash, SIGKILL, a power cut) and no one holds its
// lock: a live writer holds the lock as long as the file is open, and its process runs until it is
// renamed, so either test alone keeps a live writer's file (a pid may be reused, or be another
// namespace's; a writer takes its lock just after creating the file).
void removeIfStale(const std::filesystem::path& path, pid_t writer) {
    if (writer <= 0 || ::kill(writer, 0) == 0 || errno != ESRCH) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {
    }, named{};
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Still the file that was locked, not one created under the same name since.
    if (unlocked && ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

// Removes what writers that died left in `directory`.
void removeStaleTemporaries(const std::string& directory) {
    std::error_code error; // a folder that cannot be read is reported by the write itself
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const pid_t writer = writerOfTemporary(entry->path().filename().string());
        // This process's own are being written (a group's sealed members wait for their rename).
        if (writer != 0 && writer != ::getpid()) removeIfStale(entry->path(), writer);
    }
}

// "" or why the file system of `directory` cannot hold a file called `name`.
std::string nameProblem(const std::string& directory, const std::string& name) {
    const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    if (limit <= 0 || name.size() <= size_t(limit)) return ""; // an unusable directory is reported later
    return "the file name is " + std::to_string(name.size()) + " bytes long, and this file system takes " +
           std::to_string(limit) + " at most (" + std::strerror(ENAMETOOLONG) + ")";
}

} // namespace

AtomicFile::AtomicFile(std::string path, StaleSweep sweep) : mPath(std::move(path)) {
    if (mPath.empty() || std::filesystem::path(mPath).filename().empty()) {
        mError = "no file name given";
        return;
    }
    mTarget = finalTarget(mPath, mError);
    if (!ok()) return;
    const std::string directory = directoryOf(mTarget);
    if (const std::string problem = nameProblem(directory, std::filesystem::path(mTarget).filename());
        !problem.empty()) {
        mError = problem;
        return;
    }
    mBuffer.reserve(kBufferSize); // before the temporary: if memory runs out here, nothing is left behind
    if (sweep == StaleSweep::Sweep) removeStaleTemporaries(directory);
    createTemporary(directory);
}

// Created and registered as one step, so that an interruption finds every temporary file there is.
void AtomicFile::createTemporary(const std::string& directory) {
    const std::unique_lock held = holdTemporaryFiles();
    int error = 0;
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        mTemporaryPath = temporaryPathFor(directory);
        registerTemporaryFile(held, mTemporaryPath, mPath); // first: nothing can throw once it exists
        // 0666 before the umask: the finished file gets the same permissions as any new file.
        mFd = ::open(mTemporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (mFd >= 0) {
            ::flock(mFd, LOCK_EX | LOCK_NB); // says "being written" to removeStaleTemporaries until closed
            break;
        }
        error = errno;
        forgetTemporaryFile(held, mTemporaryPath);
        if (error != EEXIST) break;
    }
    if (mFd < 0) {
        mTemporaryPath.clear();
        fail("cannot create a file in " + directory, error);
    }
}

AtomicFile::~AtomicFile() {
    removeTemporary();
}

void AtomicFile::write(const void* data, size_t size) {
    if (!ok()) return;
    const char* bytes = static_cast<const char*>(data);
    if (mBuffer.size() + size > kBufferSize) {
        flushBuffer();
        if (size >= kBufferSize) return writeAll(bytes, size);
    }
    mBuffer.insert(mBuffer.end(), bytes, bytes + size);
}

void AtomicFile::flushBuffer() {
    writeAll(mBuffer.data(), mBuffer.size());
    mBuffer.clear();
}

void AtomicFile::writeAll(const char* bytes, size_t size) {
    size_t done = 0;
    while (ok() && done < size) {
        const ssize_t written = ::write(mFd, bytes + done, size - done);
        if (written < 0) {
            if (errno != EINTR) fail("writing failed", errno);
        } else {
            done += size_t(written);
        }
    }
}

std::string AtomicFile::directory() const {
    return directoryOf(mTarget);
}

// A file that is replaced keeps its permissions (and, for the superuser, who can give it back, its owner);
// a new one has 0666 less the umask, from its creation.
void AtomicFile::keepTargetsPermissions() {
    struct stat target {};
    if (::stat(mTarget.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return;
    if (::geteuid() == 0 && ::fchown(mFd, target.st_uid, target.st_gid) != 0)
        fail("cannot give the file its owner back", errno);
    // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
    if (ok() && ::fchmod(mFd, target.st_mode & 07777) != 0) fail("cannot keep the file's permissions", errno);
}

bool AtomicFile::seal() {
    if (ok()) flushBuffer();
    std::vector<char>().swap(mBuffer); // nothing more is written: a group of thousands holds no buffers
    if (ok()) keepTargetsPermissions();
    if (ok() && ::fsync(mFd) != 0) fail("writing failed", errno);
    if (mFd >= 0) {
        const int closed = ::close(mFd);
        mFd = -1;
        if (closed != 0 && ok()) fail("writing failed", errno);
    }
    return ok();
}

bool AtomicFile::putInPlace(const std::unique_lock<std::mutex>& heldTemporaries) {
    if (ok() && std::rename(mTemporaryPath.c_str(), mTarget.c_str()) != 0)
        fail("cannot put the file in place", errno);
    if (!ok()) return false;
    forgetTemporaryFile(heldTemporaries, mTemporaryPath); // it is the target now
    mTemporaryPath.clear();
    return true;
}

FileResult AtomicFile::finish(const std::string& successMessage) {
    if (!seal()) return failure();
    AtomicFile* const self[1] = {this};
    if (putAllInPlace(self) != nullptr) return failure();
    return {true, successMessage};
}

AtomicFile* putAllInPlace(std::span<AtomicFile* const> files) {
    std::vector<std::string> directories;
    for (const AtomicFile* file : files) directories.push_back(file->directory());
    const DirectoryLocks locked(directories);
    const std::unique_lock held = holdTemporaryFiles();
    for (AtomicFile* file : files)
        if (!file->putInPlace(held)) return file;
    return nullptr;
}

FileResult AtomicFile::abandon(const std::string& reason) {
    if (ok()) mError = reason;
    return failure();
}

FileResult AtomicFile::failure() {
    removeTemporary();
    return {false, "Could not write " + (mPath.empty() ? std::string("a file") : mPath) + ": " + mError};
}

void AtomicFile::fail(const std::string& what, int error) {
    if (ok()) mError = what + " (" + std::strerror(error) + ")";
}

void AtomicFile::removeTemporary() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    if (mTemporaryPath.empty()) return;
    const std::unique_lock held = holdTemporaryFiles();
    ::unlink(mTemporaryPath.c_str());
    forgetTemporaryFile(held, mTemporaryPath);
    mTemporaryPath.clear();
}

DirectoryLocks::DirectoryLocks(const std::vector<std::string>& directories) {
    // Ordered by device and inode, so two names of one directory are one lock.
    std::vector<std::tuple<dev_t, ino_t, int>> opened;
    // Each name opened once: a group of thousands of files in one folder holds one descriptor for it.
    std::vector<std::string> names = directories;
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& directory : names) {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0) continue;
        if (::fstat(fd, &info) != 0) {
            ::close(fd);
            continue;
        }
        opened.emplace_back(info.st_dev, info.st_ino, fd);
    }
    std::sort(opened.begin(), opened.end());
    for (size_t k = 0; k < opened.size(); ++k) {
        const auto [device, inode, fd] = opened[k];
        const bool repeated =
            k > 0 && std::get<0>(opened[k - 1]) == device && std::get<1>(opened[k - 1]) == inode;
        if (repeated) {
            ::close(fd);
            continue;
        }
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        mFds.push_back(fd);
    }
}

DirectoryLocks::~DirectoryLocks() {
    for (const int fd : mFds) ::close(fd); // closing the last descriptor releases the lock
}
