#include "platform/cores.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

// The count follows the process's affinity, not the machine's processors:
// a process held to one processor (taskset -c 0, start /affinity 1) may use
// one core, however many the machine has.
TEST(UsableCoresTest, FollowsTheAffinityMask) {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  const DWORD_PTR lowest = process & (~process + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
  const int held = UsableCores();
  SetProcessAffinityMask(GetCurrentProcess(), process);
#else
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int held = UsableCores();
  sched_setaffinity(0, sizeof saved, &saved);
#endif
  EXPECT_EQ(held, 1);
  const int all = UsableCores();
  EXPECT_GE(all, 1);
  if (std::thread::hardware_concurrency() != 0) {
    EXPECT_LE(all, static_cast<int>(std::thread::hardware_concurrency()));
  }
}

}  // namespace
