#include "trim/line_pass.h"

#include "platform/cores.h"

// The threads asked for, at most the cores the process may use when they
// are known: a thread beyond them only waits on the others (4000 of them
// on 100,000 lines took minutes where two took a quarter of a second).
int CappedJobs(int jobs, int cores) {
  return cores > 0 && jobs > cores ? cores : jobs;
}

int PassThreads(int jobs, int cores, std::size_t lines,
                std::size_t triangles) {
  std::size_t threads = 1;
  if (jobs > 0) {
    threads = static_cast<std::size_t>(CappedJobs(jobs, cores));
  } else if (static_cast<std::uint64_t>(lines) * triangles >= kThreadedPairs) {
    threads = cores > 0 ? static_cast<std::size_t>(cores) : 1;
    if (threads > lines / kLinesPerThread) threads = lines / kLinesPerThread;
  }
  if (threads > lines) threads = lines;
  return threads < 1 ? 1 : static_cast<int>(threads);
}

bool PrepareBesideReading(int jobs, int cores, std::size_t triangles,
                          std::uint64_t line_file_bytes) {
  const int threads = jobs > 0 ? CappedJobs(jobs, cores) : cores;
  return threads >= 2 && triangles >= kBesideTriangles &&
         line_file_bytes >= kBesideLineBytes;
}

LinePass::LinePass(std::span<const Triangle> triangles,
                   const PassSettings& settings, std::uint64_t line_file_bytes)
    : triangles_(triangles), settings_(settings), cores_(UsableCores()) {
  if (PrepareBesideReading(settings_.jobs, cores_, triangles_.size(),
                           line_file_bytes))
    preparing_.emplace([this] { Prepare(1); });
}

LinePass::~LinePass() { preparing_.reset(); }

void LinePass::Prepare(int threads) {
  trimmer_.emplace(triangles_, settings_.crossing, settings_.dropped, threads);
}

CutCounts LinePass::Run(std::span<const LineRecord> lines,
                        const LineProgress& progress, PointsAlike alike,
                        LargeVector<LinePiece>& pieces) {
  threads_ = PassThreads(settings_.jobs, cores_, lines.size(),
                         triangles_.size());
  // Prepared beside the reading, or now on the threads of the pass.
  if (preparing_) preparing_->Wait();
  if (!trimmer_) Prepare(threads_);

  std::size_t untold = 0;  // lines finished, not yet told
  const LineProgress in_reports = [&progress, &untold](std::size_t finished) {
    untold += finished;
    if (untold < kLinesPerReport) return;
    progress(untold);
    untold = 0;
  };
  const CutCounts counts = CutEveryLine(*trimmer_, lines, settings_.cut,
                                        threads_, in_reports, alike, pieces);
  if (untold > 0) progress(untold);
  return counts;
}
