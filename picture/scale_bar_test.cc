#include "picture/scale_bar.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "testing/case_table.h"

namespace {

struct ScaleBarCase {
  const char* name;
  double pixels_per_unit;
  std::int64_t expected;  // hundredths of a unit
};

// Bars of at least 60 pixels.
const ScaleBarCase kCases[] = {
    // 2.2 pixels a unit: 20 units are 44 pixels, 50 are 110.
    {"between_steps", 2.2, 5000},
    // Exactly 60 pixels is long enough: 20 units at 3 pixels a unit.
    {"exactly_long_enough", 3.0, 2000},
    // 6000 pixels a unit: 0.01 units are 60 pixels, the shortest bar.
    {"shortest", 6000.0, 1},
    {"below_shortest", 1e9, 1},
    // 10 units at 6 pixels, 5 at 12, 1 at 60.
    {"ten", 6.0, 1000},
    {"five", 12.0, 500},
    {"one", 60.0, 100},
    // 10^12 units at 6e-11 pixels a unit are 60 pixels; less: no bar.
    {"longest", 6e-11, 100'000'000'000'000},
    {"beyond_longest", 5e-11, 0},
};

class ScaleBarTest : public testing::TestWithParam<ScaleBarCase> {};

TEST_P(ScaleBarTest, IsTheShortestRoundLengthLongEnough) {
  EXPECT_EQ(ScaleBarHundredths(GetParam().pixels_per_unit, 60.0),
            GetParam().expected);
}

VANTREL_CASE_TABLE(ScaleBarTest, ScaleBarCase, kCases);

}  // namespace
