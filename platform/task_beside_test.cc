#include "platform/task_beside.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// The task runs on a thread of its own, and what it writes is there to read
// once Wait() returns: the task takes long enough that a Wait() that
// returned early would find the values still missing.
TEST(TaskBesideThreadsTest, RunsOnItsOwnThreadAndIsWaitedFor) {
  std::thread::id task_thread;
  std::vector<int> written;
  TaskBeside task([&] {
    task_thread = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int i = 0; i < 1000; ++i) written.push_back(i);
  });
  task.Wait();
  EXPECT_NE(task_thread, std::this_thread::get_id());
  ASSERT_EQ(written.size(), 1000u);
  EXPECT_EQ(written.back(), 999);
  task.Wait();  // a second wait returns at once
}

// Leaving the scope waits too, so that a task never outlives what it
// writes to, whatever way the caller leaves (an error, say).
TEST(TaskBesideThreadsTest, LeavingTheScopeWaits) {
  bool done = false;
  {
    TaskBeside task([&done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      done = true;
    });
  }
  EXPECT_TRUE(done);
}

}  // namespace
