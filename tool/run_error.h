#ifndef VANTREL_TOOL_RUN_ERROR_H_
#define VANTREL_TOOL_RUN_ERROR_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/// Exit codes of a run.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitUsage = 1,  // a command line that doesn't read: the wrong number of
                   // paths, an unknown option, an option without its value;
                   // a library that is not an LDraw library
  kExitFile = 2,   // a file can't be opened, created, read or written; a
                   // sub-file can't be found or refers to itself
  kExitLimit = 3,  // too many triangles or lines
};

/// Why a run ends before its end: the message it prints, then the hint,
/// then the pause, then the exit code.
struct RunError {
  std::string message;
  int code = kExitFile;
  /// A line after the message that says what to do about it; empty: none.
  std::string hint = {};
};

/// What each phase of a run returns: an error, or nothing when the run goes
/// on.
using PhaseResult = std::optional<RunError>;

/// An error about a file: "<what>\n<path>\n", exit code kExitFile.
RunError FileError(std::string_view what, std::string_view path);

/// The file errors every phase shares.
inline RunError CantOpen(std::string_view path) {
  return FileError("Can't open file", path);
}
inline RunError CantCreate(std::string_view path) {
  return FileError("Can't create file", path);
}
inline RunError CantWrite(std::string_view path) {
  return FileError("Can't write file", path);
}

/// An input's `limit` exceeded: "Too many <items> in <file>\n", exit code
/// kExitLimit. Its hint gives the limit and, unless it is the lifted one
/// (kLiftedLimit), the option that lifts it: "At most 1000 triangles;
/// --no-limits allows 10000000\n", or with the limits lifted "At most
/// 10000000 triangles\n".
RunError TooMany(std::string_view items, std::string_view file,
                 std::size_t limit);

#endif  // VANTREL_TOOL_RUN_ERROR_H_
