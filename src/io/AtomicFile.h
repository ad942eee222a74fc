#pragma once
// A file that appears at its path only once it is completely written. Everything goes to a temporary
// file in the same directory (so the final rename stays on one file system and is atomic); finish()
// syncs it and renames it over the target. Any failure, or destruction without finish(), removes the
// temporary file, so the target path keeps whatever it held before: never a half-written file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/FileResult.h"

class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once opening or any write has failed; later writes are ignored and finish() reports the
    // first failure.
    bool ok() const { return mError.empty(); }
    const std::string& path() const { return mPath; }

    void write(const void* data, size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }

    // Flushes, syncs, closes and renames onto the target: {true, successMessage}, or the failure.
    FileResult finish(const std::string& successMessage);
    // Gives up (the temporary file goes) with a reason found by the caller.
    FileResult abandon(const std::string& reason);

private:
    void flushBuffer();
    void writeAll(const char* bytes, size_t size);
    void fail(const std::string& what, int error);
    void removeTemporary();
    FileResult failure();

    std::string mPath;
    std::string mTemporaryPath;
    int mFd = -1;
    std::vector<char> mBuffer;
    std::string mError;
};
