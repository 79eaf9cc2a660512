#ifndef VANTREL_TOOL_OPTIONS_H_
#define VANTREL_TOOL_OPTIONS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/run_settings.h"

/// The command line, read: the options, wherever they stand, and the paths.
struct CommandLine {
  std::vector<const char*> paths;  // the arguments that are not options
  /// What the options set (every path field left null): each option
  /// writes straight into the settings of the library whose work it
  /// changes.
  RunSettings settings;
  bool help = false;     // -h, --help
  bool version = false;  // --version
  bool quiet = false;    // -q, --quiet: nothing printed but errors
  /// The options given, by their row in the option table (Options()): the
  /// argument of the last one given, or for an option without one the
  /// argument that named it; null where not given. For the caption.
  std::vector<const char*> given;
  /// Empty when the command line reads, else the message that says why
  /// not: "Unknown option: <argument>\n", "Missing <what> after <option>\n"
  /// ("folder", "file", "number"), "Bad number after --jobs: <value>\n" or
  /// "--inline needs --library\n".
  std::string error;
};

/// What an option takes after it.
enum class OptionArgument {
  kNone,
  kFolder,  // a folder's path: any text but an empty one
  kFile,    // a file's path: any text but an empty one
  kCount,   // a count of 1 or more: decimal digits only
};

/// The argument an option's row sets from: its text, and for a count its
/// value.
struct OptionValue {
  const char* text = nullptr;
  int count = 0;
};

/// A row of the option table: how the option is written, what it takes,
/// what --help says of it and what it sets.
struct OptionRow {
  std::string_view short_name = {};  // "-L"; empty: none
  std::string_view name = {};  // "--library"; also written "--library=DIR"
                               // when it takes an argument
  OptionArgument argument = OptionArgument::kNone;
  std::string_view placeholder = {};  // the argument in --help: "DIR"
  std::string_view help = {};  // --help's text; each '\n' starts a line
                               // under the first
  /// Sets what the option changes; null for "--", which ends the options.
  void (*set)(CommandLine& command, const OptionValue& value) = nullptr;
  /// The picture's caption shows it (with its argument): it changes what
  /// the run writes.
  bool in_caption = false;
};

/// The option table, in --help's order.
std::span<const OptionRow> Options();

/// Reads the arguments after the program name (argv[1] to argv[argc - 1]).
/// Before "--", every argument that begins with '-' (other than a lone "-")
/// is an option, before, among or after the paths; every argument after
/// "--" is a path. The number of paths is not checked here.
/// `environment_library`, when not null, is the library the environment
/// names (LDRAWDIR, a folder): the library where no --library is given, as
/// if given (settings.library_from_environment then says so), but not in
/// the picture's caption, which shows the options given.
CommandLine ReadCommandLine(int argc, const char* const* argv,
                            const char* environment_library = nullptr);

/// The options given that change what a run writes (their rows'
/// `in_caption`), as a command line would give them, for the picture's
/// caption: "--library DIR --inline ...", in the table's order, separated by
/// spaces; empty when there are none.
std::string OptionsInEffect(const CommandLine& command);

/// The usage line printed after a command line that doesn't read.
std::string Usage();

/// The usage line with "[OPTIONS]" and one line per option, for --help.
std::string Help();

#endif  // VANTREL_TOOL_OPTIONS_H_
