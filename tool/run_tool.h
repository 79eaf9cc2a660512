#ifndef VANTREL_TOOL_RUN_TOOL_H_
#define VANTREL_TOOL_RUN_TOOL_H_

#include "platform/console.h"
#include "tool/run_error.h"

/// Runs the whole tool on the command line `argv` (argc counts the program
/// name), phase after phase: the command line read into the run's
/// settings, the inputs opened, clashing outputs refused, the outputs
/// created, the inputs read, the lines trimmed, the outputs written and
/// committed. Reports progress and errors on `console`. Returns the process
/// exit code (ExitCode); after an error, the caller pauses (main.cc).
int RunTool(int argc, char** argv, Console& console);

#endif  // VANTREL_TOOL_RUN_TOOL_H_
