#include "io/FileGroup.h"

#include <filesystem>
#include <memory>

#include "io/AtomicFile.h"

FileResult writeFileGroup(const std::vector<std::string>& paths,
                          const std::function<std::string(std::span<AtomicFile* const> files)>& write,
                          const std::string& successMessage) {
    std::vector<std::unique_ptr<AtomicFile>> files;
    std::vector<AtomicFile*> open;
    for (const std::string& path : paths) {
        AtomicFile& out = *files.emplace_back(std::make_unique<AtomicFile>(path));
        if (!out.ok()) return out.failure();
        open.push_back(&out);
    }
    if (const std::string problem = write(open); !problem.empty()) {
        // The file that failed says why in its own words; a problem of the content is the first file's.
        for (AtomicFile* file : open)
            if (!file->ok()) return file->abandon(problem);
        return open.front()->abandon(problem);
    }
    // Every member on disk before any target changes: a full disk shows here, with nothing replaced.
    for (AtomicFile* file : open)
        if (!file->seal()) return file->failure();
    // A directory in the way is the one failure a rename meets in practice: look before replacing any.
    for (size_t k = 0; k < paths.size(); ++k)
        if (std::filesystem::is_directory(paths[k]))
            return files[k]->abandon("cannot put the file in place (Is a directory)");
    if (AtomicFile* failed = putAllInPlace(open)) return failed->failure();
    return {true, successMessage};
}
