#include "picture/hundredths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "testing/case_table.h"

namespace {

struct RoundCase {
  const char* name;
  double value;
  std::int64_t expected;
};

// Each value times 100 is worked out by hand; where that product is not a
// double, the comment gives the double it rounds to.
const RoundCase kRoundCases[] = {
    {"whole", 3.0, 300},
    {"two_decimals", 12.5, 1250},
    {"negative", -0.25, -25},
    // 0.125 * 100 = 12.5 exactly: the half goes away from zero.
    {"half_up", 0.125, 13},
    {"half_away_negative", -0.125, -13},
    // 1.005 is 1.00499999999999989...; times 100 it rounds to the double
    // 100.49999999999999 and so goes down, as the value it stands for does.
    {"below_half", 1.005, 100},
    {"negative_zero", -0.0, 0},
    {"tiny_negative", -0.004, 0},
    {"clamped_high", 1e300, kMaxHundredths},
    {"clamped_low", -1e300, -kMaxHundredths},
    {"infinity", std::numeric_limits<double>::infinity(), kMaxHundredths},
    {"minus_infinity", -std::numeric_limits<double>::infinity(),
     -kMaxHundredths},
    {"nan", std::numeric_limits<double>::quiet_NaN(), 0},
};

class ToHundredthsTest : public testing::TestWithParam<RoundCase> {};

TEST_P(ToHundredthsTest, RoundsToTheNearestHundredth) {
  EXPECT_EQ(ToHundredths(GetParam().value), GetParam().expected);
}

VANTREL_CASE_TABLE(ToHundredthsTest, RoundCase, kRoundCases);

struct TextCase {
  const char* name;
  std::int64_t hundredths;
  const char* expected;
};

const TextCase kTextCases[] = {
    {"zero", 0, "0"},
    {"whole", 300, "3"},
    {"one_decimal", 1250, "12.5"},
    {"two_decimals", 1234, "12.34"},
    {"leading_zero_decimal", 1205, "12.05"},
    {"below_one", 5, "0.05"},
    {"negative_below_one", -5, "-0.05"},
    {"negative", -12340, "-123.4"},
    {"largest", kMaxHundredths, "1000000000000"},
    {"most_negative_int64", std::numeric_limits<std::int64_t>::min(),
     "-92233720368547758.08"},
};

class AppendHundredthsTest : public testing::TestWithParam<TextCase> {};

TEST_P(AppendHundredthsTest, WritesAtMostTwoDecimals) {
  std::string out = "x";
  AppendHundredths(out, GetParam().hundredths);
  EXPECT_EQ(out, std::string("x") + GetParam().expected);
}

VANTREL_CASE_TABLE(AppendHundredthsTest, TextCase, kTextCases);

}  // namespace
