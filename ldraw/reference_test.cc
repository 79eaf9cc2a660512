#include "ldraw/reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "ldraw/scan.h"
#include "testing/case_table.h"

namespace {

using Numbers = std::array<double, 12>;

Numbers NumbersOf(const Transform& t) {
  return {t.x, t.y, t.z, t.a, t.b, t.c, t.d, t.e, t.f, t.g, t.h, t.i};
}

struct ReferenceCase {
  const char* name;
  std::string record;  // the whole record, type included
  bool is_reference;
  std::string expected_name;
  Numbers numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

const std::string kFields = "1 16 1 2 3 4 5 6 7 8 9 10 11 12";

const ReferenceCase kReferenceCases[] = {
    {"plain", kFields + " stud.dat\n", true, "stud.dat"},
    {"no_line_end", kFields + " stud.dat", true, "stud.dat"},
    {"crlf_line_end", kFields + " s\\3001s01.dat\r\n", true, "s\\3001s01.dat"},
    {"tabs_and_trailing_white_space", kFields + "\t \tStud.DAT \t\r\n", true,
     "Stud.DAT"},
    {"inner_spaces_kept", kFields + " my  part v2.dat  \n", true,
     "my  part v2.dat"},
    {"direct_colour", "1 0x2FF0000 1 2 3 4 5 6 7 8 9 10 11 12 x.dat\n", true,
     "x.dat"},
    {"number_forms",
     "1 16 -1.5 .25 1e1 0x1p3 +2 -0 1. 7 8.5 0 0 -1 48/x.dat\n", true,
     "48/x.dat", {-1.5, 0.25, 10, 8, 2, -0.0, 1, 7, 8.5, 0, 0, -1}},
    // A name that begins like a number is still the name: the numbers end
    // at the white space after the twelfth.
    {"name_like_a_number", kFields + " 1e5.dat\n", true, "1e5.dat"},
    {"name_ends_at_nul", kFields + " a.dat" + std::string(1, '\0') + "b\n",
     true, "a.dat"},
    // Not references.
    {"no_name", kFields + "\n", false, ""},
    {"only_white_space_after_numbers", kFields + " \t\r\n", false, ""},
    {"name_glued_to_last_number", kFields + "x.dat\n", false, ""},
    {"number_glued_to_name", "1 16 1 2 3 4 5 6 7 8 9 10 11 1.5x.dat\n", false,
     ""},
    {"missing_number", "1 16 1 2 3 4 5 6 7 8 9 10 11 x.dat\n", false, ""},
    {"malformed_number", "1 16 1 2 3 4 5 6 7 8 9 10 1,5 12 x.dat\n", false,
     ""},
    {"nan_number", "1 16 1 2 3 4 5 nan 7 8 9 10 11 12 x.dat\n", false, ""},
    {"infinite_number", "1 16 inf 2 3 4 5 6 7 8 9 10 11 12 x.dat\n", false,
     ""},
    {"overflowing_number", "1 16 1 2 3 4 5 6 7 8 9 10 11 1e999 x.dat\n",
     false, ""},
    {"colour_missing", "1 x.dat\n", false, ""},
    {"colour_is_text", "1 red 1 2 3 4 5 6 7 8 9 10 11 12 x.dat\n", false, ""},
    {"name_after_nul", kFields + std::string(1, '\0') + " x.dat\n", false, ""},
};

class ScanReferenceTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ScanReferenceTest, ReadsTheNumbersAndTheName) {
  const ReferenceCase& c = GetParam();
  // The type is read first, as the readers do, and fields end at a NUL.
  std::string_view fields(c.record.c_str(), std::strlen(c.record.c_str()));
  int type = 0;
  ASSERT_TRUE(ScanInt(fields, type));
  ASSERT_EQ(type, 1);
  Reference r;
  ASSERT_EQ(ScanReference(fields, r), c.is_reference);
  if (!c.is_reference) return;
  EXPECT_EQ(std::string(r.name), c.expected_name);
  const Numbers got = NumbersOf(r.transform);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(got[i], c.numbers[i]) << "number " << i;
    EXPECT_EQ(std::signbit(got[i]), std::signbit(c.numbers[i])) << i;
  }
}

VANTREL_CASE_TABLE(ScanReferenceTest, ReferenceCase, kReferenceCases);

// The order of the operations shows in the last bit. With a = b = c = 1 and
// x = 1, y = 2^-53, z = 2^-53 (and no translation): (x + y) + z rounds
// twice to 1 (each sum is a tie, rounded to the even 1), while x + (y + z)
// would give 1 + 2^-52. With a = 1 + 2^-52 and x = 1 + 2^-52, a fused
// multiply-add of a x + b y with b y = 2^-53 would keep the product's low
// bits: 1 + 2^-51 + 2^-104 + 2^-53 rounds up to 1 + 2^-51 + 2^-52, while
// the product rounded first (1 + 2^-51) plus 2^-53 is a tie that rounds to
// the even 1 + 2^-51.
TEST(Place, AddsInTheOrderWrittenWithEveryStepRounded) {
  const double tiny = std::ldexp(1.0, -53);
  const double ulp = std::ldexp(1.0, -52);
  Transform t;
  t.a = 1, t.b = 1, t.c = 1;
  t.d = 1 + ulp, t.e = 1, t.f = 0;
  t.g = 0, t.h = 0, t.i = 1;
  t.x = 0, t.y = 0, t.z = 5;
  const Point3 p = Place(t, Point3{1, tiny, tiny});
  EXPECT_EQ(p.x, 1.0);
  const Point3 q = Place(t, Point3{1 + ulp, tiny, 0});
  EXPECT_EQ(q.y, 1 + 2 * ulp);
  EXPECT_EQ(q.z, 5.0);
}

TEST(Place, TranslatesAfterTheMatrix) {
  // The matrix's rows (1 2 3), (4 5 6), (7 8 9) take (1, -1, 2) to
  // (1 - 2 + 6, 4 - 5 + 12, 7 - 8 + 18) = (5, 11, 17); the position
  // (10, 20, 30) then moves it to (15, 31, 47). Moving the point first
  // would give the matrix times (11, 19, 32): (145, 331, 517).
  const Transform t{10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Point3 p = Place(t, Point3{1, -1, 2});
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 31);
  EXPECT_EQ(p.z, 47);
}

struct DeterminantCase {
  const char* name;
  Transform t;
  double determinant;
};

const DeterminantCase kDeterminantCases[] = {
    {"identity", Transform{}, 1},
    {"scaled", Transform{5, 6, 7, 2, 0, 0, 0, 3, 0, 0, 0, 4}, 24},
    {"mirrored_x", Transform{0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0, 1}, -1},
    {"rows_swapped", Transform{0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1}, -1},
    // 1(5*10 - 6*8) - 2(4*10 - 6*7) + 3(4*8 - 5*7) = 2 + 4 - 9.
    {"full", Transform{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10}, -3},
    {"flat", Transform{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
};

class DeterminantTest : public testing::TestWithParam<DeterminantCase> {};

TEST_P(DeterminantTest, Computes) {
  EXPECT_EQ(Determinant(GetParam().t), GetParam().determinant);
}

VANTREL_CASE_TABLE(DeterminantTest, DeterminantCase, kDeterminantCases);

}  // namespace
