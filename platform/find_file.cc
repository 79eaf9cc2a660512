/*
 * Finds a relative path under a folder on disk while ignoring the case of ASCII letters, one name
 * at a time. FindEntry splits the path on '/' and '\' and tries each name as written; only when
 * that fails does it list the folder and take a case-insensitive match of the right kind.
 * FolderNames keeps each folder's listing so that later lookups reuse it, where ListFolder alone
 * reads the folder again on every miss. Paths stay UTF-8 strings and become std::filesystem paths
 * only at the system calls.
 */
#include "platform/find_file.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Built from a u8string, the bytes are read as UTF-8 on every platform rather than in the system's
// narrow encoding.
fs::path Utf8Path(std::string_view path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

// The reverse of Utf8Path: the path back as UTF-8 bytes.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// '/', and the platform's own separator where it is another: '\' on
// Windows.
bool IsSeparator(char c) {
  return c == '/' || c == fs::path::preferred_separator;
}

// Only ASCII letters fold; the bytes of a multi-byte UTF-8 character are never in 'A'..'Z', so
// they must match exactly.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Whether `path` is a folder (want_folder) or a file that is not a folder.
bool IsKind(const std::string& path, bool want_folder) {
  // An error from status counts as "not of that kind", so the caller falls back to listing or
  // gives up.
  std::error_code ec;
  const fs::file_status status = fs::status(Utf8Path(path), ec);
  if (ec || !fs::exists(status)) return false;
  return fs::is_directory(status) == want_folder;
}

// The names of the entries of `folder`, as many as can be read.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // "" is spelled "." for the iterator; an error stops the loop but keeps the names read so far.
  fs::directory_iterator it(Utf8Path(folder.empty() ? "." : folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(Utf8(it->path().filename()));
  return names;
}

// The entry of `folder` (whose entries are `entries`) named `name` without
// regard to case, of the kind wanted; the least such name in byte order, or
// "" when there is none.
std::string MatchInFolder(const std::string& folder,
                          const std::vector<std::string>& entries,
                          std::string_view name, bool want_folder) {
  std::string best;
  for (const std::string& entry : entries) {
    if (!EqualIgnoringCase(entry, name)) continue;
    // For "A.DAT" among a.dat, A.dat and a.DAT, all match and "A.dat" wins, since capitals sort
    // first in byte order; only names below the current best pay for a status call.
    if (!best.empty() && entry >= best) continue;
    if (IsKind(JoinPath(folder, entry), want_folder)) best = entry;
  }
  return best;
}

}  // namespace

std::string FolderOf(std::string_view path) {
  std::size_t i = path.size();
  while (i > 0 && !IsSeparator(path[i - 1])) --i;
  // "lib/parts/part.dat" stops i just after the second '/', and i-1 drops that separator:
  // "lib/parts". In "/part.dat", i is 1, and "/" is kept because "" would mean the current folder.
  if (i == 0) return "";
  if (i == 1) return std::string(path.substr(0, 1));  // the root
  return std::string(path.substr(0, i - 1));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // A folder already ending in a separator, such as "/" or "lib/", gets none added.
  if (!path.empty() && !IsSeparator(path.back())) path += '/';
  path += name;
  return path;
}

const std::vector<std::string>& FolderNames::Of(const std::string& folder) {
  auto it = names_.find(folder);
  if (it == names_.end()) {
    // A folder that can't be listed is stored empty, so it is not listed again, and listed_ counts
    // only new listings.
    it = names_.emplace(folder, ListFolder(folder)).first;
    ++listed_;
  }
  return it->second;
}

namespace {

// FindIgnoringCase, for a file or (last_is_folder) a folder.
bool FindEntry(std::string_view folder, std::string_view relative,
               bool last_is_folder, std::string& found,
               FolderNames* listings) {
  std::vector<std::string_view> names;
  while (!relative.empty()) {
    std::size_t end = 0;
    while (end < relative.size() && relative[end] != '/' &&
           relative[end] != '\\')
      ++end;
    // Empty names from repeated separators, as in "parts//s", are dropped.
    if (end != 0) names.push_back(relative.substr(0, end));
    relative.remove_prefix(end == relative.size() ? end : end + 1);
  }
  if (names.empty()) return false;
  std::string path(folder);
  for (std::size_t n = 0; n < names.size(); ++n) {
    // Every name but the last must be a folder; the last is one only for FindFolderIgnoringCase.
    const bool want_folder = n + 1 < names.size() || last_is_folder;
    std::string next = JoinPath(path, names[n]);
    // The name as written is tried first, so nothing is listed where it exists as written.
    if (!IsKind(next, want_folder)) {
      const std::string match =
          listings != nullptr
              ? MatchInFolder(path, listings->Of(path), names[n], want_folder)
              : MatchInFolder(path, ListFolder(path), names[n], want_folder);
      if (match.empty()) return false;
      next = JoinPath(path, match);
    }
    path = std::move(next);
  }
  // `found` is set only on success; a failed lookup leaves the caller's value as it was.
  found = std::move(path);
  return true;
}

}  // namespace

bool FindIgnoringCase(std::string_view folder, std::string_view relative,
                      std::string& found, FolderNames* listings) {
  return FindEntry(folder, relative, false, found, listings);
}

bool FindFolderIgnoringCase(std::string_view folder, std::string_view relative,
                            std::string& found) {
  return FindEntry(folder, relative, true, found, nullptr);
}
