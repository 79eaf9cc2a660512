#ifndef VANTREL_TRIM_LINE_PASS_H_
#define VANTREL_TRIM_LINE_PASS_H_

// The pass over every line of a run: each line cut by the trimmer, on as
// many threads as the work is worth, and the pieces joined in line order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "geometry/records.h"
#include "platform/page_allocator.h"
#include "trim/line_cut.h"
#include "trim/trimmer.h"

/// The least work, in lines times triangles, that the pass spreads over
/// several threads by default, and the fewest lines each thread then gets.
/// Starting and joining a thread costs some 50 to 100 us here, and the
/// cheapest pass measured, a brick's 1000 lines each near its 1000
/// triangles, takes some 140 us: a second thread would cost a full-size
/// run about as much as it saves, or more when the other core is busy. At
/// four times the full size, with 1000 lines a thread, even that pass saves
/// more than a thread costs; fewer lines than that against very many
/// triangles take little time (the search passes over the far ones by
/// their boxes), so they stay on one thread. bench/README.md has the
/// measurements.
inline constexpr std::uint64_t kThreadedPairs = 4'000'000;
inline constexpr std::size_t kLinesPerThread = 1000;

/// How many threads the pass runs on. `jobs` is the count asked for (-j),
/// or 0 when none was: then, when the work is at least kThreadedPairs, one
/// per core of the `cores` the process may use, at most one per
/// kLinesPerThread lines; else one. Never more threads than lines, never
/// fewer than one.
int PassThreads(int jobs, int cores, std::size_t lines, std::size_t triangles);

/// The least triangles, and the least bytes of line file, for which a run
/// that may use two threads or more prepares the triangles on a thread of
/// their own while the lines are read (PrepareBesideReading). Preparing
/// takes some 50 ns a triangle here, and reading some 1.5 ns a byte of line
/// file; the other way, the triangles are prepared after the reading on
/// the threads of the pass. Measured on a floor of unit squares crossed by
/// upright lines (bench/README.md): at 16,000 triangles and 512 KB the two
/// ways take the same time within the noise, at 32,000 and 1 MB too, at
/// 125,000 and 4 MB preparing beside saves about 2 ms, and on t1031
/// (187,224 triangles, 8 MB) 10 ms.
inline constexpr std::size_t kBesideTriangles = 32'000;
inline constexpr std::uint64_t kBesideLineBytes = 1024 * 1024;

/// Whether the triangles are prepared beside the reading of the lines, on a
/// thread of their own: when the run may use two threads or more (`jobs`
/// asked for, or when none was, the `cores` the process may use) and there
/// are at least kBesideTriangles triangles and kBesideLineBytes bytes of
/// line file (`line_file_bytes`, 0 when not known). The triangles are then
/// prepared on that one thread, else after the lines are read on as many
/// as the pass; either way to the same values.
bool PrepareBesideReading(int jobs, int cores, std::size_t triangles,
                          std::uint64_t line_file_bytes);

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

#endif  // VANTREL_TRIM_LINE_PASS_H_
