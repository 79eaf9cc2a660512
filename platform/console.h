#ifndef VANTREL_PLATFORM_CONSOLE_H_
#define VANTREL_PLATFORM_CONSOLE_H_

#include <cstdio>
#include <string>
#include <string_view>

/// The tool's messages and progress dots. On a terminal every message shows
/// at once; redirected to a file or a pipe, output is buffered. Output is
/// advisory: the files are the work, so a closed or broken standard output
/// never ends the run.
class Console {
 public:
  /// Writes to standard output.
  Console();
  /// Appends to `capture` instead (for tests).
  explicit Console(std::string* capture) : capture_(capture) {}

  /// Progress, counts and notes: nothing once quiet.
  void Print(std::string_view text);
  /// An error's message and hint: printed even when quiet.
  void PrintError(std::string_view text);

  /// From now on prints only errors (--quiet): a script or an editor that
  /// calls the tool reads its exit code, and the message when it fails.
  void Quiet() { quiet_ = true; }
  bool quiet() const { return quiet_; }

 private:
  // Shows `text` on the terminal the platform's own way, where bytes
  // written as they are would not show right; false where it showed
  // nothing and the bytes are to be written. Each platform's own
  // (console_posix.cc, console_win32.cc).
  static bool ShowOnTerminal(std::string_view text);

  std::string* capture_ = nullptr;
  bool flush_each_ = false;
  bool quiet_ = false;
};

/// Whether standard input is a terminal someone types at: on Windows a
/// console (not NUL, a file or a pipe). Each platform's own
/// (console_posix.cc, console_win32.cc).
bool StandardInputIsTerminal();

/// Where standard input is a terminal, prints "Press <Enter> to quit" and
/// waits for one character on it, which is discarded; returns at once when
/// the input is at its end or closed. Elsewhere (a file, a pipe, closed)
/// prints and reads nothing. A quiet console neither prints nor waits.
void PauseBeforeExit(Console& console);

#endif  // VANTREL_PLATFORM_CONSOLE_H_
