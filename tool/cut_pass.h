#ifndef VANTREL_TOOL_CUT_PASS_H_
#define VANTREL_TOOL_CUT_PASS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ldraw/sets.h"
#include "platform/console.h"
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
/// or 0 when none was: then, when the work is at least kThreadedPairs, every
/// core the process may use (UsableCores), at most one per kLinesPerThread
/// lines; else one. Never more threads than lines, never fewer than one.
int PassThreads(int jobs, std::size_t lines, std::size_t triangles);

/// Cuts every line of `lines` by `trimmer` as `mode` says, on `threads`
/// threads, each taking runs of consecutive lines (ForEachLineInThreads);
/// appends to `pieces` the pieces of every line, line after line, each
/// line's from its P to its Q; prints one dot per line on `console`.
/// Returns the number of trims (kShorten) or crossings (kSplit). Whatever
/// the number of threads, `pieces` and the result are the same, to the
/// bit, and so is the console's output.
std::int64_t CutEveryLine(const Trimmer& trimmer, const LineSet& lines,
                          CutMode mode, int threads, Console& console,
                          std::vector<LinePiece>& pieces);

#endif  // VANTREL_TOOL_CUT_PASS_H_
