// The console on Linux (POSIX): a terminal shows UTF-8 as it is written.

#include "platform/console.h"

#include <unistd.h>

#include <csignal>

Console::Console() : flush_each_(isatty(fileno(stdout)) != 0) {
  // A reader that goes away (`vantrel ... | head`) must not end the run
  // halfway through writing its files; failed console writes are ignored.
  std::signal(SIGPIPE, SIG_IGN);
}

bool Console::ShowOnTerminal(std::string_view) { return false; }

bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }
