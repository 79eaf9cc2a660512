#include "ldraw/surface_files.h"

#include <cstddef>

#include "ldraw/bfc.h"
#include "ldraw/document.h"
#include "ldraw/element.h"
#include "ldraw/record_reader.h"
#include "ldraw/reference.h"
#include "ldraw/scan.h"

namespace {

// Where one file's records go as they are read.
struct FileRecords {
  LargeVector<Triangle>* triangles;  // up to the limit
  UnreadRecords* unread;             // the surface file's; null for a sub-file
  // Where references are followed: each one and its name. Null where they
  // are not, and then counted in `unfollowed`.
  std::vector<SubfileTree::Placement>* references = nullptr;
  std::vector<SubfileTree::Name>* names = nullptr;
  std::int64_t* unfollowed = nullptr;
  std::uint64_t count = 0;  // the triangles read, up to the one past the
                            // limit
  // The surface file's, where a source looks names up among its blocks:
  // takes the records that are not the file's own.
  Document* document = nullptr;
};

// Keeps a reference where it stands among the file's triangles; a record of
// type 1 that is not a reference gives nothing.
void AddReference(std::string_view fields, bool inverted, std::int64_t line,
                  FileRecords& out) {
  Reference r;
  if (!ScanReference(fields, r)) return;
  const bool mirrors = Determinant(r.transform) < 0.0;
  SubfileTree::Placement p;
  p.transform = r.transform;
  p.position = out.triangles->size();
  p.reverses = mirrors != inverted;
  out.references->push_back(p);
  out.names->push_back({std::string(r.name), line});
}

// Reads one file's records. The BFC statements apply to the records after
// them; INVERTNEXT to the next record of type 1 to 5, which spends it
// whether or not it is a reference. No triangle is stored past the limit.
// Where references are followed, a file with more yields more than the
// limit at every place it stands, so the rest of its triangles are never
// needed, but its references are all kept, since every file referred to is
// read; where they are not, nothing after can matter, and reading stops
// with kLimitExceeded. The surface file's own records of type 3 or 4 that
// give no triangle are counted as far as its triangles are stored.
ReadResult ReadRecords(TextReader& in, std::size_t limit, FileRecords& out) {
  const bool follow = out.references != nullptr;
  LargeVector<Triangle>& triangles = *out.triangles;
  // Counted here, not through `out`, which the stores of the triangles
  // might alias: the loop runs once a record of what may be a huge file.
  std::uint64_t count = 0;
  RecordReader records(in);
  BfcState bfc;
  SurfaceElement element;
  while (records.Next()) {
    if (out.document != nullptr && out.document->Take(records)) continue;
    std::string_view fields = records.fields();
    int type = 0;
    if (!ScanInt(fields, type)) continue;
    if (type == kTypeComment) {
      BfcStatement statement;
      if (ScanBfc(fields, statement)) bfc.Apply(statement);
      continue;
    }
    if (type < kTypeReference || type > kTypeConditionalLine) continue;
    const bool inverted = bfc.TakeInvertNext();
    if (type == kTypeReference) {
      if (follow)
        AddReference(fields, inverted, records.line_number(), out);
      else
        ++*out.unfollowed;
      continue;
    }
    if (count > limit) continue;
    // The winding orients triangles only where references are followed:
    // read alone, the surface file's triangles keep their corners' order.
    const bool reversed = follow && bfc.ReversesHere();
    if (ScanSurfaceElement(type, fields, reversed, element)) {
      count += static_cast<std::uint64_t>(element.count);
      if (count > limit) {
        if (!follow) break;
        continue;
      }
      triangles.insert(triangles.end(), element.triangles,
                       element.triangles + element.count);
    } else if (out.unread != nullptr &&
               (type == kTypeTriangle || type == kTypeQuadrilateral)) {
      out.unread->Add(records.line_number());
    }
  }
  out.count = count;
  if (count > limit && !follow) return ReadResult::kLimitExceeded;
  return in.failed() ? ReadResult::kReadFailed : ReadResult::kOk;
}

}  // namespace

// Reads each file of the tree into its triangles, oriented by the file's
// own winding, and its references.
class SurfaceFiles::Reader : public SubfileTree::FileReader {
 public:
  explicit Reader(SurfaceFiles& files) : files_(files) {}

  bool Read(TextReader& in, int file,
            std::vector<SubfileTree::Placement>& references,
            std::vector<SubfileTree::Name>& names, std::size_t& items,
            Yield& own) override {
    const auto index = static_cast<std::size_t>(file);
    if (files_.triangles_.size() <= index) files_.triangles_.resize(index + 1);
    LargeVector<Triangle>& triangles = files_.triangles_[index];
    FileRecords out{&triangles, file == 0 ? &files_.unread_ : nullptr,
                    &references, &names};
    if (file == 0) out.document = files_.document_;
    const ReadResult read = ReadRecords(in, files_.limit_, out);
    items = triangles.size();
    own = Yield{out.count, 0};
    return read == ReadResult::kOk;
  }

 private:
  SurfaceFiles& files_;
};

LoadResult SurfaceFiles::Load(TextReader& surface,
                              std::string_view surface_path,
                              SubfileSource* source, std::size_t limit) {
  unfollowed_ = nullptr;
  tree_ = SubfileTree();
  triangles_.clear();
  unread_ = UnreadRecords{};
  limit_ = limit;
  if (source == nullptr) {
    unfollowed_ = &surface;
    return {};
  }
  document_ = source->document();
  Reader reader(*this);
  return tree_.Load(surface, surface_path, *source, reader,
                    Yield{static_cast<std::uint64_t>(limit) + 1, 0});
}

std::vector<std::string> SurfaceFiles::SubfilePaths() const {
  return tree_.SubfilePaths();
}

std::size_t SurfaceFiles::TriangleCount() const {
  return static_cast<std::size_t>(tree_.TopYield().elements);
}

// Without a source, the surface file is read straight into `surfaces`: no
// copy of what may be millions of triangles.
//
// With one, the triangles are produced depth first into `surfaces` itself.
// A file's triangles are placed when all of them, its references' included,
// stand there: a reference's triangles are first those of its file in the
// file's own coordinates, then placed by the reference's transform. So a
// point of a file nested n deep goes through the n transforms one at a
// time, the innermost first, each rounding its results (ldraw/reference.h):
// the transforms are never multiplied together, which would round
// differently.
//
// What a reference yields before its transform places it, its file's
// triangles with those below placed, is the same wherever the file stands.
// So the second time a file is met, what it yields is kept, and from the
// third time on it is copied from there instead of being placed again
// through every level below: the same bits, each point placed once per
// level above the kept file. A file met once, however large, is never
// copied.
ReadResult SurfaceFiles::Expand(SurfaceSet& surfaces) {
  if (unfollowed_ != nullptr) {
    FileRecords out{&surfaces.triangles, &surfaces.unread};
    out.unfollowed = &surfaces.unfollowed_references;
    return ReadRecords(*unfollowed_, limit_, out);
  }
  const std::uint64_t count = tree_.TopYield().elements;
  if (count > limit_) return ReadResult::kLimitExceeded;
  surfaces.unread = unread_;
  LargeVector<Triangle>& out = surfaces.triangles;
  out.reserve(out.size() + static_cast<std::size_t>(count));

  class Placer : public SubfileTree::Visitor {
   public:
    Placer(const std::vector<LargeVector<Triangle>>& triangles,
           LargeVector<Triangle>& out)
        : triangles_(triangles),
          out_(out),
          met_(triangles.size(), 0),
          kept_(triangles.size()) {}

    void Items(int file, std::size_t first, std::size_t last) override {
      if (copied_depth_ > 0) return;
      const auto begin = triangles_[static_cast<std::size_t>(file)].begin();
      out_.insert(out_.end(), begin + static_cast<std::ptrdiff_t>(first),
                  begin + static_cast<std::ptrdiff_t>(last));
    }
    void Enter(const SubfileTree::Placement& p) override {
      if (copied_depth_ > 0) {
        ++copied_depth_;
        return;
      }
      marks_.push_back(out_.size());
      const auto file = static_cast<std::size_t>(p.file);
      ++met_[file];
      if (met_[file] > 2) {
        out_.insert(out_.end(), kept_[file].begin(), kept_[file].end());
        copied_depth_ = 1;
      }
    }
    void Leave(const SubfileTree::Placement& p) override {
      if (copied_depth_ > 1) {
        --copied_depth_;
        return;
      }
      copied_depth_ = 0;
      const std::size_t mark = marks_.back();
      const auto file = static_cast<std::size_t>(p.file);
      // The second time: nothing below holds the file again (a file never
      // refers to itself), so what stands from the mark on is all it yields.
      if (met_[file] == 2)
        kept_[file].assign(out_.begin() + static_cast<std::ptrdiff_t>(mark),
                           out_.end());
      for (std::size_t t = mark; t < out_.size(); ++t) {
        Triangle& tri = out_[t];
        const Point3 a = Place(p.transform, tri.a);
        const Point3 b = Place(p.transform, tri.b);
        const Point3 c = Place(p.transform, tri.c);
        tri = p.reverses ? Triangle{a, c, b} : Triangle{a, b, c};
      }
      marks_.pop_back();
    }

   private:
    const std::vector<LargeVector<Triangle>>& triangles_;
    LargeVector<Triangle>& out_;
    std::vector<std::size_t> marks_;  // where each open reference began
    std::vector<int> met_;            // by file: the times met, not copied
    std::vector<LargeVector<Triangle>> kept_;  // by file: what it yields
    int copied_depth_ = 0;  // inside a copied reference: its depth there
  };
  Placer placer(triangles_, out);
  tree_.Walk(placer);
  return ReadResult::kOk;
}
