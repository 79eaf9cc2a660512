#include "tool/run_error.h"

RunError FileError(std::string_view what, std::string_view path) {
  std::string message(what);
  message.append("\n").append(path).append("\n");
  return {std::move(message), kExitFile};
}
