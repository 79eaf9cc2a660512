// Text files on Windows: CR LF line ends, paths in UTF-16 for the wide
// calls.

#include "platform/text_file.h"

#include <sys/stat.h>
#include <windows.h>

const LineEnds kPlatformLineEnds = LineEnds::kCrLf;

bool WidePath(const char* path, std::wstring& wide) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1,
                                    nullptr, 0);
  if (n <= 0) return false;
  wide.assign(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), n);
  wide.pop_back();  // the terminating NUL, which the string keeps anyway
  return true;
}

std::FILE* OpenFile(const char* path, bool for_writing) {
  std::wstring wide;
  if (!WidePath(path, wide)) return nullptr;
  std::FILE* file = _wfopen(wide.c_str(), for_writing ? L"wb" : L"rb");
  // The readers and the writer move whole blocks, so the C library's own
  // buffer would only add a copy (and a fresh page of memory per file).
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::uint64_t FileSize(std::FILE* file) {
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFREG) == 0)
    return 0;
  return static_cast<std::uint64_t>(info.st_size);
}
