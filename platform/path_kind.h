#ifndef VANTREL_PLATFORM_PATH_KIND_H_
#define VANTREL_PLATFORM_PATH_KIND_H_

/// What stands at a path, as far as the file system tells it.
enum class PathKind {
  kNothing,  // nothing: a name on the way is missing, or is a file
  kFolder,   // a folder (or a link to one)
  kOther,    // a file, a device or anything else that is not a folder
  kUnknown,  // can't be told: a folder on the way can't be searched, or
             // the path can't be passed to the system at all
};

/// What stands at `path` (UTF-8). Asks only: creates, opens and changes
/// nothing. On Linux links are followed; on Windows a link to a folder
/// counts as a folder, and the path is converted to UTF-16 as OpenFile
/// does, so that any name the file system holds can be asked about.
PathKind KindOfPath(const char* path);

#endif  // VANTREL_PLATFORM_PATH_KIND_H_
