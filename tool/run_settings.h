#ifndef VANTREL_TOOL_RUN_SETTINGS_H_
#define VANTREL_TOOL_RUN_SETTINGS_H_

#include <cstddef>
#include <string>

#include "geometry/intersect.h"
#include "ldraw/reader.h"
#include "ldraw/sets.h"
#include "ldraw/writer.h"
#include "tool/options.h"
#include "tool/run_error.h"
#include "trim/prepared_triangles.h"
#include "trim/trimmer.h"

/// What a run does, made once from its command line: the paths, and for
/// each library what it takes. An option that changes the run is a field
/// here, handed to the library whose work it changes.
struct RunSettings {
  const char* surface_path = nullptr;
  const char* line_path = nullptr;
  const char* trimmed_path = nullptr;
  const char* removed_path = nullptr;  // null: not written
  const char* picture_path = nullptr;  // null: not drawn
  const char* library = nullptr;       // null: sub-files not followed
  bool inline_files = false;           // the line file's sub-files followed
  // The readers.
  bool limits_lifted = false;
  std::size_t triangle_limit = kTriangleLimit;
  std::size_t line_limit = kLineLimit;
  ConditionalLines conditional_lines = ConditionalLines::kRemoved;
  // The trimmer and its pass.
  CrossingRule crossing = CrossingRule::kCrossOrTouch;
  DroppedSide dropped = DroppedSide::kFront;
  CutMode cut = CutMode::kShorten;
  int jobs = 0;  // threads asked for; 0: the pass decides
  // The writers.
  NumberStyle numbers = NumberStyle::kSixDecimals;
  std::string options_in_effect;  // the picture's caption (OptionsInEffect)
};

/// Reads `command` (neither --help nor --version) into `settings`. Errors:
/// the command line's own, then the wrong number of paths (three or four
/// are taken), each followed by the usage line and, as its hint, "See
/// vantrel --help for the options".
PhaseResult ReadSettings(const CommandLine& command, RunSettings& settings);

#endif  // VANTREL_TOOL_RUN_SETTINGS_H_
