#ifndef VANTREL_TRIM_CUT_EVERY_LINE_H_
#define VANTREL_TRIM_CUT_EVERY_LINE_H_

// Every line of a run cut by the trimmer on a given number of threads, and
// the pieces joined in line order: the work of the pass (LinePass,
// trim/line_pass.h) without its decisions.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "geometry/records.h"
#include "platform/page_allocator.h"
#include "trim/line_cut.h"
#include "trim/trimmer.h"

/// Called as lines are finished, with the number finished since the last
/// call (more than 0); the calls add up to the number of lines.
using LineProgress = std::function<void(std::size_t finished)>;

/// Whether two points are written as one: the tool's says whether their
/// text in the trimmed file is the same (WrittenAlike, ldraw/writer.h).
using PointsAlike = bool (*)(const Point3& a, const Point3& b);

/// `segment`, a piece cut from line `index` (`line` as read), with the
/// ends that are not the line's own, to the bit, marked as cut points.
LinePiece PieceOf(const Segment& line, std::size_t index,
                  const Segment& segment);

/// True when `piece`, the only piece written of `line` (as read), is
/// written as the line untouched would be: each end the line's own, to the
/// bit, or one that `alike` holds written as that end (the first end as
/// the first, the second as the second; a piece turned round is another
/// record). Without `alike` (null), only ends the line's own to the bit.
bool WrittenAsRead(const Segment& line, const LinePiece& piece,
                   PointsAlike alike);

/// What a pass over every line counts: the trims (kShorten) or crossings
/// (kSplit), and the lines whose pieces are not the line written back as
/// it was: none written, two or more, or one that is not WrittenAsRead.
struct CutCounts {
  std::int64_t trims = 0;
  std::int64_t changed = 0;
};

/// Cuts every line of `lines` by `trimmer` as `mode` says, on `threads`
/// threads, each taking batches of consecutive lines (ForEachInBatches);
/// appends to `pieces` the pieces of every line (PieceOf), line after
/// line, each line's from its p1 to its p2; calls `progress` on the
/// calling thread only. With kSplit, a piece whose two ends `alike` holds
/// written as one point is left out (none where `alike` is null). Returns
/// the number of trims (kShorten) or crossings (kSplit), those of pieces
/// left out included, and of lines changed, each line counted by the
/// thread that cuts it. Whatever the number of threads, `pieces` and the
/// counts are the same, to the bit, and `progress` is told of every line.
CutCounts CutEveryLine(const Trimmer& trimmer,
                       std::span<const LineRecord> lines, CutMode mode,
                       int threads, const LineProgress& progress,
                       PointsAlike alike, LargeVector<LinePiece>& pieces);

#endif  // VANTREL_TRIM_CUT_EVERY_LINE_H_
