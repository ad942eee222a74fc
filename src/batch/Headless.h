#pragma once
// Batch mode: `geodrome --headless ...` or `geodrome-batch ...` builds a planet, runs its whole erosion
// budget and writes the requested files, with no window and no GL. Every geodrome command line with
// arguments comes here (with none the program opens its window as always), and every geodrome-batch one.
// This library links no GL, GLFW, GLEW or X11, so geodrome-batch starts where those are absent.
//
// It comes in two parts: the command line (CommandLine.h) makes HeadlessOptions, and the run
// (BatchRun.h) carries them out.
#include "batch/BatchRun.h"
#include "batch/CommandLine.h"
#include "batch/HeadlessOptions.h"
#include "batch/StartPreset.h"

// main's entry for a command line with arguments: parse, then run.
int runCommandLine(int argc, char** argv, BatchEntry entry);
