// What stands at a path on Linux (POSIX): stat, which follows links.

#include "platform/path_kind.h"

#include <sys/stat.h>

#include <cerrno>

PathKind KindOfPath(const char* path) {
  struct stat info;
  if (stat(path, &info) == 0)
    return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther;
  // ENOTDIR: a name before the last is a file, so nothing can be there.
  if (errno == ENOENT || errno == ENOTDIR) return PathKind::kNothing;
  return PathKind::kUnknown;
}
