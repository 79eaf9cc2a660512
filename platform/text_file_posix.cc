// Text files on Linux (POSIX): LF line ends, paths passed as they are.

#include "platform/text_file.h"

#include <sys/stat.h>

const LineEnds kPlatformLineEnds = LineEnds::kLf;

std::FILE* OpenFile(const char* path, bool for_writing) {
  std::FILE* file = std::fopen(path, for_writing ? "wb" : "rb");
  // The readers and the writer move whole blocks, so the C library's own
  // buffer would only add a copy (and a fresh page of memory per file).
  if (file != nullptr) std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::uint64_t FileSize(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}
