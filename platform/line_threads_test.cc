/*
 * Checks RangeOf and ChunksFor against counts worked out by hand, then runs ForEachLineInThreads
 * over each case's lines. The run records, per chunk, the lines it saw and, per worker, the thread
 * of each call, and sums the progress calls. The records are then compared with RangeOf's ranges
 * and with the rule that worker 0 runs on the calling thread.
 */
#include "platform/line_threads.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <thread>
#include <vector>

#include "testing/case_table.h"

namespace {

struct RangeCase {
  const char* name;
  std::size_t count;
  std::size_t parts;
  // One range per part, so its size must be at least `parts`, which the loop indexes by.
  std::vector<LineRange> ranges;  // worked out by hand
};

// For example, "remainder_goes_first": 10 lines in 3 parts gives base 3 and extra 1. Part 0 takes
// 4 lines, [0, 4), and part 1 starts at 1*3+1 = 4, giving [4, 7).
const RangeCase kRangeCases[] = {
    {"one_part", 5, 1, {{0, 5}}},
    {"even", 6, 2, {{0, 3}, {3, 6}}},
    {"remainder_goes_first", 10, 3, {{0, 4}, {4, 7}, {7, 10}}},
    {"two_left_over", 11, 3, {{0, 4}, {4, 8}, {8, 11}}},
    {"more_parts_than_lines", 2, 5, {{0, 1}, {1, 2}, {2, 2}, {2, 2}, {2, 2}}},
    {"no_lines", 0, 3, {{0, 0}, {0, 0}, {0, 0}}},
};

class RangeOfTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeOfTest, SplitsInOrder) {
  const RangeCase& c = GetParam();
  for (std::size_t part = 0; part < c.parts; ++part) {
    const LineRange got = RangeOf(c.count, c.parts, part);
    const LineRange& want = c.ranges[part];
    EXPECT_EQ(got.begin, want.begin) << "part " << part;
    EXPECT_EQ(got.end, want.end) << "part " << part;
  }
}

VANTREL_CASE_TABLE(RangeOfTest, RangeCase, kRangeCases);

struct ChunksCase {
  const char* name;
  std::size_t count;
  int threads;
  std::size_t chunks;
};

// Two threads give 16 chunks, more than 5 lines, so 5. Zero lines still give one empty chunk.
const ChunksCase kChunksCases[] = {
    {"one_thread_one_chunk", 1000, 1, 1},
    {"eight_per_thread", 1000, 2, 16},
    {"one_per_line_at_most", 5, 2, 5},
    {"no_lines", 0, 3, 1},
};

class ChunksForTest : public testing::TestWithParam<ChunksCase> {};

TEST_P(ChunksForTest, Count) {
  const ChunksCase& c = GetParam();
  EXPECT_EQ(ChunksFor(c.count, c.threads), c.chunks);
}

VANTREL_CASE_TABLE(ChunksForTest, ChunksCase, kChunksCases);

struct ThreadsCase {
  const char* name;
  std::size_t count;
  int threads;
};

// With 3 lines and 8 threads there are 3 chunks, so at least five workers take none and their ids
// stay empty. With no lines `done` is never called.
const ThreadsCase kThreadsCases[] = {
    {"one_thread", 100, 1},
    {"two_threads", 1001, 2},
    {"seven_threads", 500, 7},
    {"more_threads_than_lines", 3, 8},
    {"no_lines", 0, 4},
};

class ForEachLineInThreadsTest : public testing::TestWithParam<ThreadsCase> {};

// Every line is visited once, in the chunk whose range holds it, a chunk's
// lines in order; worker 0 on the calling thread, every other worker on one
// thread of its own; the progress calls come on the calling thread and add
// up to the count.
TEST_P(ForEachLineInThreadsTest, VisitsEveryLineOnceInItsChunk) {
  const ThreadsCase& c = GetParam();
  const std::size_t chunks = ChunksFor(c.count, c.threads);
  const std::size_t threads = static_cast<std::size_t>(c.threads);
  // A chunk is run by one worker only and a worker's calls never overlap, so no two threads append
  // to the same vector.
  std::vector<std::vector<std::size_t>> seen(chunks);
  std::vector<std::vector<std::thread::id>> ids(threads);
  std::size_t reported = 0;
  int bad_calls = 0;
  const std::thread::id caller = std::this_thread::get_id();
  ForEachLineInThreads(
      c.count, c.threads,
      [&](int worker, std::size_t chunk, std::size_t i) {
        seen[chunk].push_back(i);
        ids[static_cast<std::size_t>(worker)].push_back(
            std::this_thread::get_id());
      },
      [&](std::size_t n) {
        // A progress call of zero lines, or one off the calling thread, breaks the contract.
        if (n == 0 || std::this_thread::get_id() != caller) ++bad_calls;
        reported += n;
      });
  EXPECT_EQ(reported, c.count);
  EXPECT_EQ(bad_calls, 0);
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
    const LineRange range = RangeOf(c.count, chunks, chunk);
    std::vector<std::size_t> want;
    for (std::size_t i = range.begin; i < range.end; ++i) want.push_back(i);
    EXPECT_EQ(seen[chunk], want) << "chunk " << chunk;
  }
  for (std::size_t w = 0; w < threads; ++w) {
    for (const std::thread::id id : ids[w]) {
      EXPECT_EQ(id, ids[w][0]) << "worker " << w;
      // A worker's thread is the caller's exactly when it is worker 0.
      EXPECT_EQ(id == caller, w == 0) << "worker " << w;
    }
  }
}

VANTREL_CASE_TABLE(ForEachLineInThreadsTest, ThreadsCase, kThreadsCases);

}  // namespace
