#ifndef VANTREL_PLATFORM_FIND_FILE_H_
#define VANTREL_PLATFORM_FIND_FILE_H_

#include <string>
#include <string_view>

/// The folder of the file at `path` (UTF-8): the text before its last
/// folder separator ('/', and '\' on Windows), "/" for a file in the root,
/// "" for a file in the current folder.
std::string FolderOf(std::string_view path);

/// `folder` and `name` joined by '/' (just `name` when `folder` is "").
std::string JoinPath(std::string_view folder, std::string_view name);

/// Finds the file `relative` under `folder` (UTF-8; "" is the current
/// folder), reading '/' and '\' in `relative` as folder separators and
/// matching each folder and the file without regard to the case of ASCII
/// letters. A name that matches exactly is taken first; of names that
/// match only without case, the least in byte order. Sets `found` to the
/// path as it is on disk, `folder` and the names joined by '/', and
/// returns true; returns false when there is no such file (a folder is not
/// a file).
bool FindIgnoringCase(std::string_view folder, std::string_view relative,
                      std::string& found);

#endif  // VANTREL_PLATFORM_FIND_FILE_H_
