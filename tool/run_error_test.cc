/*
 * Checks TooMany for triangles and lines, each at 1000 and at the lifted limit, through a table of
 * cases, and checks that a file error from CantCreate carries no hint.
 */
#include "tool/run_error.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "testing/case_table.h"

namespace {

// A limit exceeded: the message, and the limit with the way past it.
struct TooManyCase {
  const char* name;
  const char* items;
  const char* file;
  std::size_t limit;
  // The exact text expected, trailing newlines included.
  std::string message;
  std::string hint;
};

// The rows at 10,000,000 match kLiftedLimit, so their hints stop at the limit with no --no-limits
// clause.
const TooManyCase kTooManyCases[] = {
    {"triangles", "triangles", "file 1", 1000,
     "Too many triangles in file 1\n",
     "At most 1000 triangles; --no-limits allows 10000000\n"},
    {"triangles_lifted", "triangles", "file 1", 10'000'000,
     "Too many triangles in file 1\n", "At most 10000000 triangles\n"},
    {"lines", "lines", "file 2", 1000, "Too many lines in file 2\n",
     "At most 1000 lines; --no-limits allows 10000000\n"},
    {"lines_lifted", "lines", "file 2", 10'000'000,
     "Too many lines in file 2\n", "At most 10000000 lines\n"},
};

class TooManyTest : public testing::TestWithParam<TooManyCase> {};

TEST_P(TooManyTest, GivesTheLimitAsItsHint) {
  const TooManyCase& c = GetParam();
  const RunError error = TooMany(c.items, c.file, c.limit);
  EXPECT_EQ(error.message, c.message);
  EXPECT_EQ(error.hint, c.hint);
  EXPECT_EQ(error.code, kExitLimit);
}

VANTREL_CASE_TABLE(TooManyTest, TooManyCase, kTooManyCases);

// CantCreate goes through FileError, which gives "<what>\n<path>\n" and leaves the hint at its
// empty default.
TEST(FileErrorTest, HasNoHint) {
  const RunError error = CantCreate("out.ldr");
  EXPECT_EQ(error.message, "Can't create file\nout.ldr\n");
  EXPECT_EQ(error.hint, "");
  EXPECT_EQ(error.code, kExitFile);
}

}  // namespace
