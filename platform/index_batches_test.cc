/*
 * Checks the batching in three layers. BatchOf is checked against splits worked out by hand,
 * BatchCount against its eight-per-thread rule and its limits, and ForEachInBatches end to end.
 * The last records each index by the batch that visited it and each worker's thread, then compares
 * both with what BatchOf and the calling thread predict.
 */
#include "platform/index_batches.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <thread>
#include <vector>

#include "testing/case_table.h"

namespace {

struct BatchCase {
  const char* name;
  std::size_t count;
  std::size_t batches;
  std::vector<IndexBatch> expected;  // worked out by hand
};

// In "two_left_over", 11 over 3 gives base 3 and extra 2, so batches 0 and 1 take 4 each and batch
// 2 starts at 2*3+2 = 8. In "more_batches_than_indices", base is 0 and extra 2, so batches 2 to 4
// all start and end at 2.
const BatchCase kBatchCases[] = {
    {"one_batch", 5, 1, {{0, 5}}},
    {"even", 6, 2, {{0, 3}, {3, 6}}},
    {"remainder_goes_first", 10, 3, {{0, 4}, {4, 7}, {7, 10}}},
    {"two_left_over", 11, 3, {{0, 4}, {4, 8}, {8, 11}}},
    {"more_batches_than_indices", 2, 5, {{0, 1}, {1, 2}, {2, 2}, {2, 2}, {2, 2}}},
    {"no_indices", 0, 3, {{0, 0}, {0, 0}, {0, 0}}},
};

class BatchOfTest : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchOfTest, SplitsInOrder) {
  const BatchCase& c = GetParam();
  for (std::size_t batch = 0; batch < c.batches; ++batch) {
    const IndexBatch got = BatchOf(c.count, c.batches, batch);
    const IndexBatch& want = c.expected[batch];
    EXPECT_EQ(got.begin, want.begin) << "batch " << batch;
    EXPECT_EQ(got.end, want.end) << "batch " << batch;
  }
}

VANTREL_CASE_TABLE(BatchOfTest, BatchCase, kBatchCases);

struct BatchCountCase {
  const char* name;
  std::size_t count;
  int threads;
  std::size_t batches;
};

// Two threads ask for 16 batches, but 5 indices allow only 5; no indices still give one batch,
// never zero.
const BatchCountCase kBatchCountCases[] = {
    {"one_thread_one_batch", 1000, 1, 1},
    {"eight_per_thread", 1000, 2, 16},
    {"one_per_index_at_most", 5, 2, 5},
    {"no_indices", 0, 3, 1},
};

class BatchCountTest : public testing::TestWithParam<BatchCountCase> {};

TEST_P(BatchCountTest, Count) {
  const BatchCountCase& c = GetParam();
  EXPECT_EQ(BatchCount(c.count, c.threads), c.batches);
}

VANTREL_CASE_TABLE(BatchCountTest, BatchCountCase, kBatchCountCases);

struct ThreadsCase {
  const char* name;
  std::size_t count;
  int threads;
};

// 1001 over 16 batches leaves a remainder, 3 indices leave most of 8 workers without a batch, and
// 0 indices leave worker 0 a single empty batch.
const ThreadsCase kThreadsCases[] = {
    {"one_thread", 100, 1},
    {"two_threads", 1001, 2},
    {"seven_threads", 500, 7},
    {"more_threads_than_indices", 3, 8},
    {"no_indices", 0, 4},
};

class ForEachInBatchesTest : public testing::TestWithParam<ThreadsCase> {};

// Every index is visited once, in the batch that holds it, a batch's
// indices in order; worker 0 on the calling thread, every other worker on one
// thread of its own; the progress calls come on the calling thread and add
// up to the count.
TEST_P(ForEachInBatchesTest, VisitsEveryIndexOnceInItsBatch) {
  const ThreadsCase& c = GetParam();
  const std::size_t batches = BatchCount(c.count, c.threads);
  const std::size_t threads = static_cast<std::size_t>(c.threads);
  // Writes to seen[batch] and ids[worker] need no lock: a batch's calls never overlap, nor do a
  // worker's, and neither outer vector is resized meanwhile.
  std::vector<std::vector<std::size_t>> seen(batches);
  std::vector<std::vector<std::thread::id>> ids(threads);
  std::size_t reported = 0;
  int bad_calls = 0;
  const std::thread::id caller = std::this_thread::get_id();
  ForEachInBatches(
      c.count, c.threads,
      [&](int worker, std::size_t batch, std::size_t i) {
        seen[batch].push_back(i);
        ids[static_cast<std::size_t>(worker)].push_back(
            std::this_thread::get_id());
      },
      [&](std::size_t n) {
        // A zero count or a call off the calling thread is tallied here and checked after the run.
        if (n == 0 || std::this_thread::get_id() != caller) ++bad_calls;
        reported += n;
      });
  EXPECT_EQ(reported, c.count);
  EXPECT_EQ(bad_calls, 0);
  for (std::size_t batch = 0; batch < batches; ++batch) {
    const IndexBatch indices = BatchOf(c.count, batches, batch);
    std::vector<std::size_t> want;
    for (std::size_t i = indices.begin; i < indices.end; ++i) want.push_back(i);
    // Matching the whole run at once checks that each index came once, in its own batch, in order.
    EXPECT_EQ(seen[batch], want) << "batch " << batch;
  }
  for (std::size_t w = 0; w < threads; ++w) {
    for (const std::thread::id id : ids[w]) {
      // All of a worker's calls must share its first call's thread, which is the caller's exactly
      // for worker 0; a worker that took no batch has no ids to check.
      EXPECT_EQ(id, ids[w][0]) << "worker " << w;
      EXPECT_EQ(id == caller, w == 0) << "worker " << w;
    }
  }
}

VANTREL_CASE_TABLE(ForEachInBatchesTest, ThreadsCase, kThreadsCases);

}  // namespace
