#include "platform/console.h"

void Console::Print(std::string_view text) {
  if (!quiet_) PrintError(text);
}

void Console::PrintError(std::string_view text) {
  if (capture_ != nullptr) {
    capture_->append(text);
    return;
  }
  if (flush_each_ && ShowOnTerminal(text)) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (flush_each_) std::fflush(stdout);
}

void PauseBeforeExit(Console& console) {
  if (console.quiet()) return;
  // The pause keeps a console window open until its message is read. From a
  // file or a pipe, the character read would be someone else's (the next
  // line of a script's loop), and an open pipe would hold the run for ever.
  if (!StandardInputIsTerminal()) return;
  console.Print("Press <Enter> to quit");
  std::fflush(stdout);
  std::getchar();
}
