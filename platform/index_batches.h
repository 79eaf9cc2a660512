#ifndef VANTREL_PLATFORM_INDEX_BATCHES_H_
#define VANTREL_PLATFORM_INDEX_BATCHES_H_

// Work over indices [0, count) (a run's lines, the pieces of the trimmed
// file, the triangles being prepared) shared by threads in batches: runs
// of consecutive indices, each handed whole to one thread.

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

/// A batch of indices, [begin, end).
struct IndexBatch {
  std::size_t begin = 0;
  std::size_t end = 0;
};

/// The `batch`-th of `batches` batches that together cover [0, count) in
/// order; their sizes differ by one at most, the larger first. With more
/// batches than indices the last ones are empty.
IndexBatch BatchOf(std::size_t count, std::size_t batches, std::size_t batch);

/// The number of batches that ForEachInBatches cuts `count` indices into
/// for `threads` threads: one for one thread; else eight per thread (at
/// most one per index), handed out as the threads become free. The lines
/// of a real file are not alike (a part's edges crowd where its surfaces
/// do), so halves of equal length can take very different times; with
/// eight batches each, the threads finish within about an eighth of a
/// thread's share of one another.
std::size_t BatchCount(std::size_t count, int threads);

/// Calls each(worker, batch, i) once for every index i in [0, count). The
/// indices are cut into BatchCount(count, threads) batches, batch b being
/// BatchOf(count, batches, b); `threads` workers take the batches, each the
/// next one not yet taken when it is free, and run a batch's indices in
/// order. Worker 0 runs on the calling thread, each other on a thread of
/// its own. A worker's calls never overlap, nor do those of a batch, so
/// `each` may keep state per worker and per batch without locks; the
/// indices are independent of one another, so the workers share nothing
/// else (whatever `each` reads from all of them must be read-only
/// meanwhile).
///
/// Progress: after each index of worker 0's, the calling thread calls
/// done(n) with the number of indices finished since its last call (n >
/// 0): its own index, and the indices of the batches the other workers
/// have finished meanwhile; and once more after every worker has finished
/// if any are left; the calls add up to `count`. `done` runs on the calling
/// thread only, so it may print. Threads that can't be started leave their
/// share to the others.
template <class Each, class Done>
void ForEachInBatches(std::size_t count, int threads, const Each& each,
                      const Done& done) {
  if (threads < 1) threads = 1;
  const std::size_t batches = BatchCount(count, threads);
  // The next batch to take. Indices finished by the other threads, counted
  // a batch at a time: counted an index at a time, the count's cache line
  // would go back and forth between the threads on every index, a good
  // share of the time of the pass on two threads on a large part
  // (bench/README.md, "Threads"). Only the counts are shared (what a batch
  // writes is joined before it is read), so relaxed order suffices.
  std::atomic<std::size_t> next_batch{0};
  std::atomic<std::size_t> finished_elsewhere{0};
  auto work = [&](int worker, auto after_index, auto after_batch) {
    for (;;) {
      const std::size_t batch =
          next_batch.fetch_add(1, std::memory_order_relaxed);
      if (batch >= batches) return;
      const IndexBatch indices = BatchOf(count, batches, batch);
      for (std::size_t i = indices.begin; i < indices.end; ++i) {
        each(worker, batch, i);
        after_index();
      }
      after_batch(indices.end - indices.begin);
    }
  };
  std::vector<std::thread> others;
  others.reserve(static_cast<std::size_t>(threads - 1));
  for (int worker = 1; worker < threads; ++worker) {
    try {
      others.emplace_back([&work, &finished_elsewhere, worker] {
        work(worker, [] {}, [&finished_elsewhere](std::size_t indices) {
          finished_elsewhere.fetch_add(indices, std::memory_order_relaxed);
        });
      });
    } catch (const std::system_error&) {
      break;  // out of threads: those started, and this one, do the rest
    }
  }
  std::size_t finished_here = 0, reported = 0;
  work(0, [&] {
    ++finished_here;
    const std::size_t finished =
        finished_here + finished_elsewhere.load(std::memory_order_relaxed);
    done(finished - reported);
    reported = finished;
  }, [](std::size_t) {});
  for (std::thread& thread : others) thread.join();
  if (reported < count) done(count - reported);
}

#endif  // VANTREL_PLATFORM_INDEX_BATCHES_H_
