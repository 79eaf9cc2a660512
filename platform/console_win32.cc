// The console on Windows, which shows text right only when given UTF-16.

#include "platform/console.h"

#include <io.h>
#include <windows.h>

#include <string>

Console::Console() : flush_each_(_isatty(_fileno(stdout)) != 0) {}

// Messages are UTF-8 (paths included); a Windows console shows them right
// only when given UTF-16.
bool Console::ShowOnTerminal(std::string_view text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      wide.data(), n);
  DWORD written = 0;
  return n > 0 && WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(),
                                static_cast<DWORD>(n), &written, nullptr);
}

// Only a console has a mode; _isatty would call NUL a terminal too.
bool StandardInputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
