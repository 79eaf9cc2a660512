// Holds a file open as another program would (an editor, a viewer): for
// reading and writing, sharing both with others but not deleting, so that
// the file can't be replaced or removed while it is held. Prints "held"
// once it holds the file, and lets go when its standard input ends. For the
// fault cases under wine (fault_cases.sh).
//
//   hold_open FILE

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
