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

// A thread's room to cut a line in, and its count of trims. Each on cache
// lines of its own (64 bytes on the processors the tool runs on), so that
// one thread's writes don't keep taking the line another thread is
// writing to.
struct alignas(64) Worker {
  LineCut cut;
  std::int64_t trims = 0;
};

// The pieces of a chunk of lines, on cache lines of their own for the same
// reason: neighbouring chunks are filled by different threads at once.
struct alignas(64) ChunkPieces {
  std::vector<LinePiece> pieces;
};

}  // namespace

std::int64_t CutEveryLine(const Trimmer& trimmer, const LineSet& lines,
                          CutMode mode, int threads, Console& console,
                          std::vector<LinePiece>& pieces) {
  const std::size_t count = lines.lines.size();
  std::vector<Worker> workers(static_cast<std::size_t>(threads));
  // The pieces of each chunk of lines, joined in the chunks' order at the
  // end. The first chunk's go straight to `pieces`, so that one thread
  // (one chunk) copies nothing.
  const std::size_t chunks = ChunksFor(count, threads);
  std::vector<ChunkPieces> chunk_pieces(chunks);
  chunk_pieces[0].pieces.swap(pieces);
  ForEachLineInThreads(
      count, threads,
      [&](int w, std::size_t chunk, std::size_t i) {
        Worker& worker = workers[static_cast<std::size_t>(w)];
        worker.trims += trimmer.Cut(lines.lines[i].segment, mode, worker.cut);
        for (const Segment& piece : worker.cut.pieces)
          chunk_pieces[chunk].pieces.push_back({piece, i});
      },
      [&console](std::size_t n) { console.Print(std::string(n, '.')); });
  pieces.swap(chunk_pieces[0].pieces);
  for (std::size_t c = 1; c < chunks; ++c)
    pieces.insert(pieces.end(), chunk_pieces[c].pieces.begin(),
                  chunk_pieces[c].pieces.end());
  std::int64_t trims = 0;
  for (const Worker& worker : workers) trims += worker.trims;
  return trims;
}
