#include "trim/line_pass.h"

#include <bit>

#include "platform/line_threads.h"

int PassThreads(int jobs, int cores, std::size_t lines,
                std::size_t triangles) {
  std::size_t threads = 1;
  if (jobs > 0) {
    threads = static_cast<std::size_t>(jobs);
  } else if (static_cast<std::uint64_t>(lines) * triangles >= kThreadedPairs) {
    threads = cores > 0 ? static_cast<std::size_t>(cores) : 1;
    if (threads > lines / kLinesPerThread) threads = lines / kLinesPerThread;
  }
  if (threads > lines) threads = lines;
  return threads < 1 ? 1 : static_cast<int>(threads);
}

namespace {

// Bits, not values: -0.0 and 0.0 are different coordinates as read, and a
// crossing point is the test's own double.
bool SameBits(const Point3& a, const Point3& b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
         std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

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
  LargeVector<LinePiece> pieces;
};

}  // namespace

LinePiece PieceOf(const Segment& line, std::size_t index,
                  const Segment& segment) {
  return {segment, index, !SameBits(segment.p1, line.p1),
          !SameBits(segment.p2, line.p2)};
}

std::int64_t CutEveryLine(const Trimmer& trimmer,
                          std::span<const LineRecord> lines, CutMode mode,
                          int threads, const LineProgress& progress,
                          LargeVector<LinePiece>& pieces) {
  const std::size_t count = lines.size();
  std::vector<Worker> workers(static_cast<std::size_t>(threads < 1 ? 1 : threads));
  // The pieces of each chunk of lines, joined in the chunks' order at the
  // end. The first chunk's go straight to `pieces`, so that one thread
  // (one chunk) copies nothing.
  const std::size_t chunks = ChunksFor(count, threads);
  std::vector<ChunkPieces> chunk_pieces(chunks);
  chunk_pieces[0].pieces.swap(pieces);
  // Room for a piece a line in every other chunk, reserved here, where it
  // is cheap (nothing is touched yet): a chunk that grew a line at a time
  // would copy its pieces and touch fresh memory at each growth.
  for (std::size_t c = 1; c < chunks; ++c) {
    const LineRange range = RangeOf(count, chunks, c);
    chunk_pieces[c].pieces.reserve(range.end - range.begin);
  }
  ForEachLineInThreads(
      count, threads,
      [&](int w, std::size_t chunk, std::size_t i) {
        Worker& worker = workers[static_cast<std::size_t>(w)];
        const Segment& line = lines[i].segment;
        worker.trims += trimmer.Cut(line, mode, worker.cut);
        for (const Segment& piece : worker.cut.pieces)
          chunk_pieces[chunk].pieces.push_back(PieceOf(line, i, piece));
      },
      progress);
  pieces.swap(chunk_pieces[0].pieces);
  for (std::size_t c = 1; c < chunks; ++c)
    pieces.insert(pieces.end(), chunk_pieces[c].pieces.begin(),
                  chunk_pieces[c].pieces.end());
  std::int64_t trims = 0;
  for (const Worker& worker : workers) trims += worker.trims;
  return trims;
}
