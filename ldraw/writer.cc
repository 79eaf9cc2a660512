#include "ldraw/writer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ldraw/format.h"
#include "ldraw/format_compact.h"
#include "platform/index_batches.h"

// Every number of a record goes through here. The compact text is never
// longer than the six-decimal one.
char* WritePoint(char* out, const Point3& point, NumberStyle numbers) {
  for (const double value : {point.x, point.y, point.z}) {
    *out++ = ' ';
    out += numbers == NumberStyle::kCompact ? FormatCompact(value, out)
                                            : FormatFixed6(value, out);
  }
  return out;
}

void AppendPoint(std::string& record, const Point3& point,
                 NumberStyle numbers) {
  char text[kPointBufferSize];
  record.append(text, WritePoint(text, point, numbers));
}

namespace {

// Appends a path to a header record. A CR or LF byte in it (a file name
// may hold one) would end the record and begin another, which the next run
// would read as geometry: it is written as '?'. Every other byte goes as
// it is.
void AppendPath(std::string& record, std::string_view path) {
  for (const char c : path) record.push_back(c == '\r' || c == '\n' ? '?' : c);
}

// The six-decimal text of `value` in `text`, without the sign of a value
// that rounds to zero: "-0.000000" is the same point as "0.000000".
std::string_view SixDecimals(double value, char* text) {
  std::string_view written(text, FormatFixed6(value, text));
  if (written == "-0.000000") written.remove_prefix(1);
  return written;
}

}  // namespace

bool WrittenAlike(const Point3& a, const Point3& b) {
  char text_a[kFixed6BufferSize];
  char text_b[kFixed6BufferSize];
  for (const auto& [u, v] : {std::pair{a.x, b.x}, std::pair{a.y, b.y},
                             std::pair{a.z, b.z}}) {
    // Equal values (0 and -0 among them) have one text.
    if (u != v && SixDecimals(u, text_a) != SixDecimals(v, text_b))
      return false;
  }
  return true;
}

bool WrittenAsOnePoint(const Segment& segment) {
  return WrittenAlike(segment.p1, segment.p2);
}

namespace {

// Room for the longest record: "5 24", four points and the line end.
constexpr std::size_t kMaxRecordBytes = 4 + 4 * kPointBufferSize + 1;

// Text built in place, a record at a time: room for a whole record is made
// before it is written, so the numbers go straight to their place.
class RecordText {
 public:
  // Makes the capacity at least `bytes`. Pages of it not written to cost
  // nothing.
  void Reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    std::unique_ptr<char[]> grown(new char[bytes]);
    if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = bytes;
  }

  // Where the next record goes, with room for the longest one.
  char* Room() {
    if (capacity_ - size_ < kMaxRecordBytes)
      Reserve(std::max(2 * capacity_, size_ + kMaxRecordBytes));
    return data_.get() + size_;
  }

  // Takes the text written from Room() up to `end`.
  void Commit(const char* end) {
    size_ = static_cast<std::size_t>(end - data_.get());
  }

  std::string_view text() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Appends the record of `piece`, a piece of one of `lines`, to `text`.
void AppendPieceRecord(RecordText& text, const LineSet& lines,
                       const LinePiece& piece, NumberStyle numbers) {
  const LineRecord& line = lines.lines[piece.line];
  char* out = text.Room();
  std::memcpy(out, line.conditional ? "5 24" : "2 24", 4);
  out = WritePoint(out + 4, piece.segment.p1, numbers);
  out = WritePoint(out, piece.segment.p2, numbers);
  if (line.conditional) {
    out = WritePoint(out, line.control1, numbers);
    out = WritePoint(out, line.control2, numbers);
  }
  *out++ = '\n';
  text.Commit(out);
}

// Passes the text of batches of consecutive pieces, formatted on several
// threads, to one writer in the batches' order. A batch has the turn once
// every batch before it is written; only the thread formatting that batch
// moves the turn on, so while the turn is a batch's, its thread alone uses
// the writer.
class BatchesInOrder {
 public:
  explicit BatchesInOrder(TextWriter& out) : out_(out) {}

  // True when the turn is `batch`'s: the writer is then the calling
  // thread's until it finishes the batch.
  bool HasTurn(std::size_t batch) const {
    return turn_.load(std::memory_order_acquire) == batch;
  }

  // Writes `text` and empties it when the turn is `batch`'s; else keeps it.
  void WriteIfTurn(std::size_t batch, RecordText& text) {
    if (!HasTurn(batch)) return;
    out_.Write(text.text());
    text.clear();
  }

  // Waits for `batch`'s turn, writes the rest of its text, empties it and
  // passes the turn to the next batch. The batch that has the turn never
  // waits, and each batch is taken by a thread after the one before it, so
  // some thread always moves the turn on.
  void Finish(std::size_t batch, RecordText& text) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      turn_changed_.wait(lock, [&] {
        return turn_.load(std::memory_order_relaxed) == batch;
      });
    }
    out_.Write(text.text());
    text.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      turn_.store(batch + 1, std::memory_order_release);
    }
    turn_changed_.notify_all();
  }

 private:
  TextWriter& out_;
  std::mutex mutex_;
  std::condition_variable turn_changed_;
  std::atomic<std::size_t> turn_{0};
};

// Room for a record, in bytes, when a batch's text is reserved: a record of
// six-decimal numbers that are not far from the origin takes 60 to 75 bytes
// ("2 24" and six numbers like " -92.608800"), one of a conditional line
// twice that. A longer text is grown, doubled.
constexpr std::size_t kRecordBytes = 80;

// A thread's text: the records of its batch not yet written, and where
// that batch ends. On cache lines of its own (64 bytes on the processors
// the tool runs on), since the threads append to theirs at once.
struct alignas(64) BatchText {
  RecordText text;
  std::size_t batch = std::numeric_limits<std::size_t>::max();  // none yet
  std::size_t end = 0;
};

}  // namespace

void WriteTrimmedLineFile(TextWriter& out, const LineSet& lines,
                          std::span<const LinePiece> pieces,
                          std::string_view surface_path,
                          std::string_view line_path,
                          std::string_view trimmed_path, NumberStyle numbers,
                          int threads) {
  std::string header;
  header.append("0 Lines ");
  AppendPath(header, line_path);
  header.append(" trimmed by ");
  AppendPath(header, surface_path);
  header.append("\n0 Name: ");
  AppendPath(header, trimmed_path);
  header.append("\n");
  header.append("0 Author: Kolvane\n0\n");
  out.Write(header);

  // The pieces in batches of consecutive ones, each formatted by one
  // thread. The batch that has the turn goes to the writer a block at a
  // time, so one thread (one batch) holds no more than a block; another
  // batch's text waits whole for its turn.
  if (threads < 1) threads = 1;
  const std::size_t count = pieces.size();
  const std::size_t batches = BatchCount(count, threads);
  BatchesInOrder in_order(out);
  std::vector<BatchText> texts(static_cast<std::size_t>(threads));
  ForEachInBatches(
      count, threads,
      [&](int worker, std::size_t batch, std::size_t i) {
        BatchText& mine = texts[static_cast<std::size_t>(worker)];
        if (mine.batch != batch) {
          mine.batch = batch;
          const IndexBatch indices = BatchOf(count, batches, batch);
          mine.end = indices.end;
          // A batch that waits for its turn keeps all its text, one that
          // has it a block: room for that at once, rather than grown (and
          // its pages touched) again and again. Pages of the room not
          // written to cost nothing.
          mine.text.Reserve((in_order.HasTurn(batch)
                                 ? kTextFileBlockSize
                                 : (indices.end - indices.begin) * kRecordBytes) +
                            kMaxRecordBytes);
        }
        AppendPieceRecord(mine.text, lines, pieces[i], numbers);
        if (i + 1 == mine.end) {
          in_order.Finish(batch, mine.text);
        } else if (mine.text.size() >= kTextFileBlockSize) {
          in_order.WriteIfTurn(batch, mine.text);
        }
      },
      [](std::size_t) {});
  out.Write("0\n");
}
