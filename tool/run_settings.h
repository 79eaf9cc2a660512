#ifndef VANTREL_TOOL_RUN_SETTINGS_H_
#define VANTREL_TOOL_RUN_SETTINGS_H_

#include <string>

#include "ldraw/reader.h"
#include "ldraw/writer.h"
#include "tool/run_error.h"
#include "trim/line_pass.h"

struct CommandLine;

/// What a run does, made once from its command line: the paths, and each
/// library's settings as that library takes them. An option that changes
/// the run sets a field here (its row in tool/options.cc).
struct RunSettings {
  const char* surface_path = nullptr;
  const char* line_path = nullptr;
  const char* trimmed_path = nullptr;
  const char* removed_path = nullptr;  // null: not written
  const char* picture_path = nullptr;  // null: not drawn
  const char* library = nullptr;       // null: sub-files not followed
  bool library_from_environment = false;  // `library` is LDRAWDIR's
  bool inline_files = false;           // the line file's sub-files followed
  ReaderSettings reading;
  PassSettings pass;
  NumberStyle numbers = NumberStyle::kSixDecimals;  // the writers'
  std::string options_in_effect;  // the picture's caption (OptionsInEffect)
};

/// Reads `command` (neither --help nor --version) into `settings`: what its
/// options set, and its paths. Errors: the command line's own, then the
/// wrong number of paths (three or four are taken), each followed by the
/// usage line and, as its hint, "See vantrel --help for the options".
PhaseResult ReadSettings(const CommandLine& command, RunSettings& settings);

#endif  // VANTREL_TOOL_RUN_SETTINGS_H_
