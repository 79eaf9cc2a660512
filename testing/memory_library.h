#ifndef VANTREL_TESTING_MEMORY_LIBRARY_H_
#define VANTREL_TESTING_MEMORY_LIBRARY_H_

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ldraw/subfile_tree.h"
#include "testing/ldraw_text.h"

/// Sub-files held in memory, for tests and fuzz targets. A file is found
/// by its name as added, in any case of ASCII letters and with '\' or '/'
/// between folders; its path is that name in lower case with '/'.
class MemoryLibrary : public SubfileSource {
 public:
  static std::string Key(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c == '\\') c = '/';
    }
    return key;
  }

  void Add(std::string_view name, std::string text) {
    files_[Key(name)] = std::move(text);
  }

  /// Adds each file, a name and its text.
  void Add(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, text] : files) Add(name, text);
  }

  /// Adds <prefix>1.dat to <prefix><levels>.dat, each referring ten times
  /// to the one before it and the first ten times to `leaf`: <prefix>e.dat
  /// yields 10^e times what `leaf` yields.
  void AddPowersOfTen(const std::string& prefix, const std::string& leaf,
                      int levels) {
    std::string below = leaf;
    for (int e = 1; e <= levels; ++e) {
      std::string name = prefix + std::to_string(e) + ".dat";
      Add(name, vantrel_testing::Repeat(vantrel_testing::Moved(0, 0, 0, below),
                                        10));
      below = std::move(name);
    }
  }

  /// The file `name` is found but can't be read.
  void MakeUnreadable(std::string_view name) { unreadable_.insert(Key(name)); }

  /// How often the file at `path` was read.
  int reads(std::string_view path) const {
    const auto it = reads_.find(Key(path));
    return it == reads_.end() ? 0 : it->second;
  }

  /// The text of the file at `path`, without counting a read; null when it
  /// can't be read.
  const std::string* Text(const std::string& path) const {
    const auto it = files_.find(path);
    if (it == files_.end() || unreadable_.count(path) != 0) return nullptr;
    return &it->second;
  }

  /// Find without side effects.
  bool Locate(std::string_view name, std::string& path) const {
    const std::string key = Key(name);
    if (files_.count(key) == 0) return false;
    path = key;
    return true;
  }

  bool Find(std::string_view name, std::string& path) override {
    return Locate(name, path);
  }

  bool Read(const std::string& path, std::string& bytes) override {
    ++reads_[path];
    const std::string* text = Text(path);
    if (text == nullptr) return false;
    bytes = *text;
    return true;
  }

 private:
  std::map<std::string, std::string> files_;
  std::set<std::string> unreadable_;
  std::map<std::string, int> reads_;
};

#endif  // VANTREL_TESTING_MEMORY_LIBRARY_H_
