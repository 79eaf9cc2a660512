/*
 * Checks RangeOf and ForEachLineInThreads against hand-worked tables, each row run as a named case
 * through VANTREL_CASE_TABLE. The range test compares every part's bounds with the table. The
 * threads test records, per worker, the lines it visited and the thread it ran on, and sums the
 * progress calls. It then rebuilds each worker's expected lines from RangeOf.
 */
#include "trim/line_threads.h"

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
  int parts;
  std::vector<LineRange> ranges;  // worked out by hand
};

// For example, 11 lines in 3 parts: base 3, extra 2, so parts 0 and 1 take 4 lines each and part 2
// starts at 2 * 3 + 2 = 8.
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
  for (int part = 0; part < c.parts; ++part) {
    const LineRange got = RangeOf(c.count, c.parts, part);
    // The table must hold one range per part, or this index runs past its end.
    const LineRange& want = c.ranges[static_cast<std::size_t>(part)];
    EXPECT_EQ(got.begin, want.begin) << "part " << part;
    EXPECT_EQ(got.end, want.end) << "part " << part;
  }
}

VANTREL_CASE_TABLE(RangeOfTest, RangeCase, kRangeCases);

struct ThreadsCase {
  const char* name;
  std::size_t count;
  int threads;
};

// With 0 lines no progress call comes at all, and the sum stays 0.
const ThreadsCase kThreadsCases[] = {
    {"one_thread", 100, 1},
    {"two_threads", 1001, 2},
    {"seven_threads", 50, 7},
    {"more_threads_than_lines", 3, 8},
    {"no_lines", 0, 4},
};

class ForEachLineInThreadsTest : public testing::TestWithParam<ThreadsCase> {};

// Every line is visited once, by the worker whose range holds it, in order
// within the range; the progress calls come on the calling thread and add
// up to the count.
TEST_P(ForEachLineInThreadsTest, VisitsEveryLineOnceByItsWorker) {
  const ThreadsCase& c = GetParam();
  std::vector<std::vector<std::size_t>> seen(
      static_cast<std::size_t>(c.threads));
  // Each worker writes only its own slot of seen and ids, so no lock is needed; they are read only
  // after the call has joined every thread.
  std::vector<std::thread::id> ids(static_cast<std::size_t>(c.threads));
  std::size_t reported = 0;
  int bad_calls = 0;
  const std::thread::id caller = std::this_thread::get_id();
  ForEachLineInThreads(
      c.count, c.threads,
      [&](int worker, std::size_t i) {
        seen[static_cast<std::size_t>(worker)].push_back(i);
        ids[static_cast<std::size_t>(worker)] = std::this_thread::get_id();
      },
      [&](std::size_t n) {
        // A zero report or one off the calling thread counts as bad; the sum checks that the calls
        // add up to the count.
        if (n == 0 || std::this_thread::get_id() != caller) ++bad_calls;
        reported += n;
      });
  EXPECT_EQ(reported, c.count);
  EXPECT_EQ(bad_calls, 0);
  for (int w = 0; w < c.threads; ++w) {
    const LineRange range = RangeOf(c.count, c.threads, w);
    std::vector<std::size_t> want;
    for (std::size_t i = range.begin; i < range.end; ++i) want.push_back(i);
    EXPECT_EQ(seen[static_cast<std::size_t>(w)], want) << "worker " << w;
    // Worker 0 is the calling thread; the others are threads of their own.
    if (!want.empty()) {
      EXPECT_EQ(ids[static_cast<std::size_t>(w)] == caller, w == 0)
          << "worker " << w;
    }
  }
}

VANTREL_CASE_TABLE(ForEachLineInThreadsTest, ThreadsCase, kThreadsCases);

}  // namespace
