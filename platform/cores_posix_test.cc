#include "platform/cores.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

// The count follows the process's affinity, not the machine's processors:
// a process held to one processor (taskset -c 0) may use one core, however
// many the machine has.
TEST(UsableCoresTest, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int held = UsableCores();
  const int held_affinity = AffinityCores();
  sched_setaffinity(0, sizeof saved, &saved);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(held_affinity, 1);
}

}  // namespace
