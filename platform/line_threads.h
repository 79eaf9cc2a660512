#ifndef VANTREL_PLATFORM_LINE_THREADS_H_
#define VANTREL_PLATFORM_LINE_THREADS_H_

// Work over a run's lines, or anything else counted like them (the pieces
// of the trimmed file), shared by threads in runs of consecutive indices.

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
LineRange RangeOf(std::size_t count, std::size_t parts, std::size_t part);

/// The number of runs of consecutive lines ("chunks") that
/// ForEachLineInThreads cuts `count` lines into for `threads` threads: one
/// for one thread; else eight per thread (at most one per line), handed out
/// as the threads become free. The lines of a real file are not alike (a
/// part's edges crowd where its surfaces do), so halves of equal length can
/// take very different times; with eight runs each, the threads finish
/// within about an eighth of a thread's share of one another.
std::size_t ChunksFor(std::size_t count, int threads);

/// Calls each(worker, chunk, i) once for every line i in [0, count). The
/// lines are cut into ChunksFor(count, threads) chunks, chunk c being
/// RangeOf(count, chunks, c); `threads` workers take the chunks, each the
/// next one not yet taken when it is free, and run a chunk's lines in
/// order. Worker 0 runs on the calling thread, each other on a thread of
/// its own. A worker's calls never overlap, nor do those of a chunk, so
/// `each` may keep state per worker and per chunk without locks; the lines
/// are independent of one another, so the workers share nothing else
/// (whatever `each` reads from all of them must be read-only meanwhile).
///
/// Progress: after each line of worker 0's, the calling thread calls
/// done(n) with the number of lines finished since its last call (n > 0):
/// its own line, and the lines of the chunks the other workers have
/// finished meanwhile; and once more after every worker has finished if any are
/// left; the calls add up to `count`. `done` runs on the calling thread
/// only, so it may print. Threads that can't be started leave their share
/// to the others.
template <class Each, class Done>
void ForEachLineInThreads(std::size_t count, int threads, const Each& each,
                          const Done& done) {
  if (threads < 1) threads = 1;
  const std::size_t chunks = ChunksFor(count, threads);
  // The next chunk to take. Lines finished by the other threads, counted
  // a chunk at a time: counted a line at a time, the count's cache line
  // would go back and forth between the threads on every line, a sixth of
  // the time of the pass on two threads on a large part. Only the
  // counts are shared (what a chunk writes is joined before it is read),
  // so relaxed order suffices.
  std::atomic<std::size_t> next_chunk{0};
  std::atomic<std::size_t> finished_elsewhere{0};
  auto run = [&](int worker, auto after_line, auto after_chunk) {
    for (;;) {
      const std::size_t chunk =
          next_chunk.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= chunks) return;
      const LineRange range = RangeOf(count, chunks, chunk);
      for (std::size_t i = range.begin; i < range.end; ++i) {
        each(worker, chunk, i);
        after_line();
      }
      after_chunk(range.end - range.begin);
    }
  };
  std::vector<std::thread> others;
  others.reserve(static_cast<std::size_t>(threads - 1));
  for (int worker = 1; worker < threads; ++worker) {
    try {
      others.emplace_back([&run, &finished_elsewhere, worker] {
        run(worker, [] {}, [&finished_elsewhere](std::size_t lines) {
          finished_elsewhere.fetch_add(lines, std::memory_order_relaxed);
        });
      });
    } catch (const std::system_error&) {
      break;  // out of threads: those started, and this one, do the rest
    }
  }
  std::size_t finished_here = 0, reported = 0;
  run(0, [&] {
    ++finished_here;
    const std::size_t finished =
        finished_here + finished_elsewhere.load(std::memory_order_relaxed);
    done(finished - reported);
    reported = finished;
  }, [](std::size_t) {});
  for (std::thread& thread : others) thread.join();
  if (reported < count) done(count - reported);
}

#endif  // VANTREL_PLATFORM_LINE_THREADS_H_
