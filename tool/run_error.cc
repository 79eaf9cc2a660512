/*
 * Builds the two kinds of RunError: file errors exit with kExitFile and have no hint, while limit
 * errors exit with kExitLimit and have a hint that gives the limit.
 */
#include "tool/run_error.h"

#include <string>
#include <utility>

#include "ldraw/sets.h"

RunError FileError(std::string_view what, std::string_view path) {
  std::string message(what);
  message.append("\n").append(path).append("\n");
  return {std::move(message), kExitFile};
}

RunError TooMany(std::string_view items, std::string_view file,
                 std::size_t limit) {
  std::string message = "Too many " + std::string(items) + " in " +
                        std::string(file) + "\n";
  std::string hint =
      "At most " + std::to_string(limit) + " " + std::string(items);
  // A limit of 1000 adds "; --no-limits allows 10000000"; a limit already at kLiftedLimit adds
  // nothing.
  if (limit != static_cast<std::size_t>(kLiftedLimit))
    hint += "; --no-limits allows " + std::to_string(kLiftedLimit);
  return {std::move(message), kExitLimit, hint + "\n"};
}
