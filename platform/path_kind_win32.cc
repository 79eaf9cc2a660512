// What stands at a path on Windows: the attributes of the path in UTF-16.

#include "platform/path_kind.h"

#include <windows.h>

#include <string>

#include "platform/text_file.h"

PathKind KindOfPath(const char* path) {
  std::wstring wide;
  if (!WidePath(path, wide)) return PathKind::kUnknown;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A missing name before the last, or one that is a file, is
    // ERROR_PATH_NOT_FOUND; a missing last name ERROR_FILE_NOT_FOUND.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? PathKind::kNothing
               : PathKind::kUnknown;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder
                                                      : PathKind::kOther;
}
