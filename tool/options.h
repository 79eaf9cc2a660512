#ifndef VANTREL_TOOL_OPTIONS_H_
#define VANTREL_TOOL_OPTIONS_H_

#include <string>
#include <string_view>
#include <vector>

/// The command line, read: the options, wherever they stand, and the paths.
struct CommandLine {
  std::vector<const char*> paths;  // the arguments that are not options
  const char* library = nullptr;   // -L, --library: the library's folder
  bool inline_files = false;       // --inline: follow the line file's
                                   // sub-files
  const char* picture = nullptr;   // --picture: the picture's file
  bool only_crossings = false;     // --only-crossings
  bool conditional_lines = false;  // --conditional-lines
  bool split = false;              // --split
  bool behind = false;             // --behind
  bool no_limits = false;          // --no-limits
  bool compact = false;            // --compact
  int jobs = 0;                    // -j, --jobs: threads; 0: not given
  bool help = false;               // -h, --help
  bool version = false;            // --version
  /// Empty when the command line reads, else the message that says why not:
  /// "Unknown option: <argument>\n", "Missing folder after --library\n",
  /// "Missing file after --picture\n", "Missing number after --jobs\n",
  /// "Bad number after --jobs: <value>\n" or "--inline needs --library\n".
  std::string error;
};

/// Reads the arguments after the program name (argv[1] to argv[argc - 1]).
/// Before "--", every argument that begins with '-' (other than a lone "-")
/// is an option, before, among or after the paths; every argument after
/// "--" is a path. The number of paths is not checked here.
CommandLine ReadCommandLine(int argc, const char* const* argv);

/// The options that change what a run writes, as a command line would give
/// them, for the picture's caption: "--library DIR", "--inline",
/// "--only-crossings", "--conditional-lines", "--split", "--behind",
/// "--no-limits", "--compact", in that order (--help's), separated by
/// spaces; empty when there are none.
std::string OptionsInEffect(const CommandLine& command);

/// The usage line printed after a command line that doesn't read.
std::string Usage();

/// The usage line with "[OPTIONS]" and one line per option, for --help.
std::string Help();

#endif  // VANTREL_TOOL_OPTIONS_H_
