#pragma once
// Runs numbered test sets in child processes, so that a set which ends the program (the erosion's stops
// call exit), crashes, or trips a sanitizer is recorded against its number and the run goes on with the
// next set. Each child works through its share of the numbers until it ends; the parent reads what the
// child printed and what it was doing when it ended.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SetFinding {
    int64_t index = -1; // -1: after the child's last set (a leak report at exit, say)
    std::string what;   // one line
    std::string output; // what the child printed (standard output and error), if it ended early
};

// Checks one set in the child; returns "" when all is well, else one line on what was wrong.
using CheckSet = std::function<std::string(int64_t index)>;

struct SetRange {
    int64_t first = 0;
    int64_t count = 0;
    int jobs = 1; // child processes at a time; child j takes first + j, first + j + jobs, ...
};

// `progress` is called now and then in the parent with the number of sets finished so far.
std::vector<SetFinding> runSetsInChildren(const SetRange& range, const CheckSet& check,
                                          const std::function<void(int64_t)>& progress);
