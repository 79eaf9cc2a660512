#include "ldraw/surface_files.h"

#include <cstddef>

#include "ldraw/bfc.h"
#include "ldraw/element.h"
#include "ldraw/record_reader.h"
#include "ldraw/scan.h"

// Reads one file's records. The winding statements apply to the records
// after them; INVERTNEXT to the next record of type 1 to 5, which spends it
// whether or not it is a reference. Triangles are stored until there are
// more than the limit: a file with more yields more than the limit at every
// place it stands, so the rest of its triangles are never needed; its
// references are all kept, since every file referred to is read. The
// surface file's own records of type 3 or 4 that give no triangle are
// counted as far as its triangles are stored.
bool SurfaceFiles::Reader::Read(TextReader& in, int file,
                                std::vector<SubfileTree::Placement>& references,
                                std::vector<SubfileTree::Name>& names,
                                std::size_t& items, Yield& own) {
  if (triangles_.size() <= static_cast<std::size_t>(file))
    triangles_.resize(static_cast<std::size_t>(file) + 1);
  LargeVector<Triangle>& triangles = triangles_[static_cast<std::size_t>(file)];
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
    if (type == kTypeReference) {
      Reference r;
      if (!ScanReference(fields, r)) continue;
      const bool mirrors = Determinant(r.transform) < 0.0;
      SubfileTree::Placement p;
      p.transform = r.transform;
      p.position = triangles.size();
      p.reverses = mirrors != inverted;
      references.push_back(p);
      names.push_back({std::string(r.name), records.line_number()});
      continue;
    }
    const bool full = triangles.size() > limit_;
    const bool reversed = certified && winding == Winding::kClockwise;
    if (full) continue;
    if (ScanSurfaceElement(type, fields, reversed, element))
      triangles.insert(triangles.end(), element.triangles,
                       element.triangles + element.count);
    else if (file == 0 &&
             (type == kTypeTriangle || type == kTypeQuadrilateral))
      unread_.Add(records.line_number());
  }
  items = triangles.size();
  own = Yield{triangles.size(), 0};
  return !in.failed();
}

LoadResult SurfaceFiles::Load(TextReader& surface,
                              std::string_view surface_path,
                              SubfileSource& source, std::size_t limit) {
  triangles_.clear();
  unread_ = UnreadRecords{};
  limit_ = limit;
  Reader reader(triangles_, unread_, limit);
  return tree_.Load(surface, surface_path, source, reader,
                    Yield{static_cast<std::uint64_t>(limit) + 1, 0});
}

std::vector<std::string> SurfaceFiles::SubfilePaths() const {
  return tree_.SubfilePaths();
}

std::size_t SurfaceFiles::TriangleCount() const {
  return static_cast<std::size_t>(tree_.TopYield().elements);
}

// The triangles are produced depth first into `surfaces` itself. A file's
// triangles are placed when all of them, its references' included, stand
// there: a reference's triangles are first those of its file in the file's
// own coordinates, then placed by the reference's transform. So a point of
// a file nested n deep goes through the n transforms one at a time, the
// innermost first, each rounding its results (ldraw/reference.h): the
// transforms are never multiplied together, which would round differently.
//
// What a reference yields before its transform places it, its file's
// triangles with those below placed, is the same wherever the file stands.
// So the second time a file is met, what it yields is kept, and from the
// third time on it is copied from there instead of being placed again
// through every level below: the same bits, each point placed once per
// level above the kept file. A file met once, however large, is never
// copied.
ReadResult SurfaceFiles::Expand(SurfaceSet& surfaces) const {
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
