#ifndef VANTREL_TRIM_TRIMMER_H_
#define VANTREL_TRIM_TRIMMER_H_

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/records.h"
#include "trim/prepared_triangles.h"
#include "trim/search.h"
#include "trim/split_rule.h"

/// How a pass cuts a line.
enum class CutMode {
  /// Each crossing, in the order of the triangles, replaces the end that
  /// goes; the next triangle sees what the ones before it left (Trim). One
  /// piece per line.
  kShorten,
  /// Every crossing of the line as read cuts it, and what is kept between
  /// the cuts stays (FindCrossings, then KeepPieces): any number of pieces.
  kSplit,
};

/// A line's pieces, and the room a pass needs to find them. Made once and
/// reused line after line (one per thread where lines are cut in parallel):
/// once its vectors have grown, a line costs no allocation.
struct LineCut {
  std::vector<Segment> pieces;  // the pieces kept, from the line's p1 to p2
  std::vector<FoundCrossing> crossings;
  std::vector<CutOrder> order;
};

/// Trims segments against a list of triangles, in the list's order: each
/// crossing replaces the segment's end that goes (IntersectSegmentTriangle)
/// by the crossing point, and the next triangle sees the segment as the
/// triangles before it left it.
///
/// Made once for a run: it prepares the triangles (its one allocation) and
/// chooses its search. Trim then tests a segment against `width()`
/// triangles at a time, passing over those that lie too far from it to
/// cross (trim/README.md). Whatever the width, the result is that of
/// PlainTrim, to the bit.
class Trimmer {
 public:
  /// Every width a pass can have, widest first: 8 (AVX-512), 4 (AVX2),
  /// 2 (SSE2 on x86-64, NEON on 64-bit ARM) and 1 (plain doubles).
  static constexpr std::array<int, 4> kWidths = {8, 4, 2, 1};

  /// The widths that this build runs on this processor, widest first: 8
  /// and 4 where the processor has AVX-512 and AVX2 (not in Windows
  /// builds), 2 in every x86-64 and 64-bit ARM build, and 1 in every build.
  static std::span<const int> AvailableWidths();

  /// The tool's pass: the widest that this processor runs. `rule` says
  /// which segments a triangle trims: those that cross or touch it, or only
  /// those that cross it. `dropped` says which piece goes: with
  /// DroppedSide::kBehind the pass is that of the triangles with their
  /// corners reversed, (a, c, b), to the bit.
  explicit Trimmer(std::span<const Triangle> triangles,
                   CrossingRule rule = CrossingRule::kCrossOrTouch,
                   DroppedSide dropped = DroppedSide::kFront);

  /// The pass with `width` triangles at a time; none when `width` is not
  /// one of AvailableWidths().
  static std::optional<Trimmer> WithWidth(
      int width, std::span<const Triangle> triangles,
      CrossingRule rule = CrossingRule::kCrossOrTouch,
      DroppedSide dropped = DroppedSide::kFront);

  int width() const { return width_; }

  /// The number of triangles kept: those with a plane
  /// (PreparedTriangle::has_plane), the only ones a segment can cross.
  int size() const { return triangles_.size(); }

  /// The index among the triangles kept of the first one, from `start` on,
  /// that `segment` crosses as it stands (nothing is trimmed); size() when
  /// none does. Called again past each index it returns, it lists every
  /// triangle the segment crosses, as IntersectSegmentTriangle finds them.
  int FindCrossing(const Segment& segment, int start) const;

  /// Trims `segment` against every triangle, in order. Returns the number
  /// of trims (at most one per triangle).
  int Trim(Segment& segment) const;

  /// Appends to `crossings` every crossing of `line`, unchanged, with the
  /// triangles in order: the search continued past each crossing it finds.
  void FindCrossings(const Segment& line,
                     std::vector<FoundCrossing>& crossings) const;

  /// Cuts `line` as `mode` says: its kept pieces replace `cut.pieces`.
  /// Returns the number of trims (kShorten) or of crossings (kSplit). A
  /// pure function of the triangles, the rule and the line: `cut` holds no
  /// state from one line to the next.
  int Cut(const Segment& line, CutMode mode, LineCut& cut) const;

 private:
  Trimmer(int width, CrossingSearch search, std::span<const Triangle> triangles,
          CrossingRule rule, DroppedSide dropped);

  PreparedTriangles triangles_;
  CrossingSearch search_;
  int width_;
  CrossingRule rule_;
};

/// The plain pass: `segment` against every triangle of `triangles`, in
/// order, each pair through IntersectSegmentTriangle one after the other.
/// Returns the number of trims. Trimmer::Trim must give the same, to the
/// bit; the tests and the benchmarks compare them.
int PlainTrim(std::span<const Triangle> triangles, Segment& segment,
              CrossingRule rule = CrossingRule::kCrossOrTouch);

/// The plain search for every crossing: `line` against every triangle of
/// `triangles`, in order, through IntersectSegmentTriangle, each crossing
/// appended to `crossings`. Trimmer::FindCrossings must give the same, to
/// the bit.
void PlainCrossings(std::span<const Triangle> triangles, const Segment& line,
                    CrossingRule rule, std::vector<FoundCrossing>& crossings);

/// Trimmer::Cut made of the plain passes (PlainTrim, PlainCrossings).
int PlainCut(std::span<const Triangle> triangles, const Segment& line,
             CutMode mode, CrossingRule rule, LineCut& cut);

#endif  // VANTREL_TRIM_TRIMMER_H_
