#ifndef VANTREL_TRIM_TRIMMER_H_
#define VANTREL_TRIM_TRIMMER_H_

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/records.h"
#include "trim/line_cut.h"
#include "trim/prepared_triangles.h"
#include "trim/search.h"

/// Trims segments against a list of triangles, in the list's order: each
/// crossing replaces the segment's end that goes (IntersectSegmentTriangle)
/// by the crossing point, and the next triangle sees the segment as the
/// triangles before it left it.
///
/// Made once for a run: it prepares the triangles (PreparedTriangles, all
/// that it allocates) and chooses its search. Trim then tests a segment against `width()`
/// triangles at a time, passing over those that lie too far from it to
/// cross (trim/README.md). Whatever the width, the result is that of
/// PlainTrim (trim/plain_pass.h), to the bit.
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
  /// corners reversed, (a, c, b), to the bit. The triangles are prepared
  /// on `threads` threads, to the same bits whatever their number.
  explicit Trimmer(std::span<const Triangle> triangles,
                   CrossingRule rule = CrossingRule::kCrossOrTouch,
                   DroppedSide dropped = DroppedSide::kFront, int threads = 1);

  /// The pass with `width` triangles at a time; none when `width` is not
  /// one of AvailableWidths().
  static std::optional<Trimmer> WithWidth(
      int width, std::span<const Triangle> triangles,
      CrossingRule rule = CrossingRule::kCrossOrTouch,
      DroppedSide dropped = DroppedSide::kFront, int threads = 1);

  /// The triangles' systems as the search with `width` triangles at a time
  /// computes them (BlockSystems in trim/search.h), for the tests; none
  /// when `width` is not one of AvailableWidths().
  static BlockSystems SystemsWithWidth(int width);

  int width() const { return width_; }

  /// The number of triangles kept: those with a plane
  /// (PreparedTriangle::has_plane), the only ones a segment can cross. The
  /// searches count these alone.
  int kept_count() const { return triangles_.kept_count(); }

  /// The index among the triangles given of the `kept`-th triangle kept.
  int input_index(int kept) const { return triangles_.input_index(kept); }

  /// The index among the triangles kept of the first one, from `start` on,
  /// that `segment` crosses as it stands (nothing is trimmed); kept_count()
  /// when none does. Called again past each index it returns, it lists
  /// every triangle the segment crosses, as IntersectSegmentTriangle finds
  /// them.
  int FirstCrossedIndex(const Segment& segment, int start) const;

  /// Trims `segment` against every triangle, in order. Returns the number
  /// of trims (at most one per triangle).
  int Trim(Segment& segment) const;

  /// Appends to `crossings` every crossing of `line`, unchanged, with the
  /// triangles in order: the search continued past each crossing it finds.
  void AppendCrossings(const Segment& line,
                       std::vector<Crossing>& crossings) const;

  /// Cuts `line` as `mode` says: its kept pieces replace `cut.pieces`.
  /// Returns the number of trims (kShorten) or of crossings (kSplit). A
  /// pure function of the triangles, the rule and the line: `cut` holds no
  /// state from one line to the next.
  int Cut(const Segment& line, CutMode mode, LineCut& cut) const;

 private:
  Trimmer(int width, CrossingSearch search, std::span<const Triangle> triangles,
          CrossingRule rule, DroppedSide dropped, int threads);

  PreparedTriangles triangles_;
  CrossingSearch search_;
  int width_;
  CrossingRule rule_;
};

#endif  // VANTREL_TRIM_TRIMMER_H_
