#include "ldraw/format_compact.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "ldraw/format.h"
#include "testing/case_table.h"

namespace {

struct CompactCase {
  const char* name;
  double value;
  std::string six_decimals;  // FormatFixed6's text, worked out by hand
  std::string compact;       // the same with the zeros after the point gone
};

std::string Zeros(int count) { return std::string(count, '0'); }

// Each six-decimal text was worked out from the exact binary value of the
// double (in the comment where it matters) by the two roundings FormatFixed6
// does; the compact text is that text with its trailing decimal zeros, then
// a bare point, removed by hand.
const CompactCase kCompactCases[] = {
    // What a part author writes.
    {"integer", 10.0, "10.000000", "10"},
    {"half", -4.5, "-4.500000", "-4.5"},
    {"zero", 0.0, "0.000000", "0"},
    {"negative_zero", -0.0, "0.000000", "0"},
    // Zeros before the point stay.
    {"hundred", 100.0, "100.000000", "100"},
    {"ten_pow_15", 1e15, "1000000000000000.000000", "1000000000000000"},
    // 1e23 = 99999999999999991611392: 17 digits, then zeros up to the point.
    {"ten_pow_23", 1e23, "99999999999999992000000.000000",
     "99999999999999992000000"},
    {"largest", std::numeric_limits<double>::max(),
     "17976931348623157" + Zeros(292) + ".000000",
     "17976931348623157" + Zeros(292)},
    // Zeros between the point and a digit stay.
    // 0.1 = 0.1000000000000000055511...
    {"one_tenth", 0.1, "0.100000", "0.1"},
    // 1e-5 = 0.0000100000000000000008180...
    {"hundred_thousandth", 1e-5, "0.000010", "0.00001"},
    {"many_digits", 123456789.5, "123456789.500000", "123456789.5"},
    // Nothing to remove: the sixth decimal is not 0.
    {"six_decimals_kept", 0.0078125, "0.007813", "0.007813"},
    {"integer_and_six_decimals", 12345678901.0078125, "12345678901.007813",
     "12345678901.007813"},
    // 123456789012.015625: the zero is beyond the 17th digit; it goes too.
    {"zero_past_17_digits", 123456789012.015625, "123456789012.015630",
     "123456789012.01563"},
    // 5e-7 + 1 ULP = 5.00000000000000083253e-7.
    {"one_millionth_from_rounding", 0x1.0c6f7a0b5ed8ep-21, "0.000001",
     "0.000001"},

    // Values below half a millionth round to zero; a negative one's "-0" is
    // written "0".
    // -0.0000004 = -3.99999999999999981899e-7.
    {"negative_below_half_millionth", -0.0000004, "-0.000000", "0"},
    // 5e-7 = 4.99999999999999977374e-7.
    {"half_millionth_below", 0.0000005, "0.000000", "0"},
    // -1e-7 = -9.99999999999999954748e-8.
    {"negative_tiny", -1e-7, "-0.000000", "0"},
    {"smallest_denormal_negative", -std::numeric_limits<double>::denorm_min(),
     "-0.000000", "0"},
    // -0.0000105 = -0.0000104999999999999994190: 17 digits end in ...99,
    // the seventh decimal is 4.
    {"negative_small", -0.0000105, "-0.000010", "-0.00001"},

    // Dropped digits that round away.
    // -2.5000001 = -2.50000009999999983634...
    {"digits_below_the_sixth", -2.5000001, "-2.500000", "-2.5"},
    // Rounding up carries into a new digit, leaving only zeros after the
    // point. 9.9999996 = 9.99999960000000065463...
    {"rounds_up_to_ten", 9.9999996, "10.000000", "10"},
    // -99.9999999 = -99.9999999000000059368...
    {"rounds_up_to_minus_hundred", -99.9999999, "-100.000000", "-100"},
    // 0.9999995 = 0.99999950000000004113...
    {"rounds_up_into_units", 0.9999995, "1.000000", "1"},
    // 999999.9999995 = 999999.999999499996192...: 17 digits
    // 999999.99999950000, then the seventh decimal 5 carries through.
    {"rounds_up_through_nines", 999999.9999995, "1000000.000000", "1000000"},
    // 1.95e-5 = 0.0000194999999999999996469...: 17 digits ...1950000..., the
    // seventh decimal 5 rounds up.
    {"rounds_up_to_one_zero", 1.95e-5, "0.000020", "0.00002"},

    // No point: kept as they are.
    {"infinity", std::numeric_limits<double>::infinity(), "inf", "inf"},
    {"negative_infinity", -std::numeric_limits<double>::infinity(), "-inf",
     "-inf"},
    {"nan", std::numeric_limits<double>::quiet_NaN(), "nan", "nan"},
};

class FormatCompactTest : public testing::TestWithParam<CompactCase> {};

TEST_P(FormatCompactTest, IsTheSixDecimalTextWithoutTrailingZeros) {
  const CompactCase& c = GetParam();
  char six[kFixed6BufferSize];
  ASSERT_EQ(std::string(six, FormatFixed6(c.value, six)), c.six_decimals);
  // Fill the buffer so that a byte written past the returned length shows.
  char out[kFixed6BufferSize];
  std::memset(out, '#', sizeof out);
  const std::size_t length = FormatCompact(c.value, out);
  ASSERT_LE(length, c.six_decimals.size());
  EXPECT_EQ(std::string(out, length), c.compact);
  // The six-decimal text is written first; nothing goes past it.
  EXPECT_EQ(out[c.six_decimals.size()], '#');
}

VANTREL_CASE_TABLE(FormatCompactTest, CompactCase, kCompactCases);

}  // namespace
