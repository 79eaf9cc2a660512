#include "tool/run_settings.h"

namespace {

// A command line that doesn't read: what is wrong with it, if it says, then
// the usage line, and where the options are told.
RunError UsageError(const std::string& what) {
  return {what + Usage(), kExitUsage, "See vantrel --help for the options\n"};
}

}  // namespace

PhaseResult ReadSettings(const CommandLine& command, RunSettings& settings) {
  if (!command.error.empty()) return UsageError(command.error);
  const std::size_t paths = command.paths.size();
  if (paths < 3 || paths > 4) return UsageError("");
  settings.surface_path = command.paths[0];
  settings.line_path = command.paths[1];
  settings.trimmed_path = command.paths[2];
  settings.removed_path = paths == 4 ? command.paths[3] : nullptr;
  settings.picture_path = command.picture;
  settings.library = command.library;
  settings.inline_files = command.inline_files;

  settings.limits_lifted = command.no_limits;
  settings.triangle_limit = command.no_limits ? kLiftedLimit : kTriangleLimit;
  settings.line_limit = command.no_limits ? kLiftedLimit : kLineLimit;
  settings.conditional_lines = command.conditional_lines
                                   ? ConditionalLines::kLines
                                   : ConditionalLines::kRemoved;

  settings.crossing = command.only_crossings ? CrossingRule::kCrossOnly
                                             : CrossingRule::kCrossOrTouch;
  settings.dropped =
      command.behind ? DroppedSide::kBehind : DroppedSide::kFront;
  settings.cut = command.split ? CutMode::kSplit : CutMode::kShorten;
  settings.jobs = command.jobs;

  settings.numbers =
      command.compact ? NumberStyle::kCompact : NumberStyle::kSixDecimals;
  settings.options_in_effect = OptionsInEffect(command);
  return std::nullopt;
}
