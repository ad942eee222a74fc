#pragma once
// A file that appears at its path only once it is completely written. Everything goes to a temporary
// file in the same directory (so the final rename stays on one file system and is atomic); finish()
// seals it (flush, sync, close) and renames it over the target. Any failure, or destruction without
// finish(), removes the temporary file, so the target path keeps whatever it held before: never a
// half-written file. A symbolic link is written through (the file it leads to is replaced, the link stays),
// and a replaced file keeps its permissions.
//
// Files that belong together (FileGroup.h) are sealed one by one and then all renamed at once: seal() and
// putAllInPlace() are the two halves of finish(). Every rename happens with the target's directory locked
// (DirectoryLocks), so two writers of the same files each put their whole set in place in turn.
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/FileResult.h"

// Whether a new AtomicFile first removes what writers that died left in its folder: each file does, but
// the members of a large group after the first in a folder need not look again.
enum class StaleSweep { Sweep, AlreadySwept };

class AtomicFile {
public:
    explicit AtomicFile(std::string path, StaleSweep sweep = StaleSweep::Sweep);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once opening or any write has failed; later writes are ignored and finish() reports the
    // first failure.
    bool ok() const { return mError.empty(); }
    const std::string& path() const { return mPath; }
    // The directory the file is put in (its links followed): the one its rename needs locked.
    std::string directory() const;

    void write(const void* data, size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }

    // The temporary file's own name, for a library that writes a file by name rather than through
    // write() (GDAL): whatever it has left there when it has closed it is what seal() and finish() put in
    // place, and an interruption removes it like any other. "" when !ok(). Preconditions: nothing is
    // written through write() as well, and the library closes the file before seal() and creates no other.
    const std::string& libraryPath() const { return mTemporaryPath; }

    // Seals, locks the directory and puts the file in place: {true, successMessage}, or the failure.
    FileResult finish(const std::string& successMessage);
    // Gives up (the temporary file goes) with a reason found by the caller.
    FileResult abandon(const std::string& reason);

    // The first half of finish(): writes out what is buffered, syncs and closes the temporary file.
    // False (and ok() false) when any of it failed. The second half is putAllInPlace.
    bool seal();
    // The first failure, as finish() reports it; the temporary file goes.
    FileResult failure();

private:
    friend AtomicFile* putAllInPlace(std::span<AtomicFile* const> files);
    void createTemporary(const std::string& directory);
    bool putInPlace(const std::unique_lock<std::mutex>& heldTemporaries);
    void flushBuffer();
    void writeAll(const char* bytes, size_t size);
    void keepTargetsPermissions();
    void fail(const std::string& what, int error);
    void removeTemporary();

    std::string mPath;   // as given, for messages
    std::string mTarget; // the file the rename replaces: mPath with its symbolic links followed
    std::string mTemporaryPath;
    int mFd = -1;
    std::vector<char> mBuffer;
    std::string mError;
};

// Puts sealed files in place together: their directories locked, and no interruption between the renames
// (TemporaryFiles.h). nullptr, or the first file whose rename failed (the ones before it are in place).
AtomicFile* putAllInPlace(std::span<AtomicFile* const> files);

// Exclusive locks (flock) on directories, each taken once and all in one order, so that writers of
// overlapping sets never wait on each other crosswise; held until destroyed. A directory that cannot be
// opened is not locked: its rename will say what is wrong with it.
class DirectoryLocks {
public:
    explicit DirectoryLocks(const std::vector<std::string>& directories);
    ~DirectoryLocks();
    DirectoryLocks(const DirectoryLocks&) = delete;
    DirectoryLocks& operator=(const DirectoryLocks&) = delete;

private:
    std::vector<int> mFds;
};
