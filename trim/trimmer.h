#ifndef VANTREL_TRIM_TRIMMER_H_
#define VANTREL_TRIM_TRIMMER_H_

#include <array>
#include <optional>
#include <span>

#include "geometry/intersect.h"
#include "geometry/records.h"
#include "trim/prepared_triangles.h"
#include "trim/search.h"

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
  /// those that cross it.
  explicit Trimmer(std::span<const Triangle> triangles,
                   CrossingRule rule = CrossingRule::kCrossOrTouch);

  /// The pass with `width` triangles at a time; none when `width` is not
  /// one of AvailableWidths().
  static std::optional<Trimmer> WithWidth(
      int width, std::span<const Triangle> triangles,
      CrossingRule rule = CrossingRule::kCrossOrTouch);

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

 private:
  Trimmer(int width, CrossingSearch search, std::span<const Triangle> triangles,
          CrossingRule rule);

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

#endif  // VANTREL_TRIM_TRIMMER_H_
