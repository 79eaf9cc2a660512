#ifndef VANTREL_TRIM_LINE_THREADS_H_
#define VANTREL_TRIM_LINE_THREADS_H_

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

/// A range of line indices, [begin, end).
struct LineRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

/// The `part`-th of `parts` contiguous ranges that together cover [0,
/// count) in order; their sizes differ by one at most, the larger first.
/// With more parts than lines the last ones are empty.
LineRange RangeOf(std::size_t count, int parts, int part);

/// Calls each(worker, i) once for every line i in [0, count): worker w of
/// `threads` takes the lines of RangeOf(count, threads, w) in order, on a
/// thread of its own; worker 0 runs on the calling thread. A worker's calls
/// never overlap, so `each` may keep state per worker without locks; the
/// lines are independent of one another, so the workers share nothing else
/// (whatever `each` reads from all of them must be read-only meanwhile).
///
/// Progress: after each of worker 0's lines, the calling thread calls
/// done(n) with the number of lines finished, by any worker, since its last
/// call (n > 0), and once more after every worker has finished if any are
/// left; the calls add up to `count`. `done` runs on the calling thread
/// only, so it may print. A thread that can't be started leaves its range
/// to the calling thread, after worker 0's: the same calls, later.
template <class Each, class Done>
void ForEachLineInThreads(std::size_t count, int threads, const Each& each,
                          const Done& done) {
  if (threads < 1) threads = 1;
  // Lines finished by the other threads; each line is counted once, after
  // its call, and only the count is shared, so relaxed order suffices.
  std::atomic<std::size_t> finished_elsewhere{0};
  std::vector<std::thread> others;
  others.reserve(static_cast<std::size_t>(threads - 1));
  int started = 1;
  for (; started < threads; ++started) {
    const LineRange range = RangeOf(count, threads, started);
    try {
      others.emplace_back([&each, &finished_elsewhere, range, started] {
        for (std::size_t i = range.begin; i < range.end; ++i) {
          each(started, i);
          finished_elsewhere.fetch_add(1, std::memory_order_relaxed);
        }
      });
    } catch (const std::system_error&) {
      break;  // out of threads: the rest run here
    }
  }
  std::size_t finished_here = 0, reported = 0;
  auto run_here = [&](int worker) {
    const LineRange range = RangeOf(count, threads, worker);
    for (std::size_t i = range.begin; i < range.end; ++i) {
      each(worker, i);
      ++finished_here;
      const std::size_t finished =
          finished_here + finished_elsewhere.load(std::memory_order_relaxed);
      done(finished - reported);
      reported = finished;
    }
  };
  run_here(0);
  for (int worker = started; worker < threads; ++worker) run_here(worker);
  for (std::thread& thread : others) thread.join();
  if (reported < count) done(count - reported);
}

#endif  // VANTREL_TRIM_LINE_THREADS_H_
