#include "io/FileGroup.h"

#include <filesystem>
#include <memory>
#include <set>

#include "io/AtomicFile.h"

namespace {

// The second half of both: the sealed members, all put in place or none changed.
FileResult putSealedInPlace(const std::vector<std::string>& paths, std::span<AtomicFile* const> files,
                            const std::string& successMessage) {
    // A directory in the way is the one failure a rename meets in practice: look before replacing any.
    for (size_t k = 0; k < paths.size(); ++k)
        if (std::filesystem::is_directory(paths[k]))
            return files[k]->abandon("cannot put the file in place (Is a directory)");
    if (AtomicFile* failed = putAllInPlace(files)) return failed->failure();
    return {true, successMessage};
}

} // namespace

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
    return putSealedInPlace(paths, open, successMessage);
}

FileResult writeFileGroupInTurns(
    const std::vector<std::string>& paths, size_t perTurn,
    const std::function<std::string(size_t turn, std::span<AtomicFile* const> files)>& write,
    const std::string& successMessage) {
    std::vector<std::unique_ptr<AtomicFile>> files;
    std::vector<AtomicFile*> sealed;
    std::set<std::string> swept; // the folders whose leftovers the group has removed
    for (size_t first = 0; first < paths.size(); first += perTurn) {
        std::vector<AtomicFile*> turn;
        for (size_t k = first; k < first + perTurn; ++k) {
            // A folder is swept once for the group: looking again for every one of thousands of tiles
            // would read the whole folder each time.
            const std::string folder = std::filesystem::path(paths[k]).parent_path().string();
            const StaleSweep sweep =
                swept.insert(folder).second ? StaleSweep::Sweep : StaleSweep::AlreadySwept;
            AtomicFile& out = *files.emplace_back(std::make_unique<AtomicFile>(paths[k], sweep));
            if (!out.ok()) return out.failure();
            turn.push_back(&out);
        }
        if (const std::string problem = write(first / perTurn, turn); !problem.empty()) {
            for (AtomicFile* file : turn)
                if (!file->ok()) return file->abandon(problem);
            return turn.front()->abandon(problem);
        }
        // Sealed now, so that the turn's descriptors and buffers go before the next turn opens its own.
        for (AtomicFile* file : turn)
            if (!file->seal()) return file->failure();
        sealed.insert(sealed.end(), turn.begin(), turn.end());
    }
    return putSealedInPlace(paths, sealed, successMessage);
}
