#ifndef VANTREL_TRIM_LINE_CUT_H_
#define VANTREL_TRIM_LINE_CUT_H_

// How a pass cuts one line into the pieces it keeps, written once for the
// trimmer's pass and for the plain pass.

#include <vector>

#include "geometry/records.h"
#include "trim/split_rule.h"

/// How a pass cuts a line.
enum class CutMode {
  /// Each crossing, in the order of the triangles, replaces the end that
  /// goes; the next triangle sees what the ones before it left (Trim). One
  /// piece per line.
  kShorten,
  /// Every crossing of the line as read cuts it, and what is kept between
  /// the cuts stays (AppendCrossings, then KeepPieces): any number of
  /// pieces.
  kSplit,
};

/// A line's pieces, and the room a pass needs to find them. Made once and
/// reused line after line (one per thread where lines are cut in parallel):
/// once its vectors have grown, a line costs no allocation.
struct LineCut {
  std::vector<Segment> pieces;  // the pieces kept, from the line's p1 to p2
  std::vector<Crossing> crossings;
  std::vector<CutOrder> order;
};

/// Cuts `line` as `mode` says with a pass's two halves: `trim(segment)`
/// shortens a segment by every crossing in turn and returns the number of
/// trims; `append_crossings(line, crossings)` appends every crossing of the
/// line as read. The kept pieces replace `cut.pieces`. Returns the number
/// of trims (kShorten) or of crossings (kSplit).
template <class Trim, class AppendCrossings>
int CutLine(const Segment& line, CutMode mode, LineCut& cut, const Trim& trim,
            const AppendCrossings& append_crossings) {
  cut.pieces.clear();
  if (mode == CutMode::kShorten) {
    Segment piece = line;
    const int trims = trim(piece);
    cut.pieces.push_back(piece);
    return trims;
  }
  cut.crossings.clear();
  append_crossings(line, cut.crossings);
  KeepPieces(line, cut.crossings, cut.order, cut.pieces);
  return static_cast<int>(cut.crossings.size());
}

#endif  // VANTREL_TRIM_LINE_CUT_H_
