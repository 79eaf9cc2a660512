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

/// `segment`, a piece cut from line `index` (`line` as read), with the
/// ends that are not the line's own, to the bit, marked as cut points.
LinePiece PieceOf(const Segment& line, std::size_t index,
                  const Segment& segment);

/// Cuts every line of `lines` by `trimmer` as `mode` says, on `threads`
/// threads, each taking batches of consecutive lines (ForEachInBatches);
/// appends to `pieces` the pieces of every line (PieceOf), line after
/// line, each line's from its p1 to its p2; calls `progress` on the
/// calling thread only. Returns the number of trims (kShorten) or crossings
/// (kSplit). Whatever the number of threads, `pieces` and the result are
/// the same, to the bit, and `progress` is told of every line.
std::int64_t CutEveryLine(const Trimmer& trimmer,
                          std::span<const LineRecord> lines, CutMode mode,
                          int threads, const LineProgress& progress,
                          LargeVector<LinePiece>& pieces);

#endif  // VANTREL_TRIM_CUT_EVERY_LINE_H_
