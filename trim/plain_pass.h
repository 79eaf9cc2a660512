#ifndef VANTREL_TRIM_PLAIN_PASS_H_
#define VANTREL_TRIM_PLAIN_PASS_H_

// The plain passes: every pair of a segment and a triangle through
// IntersectSegmentTriangle, one after the other. The trimmer's pass
// (trim/trimmer.h) must give their results to the bit; the tests, the
// benchmarks and the fuzz targets compare them.

#include <span>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/records.h"
#include "trim/line_cut.h"

/// `segment` trimmed against every triangle of `triangles`, in order.
/// Returns the number of trims. Trimmer::Trim must give the same.
int PlainTrim(std::span<const Triangle> triangles, Segment& segment,
              CrossingRule rule = CrossingRule::kCrossOrTouch);

/// Appends to `crossings` every crossing of `line` with the triangles of
/// `triangles`, in order. Trimmer::AppendCrossings must give the same.
void PlainCrossings(std::span<const Triangle> triangles, const Segment& line,
                    CrossingRule rule, std::vector<Crossing>& crossings);

/// Trimmer::Cut made of the plain passes (PlainTrim, PlainCrossings).
int PlainCut(std::span<const Triangle> triangles, const Segment& line,
             CutMode mode, CrossingRule rule, LineCut& cut);

#endif  // VANTREL_TRIM_PLAIN_PASS_H_
