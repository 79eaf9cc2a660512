#include "tool/run_settings.h"

#include "tool/options.h"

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
  settings = command.settings;
  settings.surface_path = command.paths[0];
  settings.line_path = command.paths[1];
  settings.trimmed_path = command.paths[2];
  settings.removed_path = paths == 4 ? command.paths[3] : nullptr;
  settings.options_in_effect = OptionsInEffect(command);
  return std::nullopt;
}
