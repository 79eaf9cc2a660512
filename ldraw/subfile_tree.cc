/*
 * Loads a file and every sub-file it refers to into a flat list of files, each distinct file read
 * once, and then walks that list as a tree. Load keeps its own stack of frames instead of
 * recursing, so depth is bounded by memory rather than by the machine stack. Each frame follows
 * its file's references in order, finding, reading and pushing any target not yet read. When every
 * reference is done, the frame adds its targets' yields to its own, saturating at the cap, and
 * drops references that yield nothing. Walk relies on Load having set each Placement's file index,
 * and replays the files depth first through a Visitor.
 */
#include "ldraw/subfile_tree.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

// Lowers only ASCII A to Z and turns each backslash into '/', so "S\B.DAT" keys as "s/b.dat";
// other bytes are left alone.
std::string SubfileNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  return key;
}

namespace {

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b,
                            std::uint64_t cap) {
  return std::min(cap, a + b);  // a, b <= cap, far from overflowing
}

// Each count saturates against its own cap, so one count reaching its cap leaves the other free.
Yield SaturatingSum(const Yield& a, const Yield& b, const Yield& cap) {
  return Yield{SaturatingSum(a.elements, b.elements, cap.elements),
               SaturatingSum(a.removed_records, b.removed_records,
                             cap.removed_records)};
}

}  // namespace

LoadResult SubfileTree::Load(TextReader& top, std::string_view top_path,
                             SubfileSource& source, FileReader& reader,
                             Yield cap) {
  // Clears any earlier load so that indices start again from 0, the top file.
  files_.clear();
  // by_name lets a repeated name skip Find. by_path merges different names that Find resolves to
  // one path into one file.
  std::unordered_map<std::string, int> by_path;  // path -> index
  std::unordered_map<std::string, int> by_name;  // SubfileNameKey -> index

  // A file being read: its references' names, and the next one to follow.
  struct Frame {
    int file;
    std::size_t next = 0;
    std::vector<Name> names;
  };
  std::vector<Frame> stack;

  // Reads a file's records; its own yield, capped, is where its yield starts.
  auto read = [&](TextReader& in, int index, Frame& frame) {
    File& file = files_[static_cast<std::size_t>(index)];
    Yield own;
    if (!reader.Read(in, index, file.references, frame.names, file.items, own))
      return false;
    // A file's own items count against the cap before any reference adds to them: 5000 own
    // elements with a cap of 1001 give 1001.
    file.yield = Yield{std::min(own.elements, cap.elements),
                       std::min(own.removed_records, cap.removed_records)};
    return true;
  };

  files_.emplace_back();
  files_[0].path = std::string(top_path);
  // Marked as being read, so that a reference leading back to its path is reported as a cycle.
  files_[0].state = File::State::kReading;
  by_path.emplace(files_[0].path, 0);
  stack.push_back(Frame{0, 0, {}});
  if (!read(top, 0, stack.back()))
    return {LoadStatus::kTopUnreadable, files_[0].path};

  // One buffer, whose content each source.Read replaces.
  std::string bytes;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    File& file = files_[static_cast<std::size_t>(frame.file)];
    if (frame.next == file.references.size()) {
      // Every file it refers to is read: add up its yield, and forget the
      // references that yield nothing, so that a walk never goes into a
      // file for nothing.
      auto yield_of = [this](const Placement& p) {
        return files_[static_cast<std::size_t>(p.file)].yield;
      };
      // Every target here is already read, because a child is pushed above its referrer and popped
      // only when done, so the yields added are final.
      for (const Placement& p : file.references)
        file.yield = SaturatingSum(file.yield, yield_of(p), cap);
      std::erase_if(file.references, [&](const Placement& p) {
        const Yield y = yield_of(p);
        return y.elements == 0 && y.removed_records == 0;
      });
      file.state = File::State::kRead;
      stack.pop_back();
      continue;
    }
    // Advanced before anything can return or push, so that this reference is not followed again
    // when the frame is back on top.
    const std::size_t ref = frame.next++;
    const std::string& name = frame.names[ref].name;
    int target;
    const std::string key = SubfileNameKey(name);
    if (const auto known = by_name.find(key); known != by_name.end()) {
      target = known->second;
    } else {
      std::string path;
      if (!source.Find(name, path))
        return {LoadStatus::kNotFound, name, file.path, frame.names[ref].line};
      // emplace adds a file only when the path is new, so two names Find resolves to one path
      // share one index.
      const auto [it, added] =
          by_path.emplace(std::move(path), static_cast<int>(files_.size()));
      if (added) {
        files_.emplace_back();
        files_.back().path = it->first;
      }
      target = it->second;
      by_name.emplace(key, target);
    }
    // files_ may have grown: look the file up again.
    files_[static_cast<std::size_t>(frame.file)].references[ref].file = target;
    File& next = files_[static_cast<std::size_t>(target)];
    // A file read already, through another name or reference, is only linked, not read again.
    if (next.state == File::State::kRead) continue;
    // A file being read is on the stack below this frame, so reaching it again is a cycle.
    if (next.state == File::State::kReading)
      return {LoadStatus::kCycle, name};
    if (!source.Read(next.path, bytes))
      return {LoadStatus::kUnreadable, next.path};
    // Marked before its own references are followed, which is how a reference leading back to it
    // is caught.
    next.state = File::State::kReading;
    Frame child{target, 0, {}};
    TextReader in{std::string_view(bytes)};
    if (!read(in, target, child)) return {LoadStatus::kUnreadable, next.path};
    stack.push_back(std::move(child));  // `frame`, `file` and `name` are stale
  }
  return {};
}

// Index 0 is the top file; the sub-files follow in the order they were added to files_.
std::vector<std::string> SubfileTree::SubfilePaths() const {
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < files_.size(); ++i)
    paths.push_back(files_[i].path);
  return paths;
}

Yield SubfileTree::TopYield() const {
  return files_.empty() ? Yield{} : files_[0].yield;
}

// Keeps its own stack, as Load does. Each frame records how many of its file's items have been
// passed and which reference comes next.
void SubfileTree::Walk(Visitor& visitor) const {
  if (files_.empty()) return;
  struct Frame {
    int file;
    const Placement* via;  // null for the top file
    std::size_t next_item = 0;
    std::size_t next_reference = 0;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{0, nullptr});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const File& file = files_[static_cast<std::size_t>(frame.file)];
    const bool more = frame.next_reference < file.references.size();
    // The items up to the next reference's position, or all those left once no reference remains,
    // go out in one call. With 3 items and one reference at position 1, the walk gives [0,1), then
    // that reference's subtree, then [1,3).
    const std::size_t stop =
        more ? file.references[frame.next_reference].position : file.items;
    // Empty ranges are skipped, so adjacent references have no Items call between them.
    if (stop > frame.next_item) visitor.Items(frame.file, frame.next_item, stop);
    frame.next_item = stop;
    if (more) {
      const Placement& p = file.references[frame.next_reference++];
      visitor.Enter(p);
      // p points into files_, which Walk never changes, so it is still valid when Leave is given
      // it.
      stack.push_back(Frame{p.file, &p});
      continue;
    }
    // Only the top frame has no reference, so it gets no Leave.
    if (frame.via != nullptr) visitor.Leave(*frame.via);
    stack.pop_back();
  }
}
