#include "tool/cut_pass.h"

#include <string>

#include "platform/cores.h"
#include "trim/line_threads.h"

int PassThreads(int jobs, std::size_t lines, std::size_t triangles) {
  std::size_t threads = 1;
  if (jobs > 0) {
    threads = static_cast<std::size_t>(jobs);
  } else if (static_cast<std::uint64_t>(lines) * triangles >= kThreadedPairs) {
    threads = static_cast<std::size_t>(UsableCores());
    if (threads > lines / kLinesPerThread) threads = lines / kLinesPerThread;
  }
  if (threads > lines) threads = lines;
  return threads < 1 ? 1 : static_cast<int>(threads);
}

namespace {

// A thread's share of the pass: its own room to cut a line in, the pieces
// of its lines and their count of trims. Each on cache lines of its own
// (64 bytes on the processors the tool runs on), so that one thread's
// writes don't keep taking the line another thread is writing to.
struct alignas(64) Worker {
  LineCut cut;
  std::vector<LinePiece> pieces;
  std::int64_t trims = 0;
};

}  // namespace

std::int64_t CutEveryLine(const Trimmer& trimmer, const LineSet& lines,
                          CutMode mode, int threads, Console& console,
                          std::vector<LinePiece>& pieces) {
  const std::size_t count = lines.lines.size();
  std::vector<Worker> workers(static_cast<std::size_t>(threads));
  // The first worker's lines come first: it appends to `pieces` itself, and
  // the others' pieces follow in their order. So one thread copies nothing.
  workers[0].pieces.swap(pieces);
  for (int w = 1; w < threads; ++w) {
    const LineRange range = RangeOf(count, threads, w);
    workers[static_cast<std::size_t>(w)].pieces.reserve(range.end -
                                                        range.begin);
  }
  ForEachLineInThreads(
      count, threads,
      [&](int w, std::size_t i) {
        Worker& worker = workers[static_cast<std::size_t>(w)];
        worker.trims += trimmer.Cut(lines.lines[i].segment, mode, worker.cut);
        for (const Segment& piece : worker.cut.pieces)
          worker.pieces.push_back({piece, i});
      },
      [&console](std::size_t n) { console.Print(std::string(n, '.')); });
  pieces.swap(workers[0].pieces);
  std::int64_t trims = workers[0].trims;
  for (std::size_t w = 1; w < workers.size(); ++w) {
    pieces.insert(pieces.end(), workers[w].pieces.begin(),
                  workers[w].pieces.end());
    trims += workers[w].trims;
  }
  return trims;
}
