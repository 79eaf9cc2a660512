#include "ldraw/subfiles.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "ldraw/bfc.h"
#include "ldraw/element.h"
#include "ldraw/record_reader.h"
#include "ldraw/scan.h"

namespace {

// Names that differ only in the case of ASCII letters, or in '\' for '/',
// name one file.
std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '\\') c = '/';
  }
  return key;
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b,
                            std::uint64_t cap) {
  return std::min(cap, a + b);  // a, b <= cap, far from overflowing
}

}  // namespace

// Reads one file's records. The winding statements apply to the records
// after them; INVERTNEXT to the next record of type 1 to 5, which spends it
// whether or not it is a reference. Triangles are stored until there are
// more than the limit: a file with more yields more than the limit at every
// place it stands, so the rest of its triangles are never needed; its
// references are all kept, since every file referred to is read.
bool SurfaceFiles::Parse(TextReader& in, File& file,
                         std::vector<Name>& names) {
  RecordReader records(in);
  bool certified = false;
  Winding winding = Winding::kCounterClockwise;
  bool invert_next = false;
  SurfaceElement element;
  while (records.Next()) {
    std::string_view fields = records.fields();
    int type = 0;
    if (!ScanInt(fields, type)) continue;
    if (type == kTypeComment) {
      BfcStatement s;
      if (!ScanBfc(fields, s)) continue;
      if (s.certify) certified = true;
      if (s.no_certify) certified = false;
      if (s.sets_winding) winding = s.winding;
      if (s.invert_next) invert_next = true;
      continue;
    }
    if (type < kTypeReference || type > kTypeConditionalLine) continue;
    const bool inverted = invert_next;
    invert_next = false;
    const bool full = file.triangles.size() > limit_;
    if (type == kTypeReference) {
      Reference r;
      if (!ScanReference(fields, r)) continue;
      const bool mirrors = Determinant(r.transform) < 0.0;
      file.references.push_back(Placement{r.transform, file.triangles.size(),
                                          -1, mirrors != inverted});
      names.push_back({std::string(r.name), records.line_number()});
      continue;
    }
    const bool reversed = certified && winding == Winding::kClockwise;
    if (full) continue;
    if (ScanSurfaceElement(type, fields, reversed, element))
      file.triangles.insert(file.triangles.end(), element.triangles,
                            element.triangles + element.count);
    else if (type == kTypeTriangle || type == kTypeQuadrilateral)
      file.unread.Add(records.line_number());
  }
  return !in.failed();
}

LoadResult SurfaceFiles::Load(TextReader& surface,
                              std::string_view surface_path,
                              SubfileSource& source, std::size_t limit) {
  files_.clear();
  limit_ = limit;
  const std::uint64_t cap = limit_ + 1;
  std::unordered_map<std::string, int> by_path;  // path -> index
  std::unordered_map<std::string, int> by_name;  // NameKey -> index

  // A file being read: its references' names, and the next one to follow.
  struct Frame {
    int file;
    std::size_t next = 0;
    std::vector<Name> names;
  };
  std::vector<Frame> stack;

  files_.emplace_back();
  files_[0].path = std::string(surface_path);
  files_[0].state = File::State::kReading;
  by_path.emplace(files_[0].path, 0);
  stack.push_back(Frame{0, 0, {}});
  if (!Parse(surface, files_[0], stack.back().names))
    return {LoadStatus::kSurfaceUnreadable, files_[0].path};

  std::string bytes;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    File& file = files_[static_cast<std::size_t>(frame.file)];
    if (frame.next == file.references.size()) {
      // Every file it refers to is read: count its triangles, and forget
      // the references that yield none, so that producing the triangles
      // never walks into a file for nothing.
      auto yield_of = [this](const Placement& p) {
        return files_[static_cast<std::size_t>(p.file)].yield;
      };
      std::uint64_t yield =
          std::min<std::uint64_t>(file.triangles.size(), cap);
      for (const Placement& p : file.references)
        yield = SaturatingSum(yield, yield_of(p), cap);
      std::erase_if(file.references,
                    [&](const Placement& p) { return yield_of(p) == 0; });
      file.yield = yield;
      file.state = File::State::kRead;
      stack.pop_back();
      continue;
    }
    const std::size_t ref = frame.next++;
    const std::string& name = frame.names[ref].name;
    int target;
    const std::string key = NameKey(name);
    if (const auto known = by_name.find(key); known != by_name.end()) {
      target = known->second;
    } else {
      std::string path;
      if (!source.Find(name, path))
        return {LoadStatus::kNotFound, name, file.path, frame.names[ref].line};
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
    if (next.state == File::State::kRead) continue;
    if (next.state == File::State::kReading)
      return {LoadStatus::kCycle, name};
    if (!source.Read(next.path, bytes))
      return {LoadStatus::kUnreadable, next.path};
    next.state = File::State::kReading;
    Frame child{target, 0, {}};
    TextReader in{std::string_view(bytes)};
    if (!Parse(in, next, child.names))
      return {LoadStatus::kUnreadable, next.path};
    stack.push_back(std::move(child));  // `frame` and `name` are stale now
  }
  return {};
}

std::vector<std::string> SurfaceFiles::SubfilePaths() const {
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < files_.size(); ++i)
    paths.push_back(files_[i].path);
  return paths;
}

std::size_t SurfaceFiles::TriangleCount() const {
  return files_.empty() ? 0 : static_cast<std::size_t>(files_[0].yield);
}

// The triangles are produced depth first into `surfaces` itself. A file's
// triangles are placed when all of them, its references' included, stand
// there: a reference's triangles are first those of its file in the file's
// own coordinates, then placed by the reference's transform. So a point of
// a file nested n deep goes through the n transforms one at a time, the
// innermost first, each rounding its results (ldraw/reference.h): the
// transforms are never multiplied together, which would round differently.
ReadResult SurfaceFiles::Expand(SurfaceSet& surfaces) const {
  if (files_.empty()) return ReadResult::kOk;
  if (files_[0].yield > limit_) return ReadResult::kLimitExceeded;
  surfaces.unread = files_[0].unread;
  std::vector<Triangle>& out = surfaces.triangles;
  out.reserve(out.size() + static_cast<std::size_t>(files_[0].yield));

  struct Frame {
    const File* file;
    const Placement* via;   // null for the surface file
    std::size_t first;      // its first triangle in `out`
    std::size_t next_triangle = 0;
    std::size_t next_reference = 0;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&files_[0], nullptr, out.size()});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const File& file = *frame.file;
    const bool more = frame.next_reference < file.references.size();
    const std::size_t stop =
        more ? file.references[frame.next_reference].position
             : file.triangles.size();
    const auto first = file.triangles.begin();
    out.insert(out.end(),
               first + static_cast<std::ptrdiff_t>(frame.next_triangle),
               first + static_cast<std::ptrdiff_t>(stop));
    frame.next_triangle = stop;
    if (more) {
      const Placement& p = file.references[frame.next_reference++];
      stack.push_back(
          Frame{&files_[static_cast<std::size_t>(p.file)], &p, out.size()});
      continue;
    }
    if (const Placement* p = frame.via) {
      for (std::size_t t = frame.first; t < out.size(); ++t) {
        Triangle& tri = out[t];
        const Point3 a = Place(p->transform, tri.a);
        const Point3 b = Place(p->transform, tri.b);
        const Point3 c = Place(p->transform, tri.c);
        tri = p->reverses ? Triangle{a, c, b} : Triangle{a, b, c};
      }
    }
    stack.pop_back();
  }
  return ReadResult::kOk;
}
