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

// A thread's room to cut a line in, and its counts. Each on cache lines of
// its own (64 bytes on the processors the tool runs on), so that one
// thread's writes don't keep taking the line another thread is writing to.
struct alignas(64) Worker {
  LineCut cut;
  CutCounts counts;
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

bool WrittenAsRead(const Segment& line, const LinePiece& piece,
                   PointsAlike alike) {
  // An end not cut is the line's own, to the bit; only a cut end is
  // formatted, and it may still be written as the line's end where the cut
  // moved it by less than the written digits show.
  const auto as_read = [alike](bool cut, const Point3& end,
                               const Point3& read) {
    return !cut || (alike != nullptr && alike(end, read));
  };
  return as_read(piece.p1_cut, piece.segment.p1, line.p1) &&
         as_read(piece.p2_cut, piece.segment.p2, line.p2);
}

CutCounts CutEveryLine(const Trimmer& trimmer,
                       std::span<const LineRecord> lines, CutMode mode,
                       int threads, const LineProgress& progress,
                       PointsAlike alike, LargeVector<LinePiece>& pieces) {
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
        worker.counts.trims += trimmer.Cut(line, mode, worker.cut);
        // The line is written back as it was when it keeps one piece and
        // that piece is WrittenAsRead: `kept` counts its pieces, `last` is
        // the one kept last.
        std::size_t kept = 0;
        LinePiece last;
        for (const Segment& segment : worker.cut.pieces) {
          // A split line is meant to be kept as it is written: a piece that
          // its text makes one point goes, and neither the count of lines
          // written nor the picture shows it.
          if (mode == CutMode::kSplit && alike != nullptr &&
              alike(segment.p1, segment.p2))
            continue;
          last = PieceOf(line, i, segment);
          ++kept;
          if (indices.begin + mine.placed < indices.end)
            pieces[first + indices.begin + mine.placed++] = last;
          else
            mine.more.push_back(last);
        }
        if (kept != 1 || !WrittenAsRead(line, last, alike))
          ++worker.counts.changed;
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
  CutCounts counts;
  for (const Worker& worker : workers) {
    counts.trims += worker.counts.trims;
    counts.changed += worker.counts.changed;
  }
  return counts;
}
