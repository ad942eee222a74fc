#pragma once
// The checks of batch mode's outputs, made before any work so that a mistyped name or folder costs
// nothing: each output has a name, the extension its option writes, a file of its own and a place it can
// be written.
#include <string>
#include <vector>

#include "batch/HeadlessOptions.h"
#include "io/CubeFaceFiles.h"

// One output option and the files it names.
struct OutputOption {
    const char* name; // "--glb"
    std::string* path;
    const char* extension;         // nullptr: a prefix, which names several files
    FacePathOf facePath = nullptr; // those files' names (of a file with an extension: it and its side files)
    int fileCount = kCubeFaceCount;
};

// The files an output writes: its path, or the `fileCount` files its path names.
std::vector<std::string> filesOf(const OutputOption& output);

// "" when `file` can be written where it is named: its folder exists and takes new files, its name fits
// the file system, and it is not a folder. Else the problem ("the folder out does not exist").
std::string placeProblem(const std::string& file);

// "" when every output given (`given[i]` for `outputs[i]`) has a name, the extension its option writes, a
// file of its own and a place it can be written. Else the first problem, naming the option.
std::string outputProblem(const std::vector<OutputOption>& outputs, const std::vector<bool>& given);

// "" when every mesh `options` asks for can be written at Mesh Detail `detail` as it is asked (welded,
// textured: MeshLimits.h), else the first problem, as its writer would say it ("Could not write big.glb:
// a GLB cannot exceed 4 GiB, ..."). Told from the detail and the options alone, so that a planet is not
// built for a file that could not hold it. Precondition: detail >= 2.
std::string meshLimitProblem(const HeadlessOptions& options, int32_t detail);
