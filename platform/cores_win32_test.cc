#include "platform/cores.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The count follows the process's affinity, not the machine's processors:
// a process held to one processor (start /affinity 1) may use one core,
// however many the machine has.
TEST(UsableCoresTest, FollowsTheAffinityMask) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  const DWORD_PTR lowest = process & (~process + 1);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
  const int held = UsableCores();
  const int held_affinity = AffinityCores();
  SetProcessAffinityMask(GetCurrentProcess(), process);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(held_affinity, 1);
}

}  // namespace
