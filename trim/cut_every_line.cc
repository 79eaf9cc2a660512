#include "trim/cut_every_line.h"

#include <bit>
#include <vector>

#include "platform/index_batches.h"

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

// How many pieces a batch of lines has put in its lines' places, and the
// pieces that didn't fit there (lines split in several), on cache lines of
// their own for the same reason: neighbouring batches are filled by
// different threads at once.
struct alignas(64) BatchPieces {
  std::size_t placed = 0;  // pieces in the lines' places, from the first
  LargeVector<LinePiece> more;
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
  // A place for a piece a line, in the lines' order, after the pieces
  // already there: shortening gives every line one piece, so the pieces
  // end up in place, on large pages, with nothing to copy or join. A batch
  // of lines fills its lines' places from the first; the pieces beyond
  // them (lines split in several) wait in the batch's own list, and the
  // pieces are then gathered in order.
  const std::size_t first = pieces.size();
  pieces.resize(first + count);
  const std::size_t batches = BatchCount(count, threads);
  std::vector<BatchPieces> batch_pieces(batches);
  ForEachInBatches(
      count, threads,
      [&](int w, std::size_t batch, std::size_t i) {
        Worker& worker = workers[static_cast<std::size_t>(w)];
        BatchPieces& mine = batch_pieces[batch];
        const IndexBatch indices = BatchOf(count, batches, batch);
        const Segment& line = lines[i].segment;
        worker.trims += trimmer.Cut(line, mode, worker.cut);
        for (const Segment& piece : worker.cut.pieces) {
          if (indices.begin + mine.placed < indices.end)
            pieces[first + indices.begin + mine.placed++] = PieceOf(line, i, piece);
          else
            mine.more.push_back(PieceOf(line, i, piece));
        }
      },
      progress);
  bool in_place = true;
  for (std::size_t b = 0; b < batches; ++b) {
    const IndexBatch indices = BatchOf(count, batches, b);
    in_place = in_place && batch_pieces[b].more.empty() &&
               batch_pieces[b].placed == indices.end - indices.begin;
  }
  if (!in_place) {
    LargeVector<LinePiece> gathered;
    std::size_t total = first;
    for (const BatchPieces& batch : batch_pieces)
      total += batch.placed + batch.more.size();
    gathered.reserve(total);
    gathered.insert(gathered.end(), pieces.begin(), pieces.begin() + first);
    for (std::size_t b = 0; b < batches; ++b) {
      const auto from = pieces.begin() + first + BatchOf(count, batches, b).begin;
      gathered.insert(gathered.end(), from, from + batch_pieces[b].placed);
      gathered.insert(gathered.end(), batch_pieces[b].more.begin(),
                      batch_pieces[b].more.end());
    }
    pieces.swap(gathered);
  }
  std::int64_t trims = 0;
  for (const Worker& worker : workers) trims += worker.trims;
  return trims;
}
