#ifndef VANTREL_TOOL_RUN_TOOL_H_
#define VANTREL_TOOL_RUN_TOOL_H_

#include "tool/run_error.h"

/// Runs the whole tool on the command line `argv` (argc counts the program
/// name), phase after phase: the command line read into the run's
/// settings, the inputs opened, clashing outputs refused, the outputs
/// created, the inputs read, the lines trimmed, the outputs written and
/// committed. Reports progress and errors on standard output; on every
/// error it pauses for Enter before returning. Returns the process exit
/// code (ExitCode).
int RunTool(int argc, char** argv);

#endif  // VANTREL_TOOL_RUN_TOOL_H_
