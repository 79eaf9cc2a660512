#include "tool/run_error.h"

#include <utility>

#include "ldraw/sets.h"

RunError FileError(std::string_view what, std::string_view path) {
  std::string message(what);
  message.append("\n").append(path).append("\n");
  return {std::move(message), kExitFile};
}

RunError TooMany(std::string_view items, std::string_view file,
                 std::size_t limit, bool lifted) {
  RunError error{std::string("Too many ").append(items).append(" in ").append(
                     file).append("\n"),
                 kExitLimit};
  error.hint = std::string("At most ")
                   .append(std::to_string(limit))
                   .append(" ")
                   .append(items);
  if (!lifted)
    error.hint.append("; --no-limits allows ")
        .append(std::to_string(kLiftedLimit));
  error.hint.append("\n");
  return error;
}
