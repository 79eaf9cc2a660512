#ifndef VANTREL_TRIM_LINE_PASS_H_
#define VANTREL_TRIM_LINE_PASS_H_

// The trimming pass of a run as one object: the triangles prepared where
// and on as many threads as that pays, every line cut on as many threads
// as the work is worth, its progress told, the pieces of split lines
// that would be written as one point dropped, and the lines changed counted.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "geometry/intersect.h"
#include "geometry/records.h"
#include "platform/page_allocator.h"
#include "platform/task_beside.h"
#include "trim/cut_every_line.h"
#include "trim/line_cut.h"
#include "trim/prepared_triangles.h"
#include "trim/trimmer.h"

/// The least work, in lines times triangles, that the pass spreads over
/// several threads by default, and the fewest lines each thread then gets.
/// Starting and joining a thread costs about half of the cheapest pass of
/// full size (a brick's 1000 lines each near its 1000 triangles), which is
/// all a second thread could save there: it would cost a full-size run
/// about as much as it saves, or more when the other core is busy. At four
/// times the full size, with 1000 lines a thread, even that pass saves
/// more than a thread costs; fewer lines than that against very many
/// triangles take little time (the search passes over the far ones by
/// their boxes), so they stay on one thread. The measurements are in
/// bench/README.md ("Threads", "The figures behind the pass's choices").
inline constexpr std::uint64_t kThreadedPairs = 4'000'000;
inline constexpr std::size_t kLinesPerThread = 1000;

/// How many threads the pass runs on. `jobs` is the count asked for (-j),
/// at most `cores`, the cores the process may use, when they are known (not
/// 0); or 0 when none was asked for: then, when the work is at least
/// kThreadedPairs, one per core, at most one per kLinesPerThread lines;
/// else one. Never more threads than lines, never fewer than one.
int PassThreads(int jobs, int cores, std::size_t lines, std::size_t triangles);

/// The least triangles, and the least bytes of line file, for which a run
/// that may use two threads or more prepares the triangles on a thread of
/// their own while the lines are read (PrepareBesideReading); the other
/// way, the triangles are prepared after the reading on the threads of the
/// pass. Preparing beside the reading costs a thread and saves the shorter
/// of the two tasks: below these sizes the two ways take the same time
/// within the noise, above them preparing beside gains, the more the
/// larger the part. The measurements (a floor of unit squares crossed by
/// upright lines, and a large part) are in bench/README.md ("Resolving
/// once, preparing beside the reading, ...", "The figures behind the
/// pass's choices").
inline constexpr std::size_t kBesideTriangles = 32'000;
inline constexpr std::uint64_t kBesideLineBytes = 1024 * 1024;

/// Whether the triangles are prepared beside the reading of the lines, on a
/// thread of their own: when the run may use two threads or more (`jobs`
/// asked for, at most `cores` when known, or when none was, the `cores` the
/// process may use) and there
/// are at least kBesideTriangles triangles and kBesideLineBytes bytes of
/// line file (`line_file_bytes`, 0 when not known). The triangles are then
/// prepared on that one thread, else after the lines are read on as many
/// as the pass; either way to the same values.
bool PrepareBesideReading(int jobs, int cores, std::size_t triangles,
                          std::uint64_t line_file_bytes);

/// The pass tells its progress kLinesPerReport finished lines at a time or
/// more, and the rest once it is done: the tool prints a dot a line, and a
/// print a line costs a large run a share of its time that shows, for dots
/// that come faster than anyone can tell apart (bench/README.md, "The
/// figures behind the pass's choices").
inline constexpr std::size_t kLinesPerReport = 64;

/// The trimmer's settings and the threads asked for, as the run's settings
/// hold them.
struct PassSettings {
  CrossingRule crossing = CrossingRule::kCrossOrTouch;
  DroppedSide dropped = DroppedSide::kFront;
  CutMode cut = CutMode::kShorten;
  int jobs = 0;  // threads asked for (-j); 0: the pass decides
};

/// The trimming pass of a run, made once its triangles are read and before
/// its lines are: it prepares the triangles (the Trimmer), on a thread of
/// its own while the lines are read where that pays (PrepareBesideReading,
/// with the cores the process may use), else in Run on as many threads as
/// the pass; then Run cuts every line. The pieces are the same, to the
/// bit, whichever way the triangles were prepared and whatever the number
/// of threads.
class LinePass {
 public:
  /// `triangles` must outlive the pass; `line_file_bytes` is the line
  /// file's size, 0 when not known.
  LinePass(std::span<const Triangle> triangles, const PassSettings& settings,
           std::uint64_t line_file_bytes);
  /// Waits for a preparation still running: a run that fails while reading
  /// its lines never calls Run.
  ~LinePass();

  LinePass(const LinePass&) = delete;
  LinePass& operator=(const LinePass&) = delete;

  /// Cuts every line of `lines` as the settings say (CutEveryLine) on
  /// PassThreads threads, and appends the pieces to `pieces` in line order.
  /// Tells `progress`, on the calling thread only, of the lines finished:
  /// kLinesPerReport or more at a time, then the rest once every line is
  /// cut; the calls add up to the number of lines. `alike` says which
  /// points are written as one: with CutMode::kSplit, every piece whose
  /// ends it holds alike is dropped, the others kept in order; and a line
  /// whose one piece has ends it holds alike with the line's is not
  /// changed. Null, no piece is dropped and only ends of the same bits
  /// count as the line's. Returns the number of trims (kShorten)
  /// or crossings (kSplit), those of dropped pieces included, and of lines
  /// changed (CutCounts). Called once.
  CutCounts Run(std::span<const LineRecord> lines,
                const LineProgress& progress, PointsAlike alike,
                LargeVector<LinePiece>& pieces);

  /// The trimmer the lines were cut by; after Run.
  const Trimmer& trimmer() const { return *trimmer_; }

  /// The number of threads the lines were cut on; after Run.
  int threads() const { return threads_; }

 private:
  void Prepare(int threads);

  std::span<const Triangle> triangles_;
  PassSettings settings_;
  int cores_;
  int threads_ = 1;
  std::optional<Trimmer> trimmer_;
  // Writes trimmer_ while it runs: declared after it, so that it is waited
  // for before trimmer_ goes.
  std::optional<TaskBeside> preparing_;
};

#endif  // VANTREL_TRIM_LINE_PASS_H_
