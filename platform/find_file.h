#ifndef VANTREL_PLATFORM_FIND_FILE_H_
#define VANTREL_PLATFORM_FIND_FILE_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/// The folder of the file at `path` (UTF-8): the text before its last
/// folder separator ('/', and '\' on Windows), "/" for a file in the root,
/// "" for a file in the current folder.
std::string FolderOf(std::string_view path);

/// `folder` and `name` joined by '/' (just `name` when `folder` is "").
std::string JoinPath(std::string_view folder, std::string_view name);

/// The names of the entries of folders, each folder listed once, the first
/// time it is asked for, and kept: for finding many files in the same
/// folders (FindIgnoringCase), such as a part's sub-files among the
/// thousands of names of a library's parts folder.
class FolderNames {
 public:
  /// The names of the entries of `folder` (UTF-8; "" is the current
  /// folder) as listed the first time: as many as could be read, none
  /// where it can't be listed.
  const std::vector<std::string>& Of(const std::string& folder);

  /// The number of times a folder was listed so far.
  std::size_t listed() const { return listed_; }

 private:
  std::map<std::string, std::vector<std::string>> names_;
  std::size_t listed_ = 0;
};

/// Finds the file `relative` under `folder` (UTF-8; "" is the current
/// folder), reading '/' and '\' in `relative` as folder separators and
/// matching each folder and the file without regard to the case of ASCII
/// letters. A name that matches exactly is taken first; of names that
/// match only without case, the least in byte order. Sets `found` to the
/// path as it is on disk, `folder` and the names joined by '/', and
/// returns true; returns false when there is no such file (a folder is not
/// a file). A folder is listed only where a name isn't found as written;
/// with `listings`, each folder is listed once through it, however many
/// files are looked up there, to the same results.
bool FindIgnoringCase(std::string_view folder, std::string_view relative,
                      std::string& found, FolderNames* listings = nullptr);

/// As FindIgnoringCase, for the folder `relative` under `folder`: false
/// when there is no such folder (a file is not a folder).
bool FindFolderIgnoringCase(std::string_view folder, std::string_view relative,
                            std::string& found);

#endif  // VANTREL_PLATFORM_FIND_FILE_H_
