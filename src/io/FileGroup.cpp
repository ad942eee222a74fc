#include "io/FileGroup.h"

#include <filesystem>
#include <memory>

#include "io/AtomicFile.h"

FileResult writeFileGroup(const std::vector<std::string>& paths,
                          const std::function<std::string(size_t index, AtomicFile& file)>& writeOne,
                          const std::string& successMessage) {
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (size_t k = 0; k < paths.size(); ++k) {
        AtomicFile& out = *files.emplace_back(std::make_unique<AtomicFile>(paths[k]));
        if (!out.ok()) return out.finish("");
        const std::string problem = writeOne(k, out);
        if (!problem.empty()) return out.abandon(problem);
    }
    // A directory in the way is the one failure a rename meets in practice: look before replacing any.
    for (size_t k = 0; k < paths.size(); ++k)
        if (std::filesystem::is_directory(paths[k]))
            return files[k]->abandon("cannot put the file in place (Is a directory)");
    for (auto& file : files) {
        const FileResult result = file->finish("");
        if (!result.ok) return result;
    }
    return {true, successMessage};
}
