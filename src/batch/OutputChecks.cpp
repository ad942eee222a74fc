#include "batch/OutputChecks.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <utility>

#include "io/MeshLimits.h"

namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - ending.size() + i])) != ending[i])
            return false;
    return true;
}

} // namespace

std::vector<std::string> filesOf(const OutputOption& output) {
    if (output.facePath == nullptr) return {*output.path};
    std::vector<std::string> files;
    for (int k = 0; k < output.fileCount; ++k) files.push_back(output.facePath(*output.path, k));
    return files;
}

std::string placeProblem(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(file);
    // A link is written through to the file it points at: that file's folder is the one that matters.
    if (fs::is_symlink(target, error)) target = fs::weakly_canonical(target, error);
    if (fs::is_directory(target, error)) return "it is a folder";
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::exists(folder, error)) return "the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, error)) return folder.string() + " is not a folder";
    // Trying is the one sure test (permissions, a read-only mount, a file system that takes no files).
    // An unnamed file, so that nothing is left in the folder whatever happens meanwhile (a signal); a
    // named one, removed at once, on a file system that has no unnamed files.
    int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        const fs::path probe = folder / (".geodrome-probe-" + std::to_string(::getpid()) + ".tmp");
        fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::unlink(probe.c_str());
        if (fd < 0 && errno == EEXIST) fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) return "cannot write into the folder " + folder.string() + " (" + std::strerror(errno) + ")";
    ::close(fd);
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 && target.filename().string().size() > size_t(longest))
        return "the name is longer than the file system allows (" + std::to_string(longest) + " bytes)";
    return {};
}

std::string outputProblem(const std::vector<OutputOption>& outputs, const std::vector<bool>& given) {
    std::map<std::string, const char*> writers; // a file's absolute, normal form -> the option writing it
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!given[i]) continue;
        const OutputOption& output = outputs[i];
        if (output.path->empty()) return std::string(output.name) + ": the file name is empty";
        if (output.extension && !endsWithIgnoringCase(*output.path, output.extension))
            return std::string(output.name) + " " + *output.path + ": the name must end in " +
                   output.extension + ", the format this option writes";
        for (const std::string& file : filesOf(output)) {
            // A side file of a file is named, as the file itself does not say it.
            const std::string side = output.extension && file != *output.path ? file + ": " : "";
            if (const std::string problem = placeProblem(file); !problem.empty())
                return std::string(output.name) + " " + *output.path + ": " + side + problem;
            const std::string key = std::filesystem::absolute(file).lexically_normal().string();
            const auto [at, added] = writers.emplace(key, output.name);
            if (!added)
                return std::string(at->second) + " and " + output.name + " would both write " + file +
                       "; give each output a file of its own";
        }
    }
    return {};
}

std::string meshLimitProblem(const HeadlessOptions& options, int32_t detail) {
    const MeshFileShape asked{detail, options.weld, options.textured};
    const std::pair<const std::string*, std::string> problems[] = {
        {&options.glb, options.glb.empty() ? "" : glbLimitProblem(asked)},
        {&options.obj, options.obj.empty() ? "" : objLimitProblem(asked)},
        {&options.ply, options.ply.empty() ? "" : plyLimitProblem(asked)},
        {&options.stl, options.stl.empty() ? "" : stlLimitProblem(detail)},
    };
    for (const auto& [path, problem] : problems)
        if (!problem.empty()) return "Could not write " + *path + ": " + problem + ".";
    return {};
}
