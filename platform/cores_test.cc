#include "platform/cores.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// However few processors the process may run on, it may use one core; and
// no more than the machine has.
TEST(UsableCoresTest, AtLeastOneAndNoMoreThanTheMachineHas) {
  const int all = UsableCores();
  EXPECT_GE(all, 1);
  if (std::thread::hardware_concurrency() != 0) {
    EXPECT_LE(all, static_cast<int>(std::thread::hardware_concurrency()));
  }
}

}  // namespace
