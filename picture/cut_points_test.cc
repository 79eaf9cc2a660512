#include "picture/cut_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "testing/case_table.h"

namespace {

// The line from (0, 0, 0) to (0, 10, 0).
const Segment kRead = {{0, 0, 0}, {0, 10, 0}};

struct CutCase {
  const char* name;
  std::vector<Segment> pieces;
  std::vector<Point3> expected;
};

const CutCase kCutCases[] = {
    {"written_as_read", {kRead}, {}},
    {"second_end_cut", {{{0, 0, 0}, {0, 4, 0}}}, {{0, 4, 0}}},
    {"first_end_cut", {{{0, 4, 0}, {0, 10, 0}}}, {{0, 4, 0}}},
    {"both_ends_cut", {{{0, 2, 0}, {0, 7, 0}}}, {{0, 2, 0}, {0, 7, 0}}},
    // Cut down to the first end, where it touches: the second end moved.
    {"cut_to_the_first_end", {{{0, 0, 0}, {0, 0, 0}}}, {{0, 0, 0}}},
    // The middle gone: two pieces, one cut each.
    {"middle_gone",
     {{{0, 0, 0}, {0, 3, 0}}, {{0, 6, 0}, {0, 10, 0}}},
     {{0, 3, 0}, {0, 6, 0}}},
    {"nothing_written", {}, {}},
    // A zero of the other sign is another coordinate.
    {"negative_zero", {{{-0.0, 0, 0}, {0, 10, 0}}}, {{-0.0, 0, 0}}},
};

class CutPointsTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutPointsTest, MarksEveryEndThatMoved) {
  std::vector<Point3> cuts = {{9, 9, 9}};  // kept: the points are appended
  AppendCutPoints(kRead, GetParam().pieces, cuts);
  std::vector<Point3> expected = {{9, 9, 9}};
  expected.insert(expected.end(), GetParam().expected.begin(),
                  GetParam().expected.end());
  ASSERT_EQ(cuts.size(), expected.size());
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    EXPECT_EQ(cuts[i].x, expected[i].x) << i;
    EXPECT_EQ(std::signbit(cuts[i].x), std::signbit(expected[i].x)) << i;
    EXPECT_EQ(cuts[i].y, expected[i].y) << i;
    EXPECT_EQ(cuts[i].z, expected[i].z) << i;
  }
}

VANTREL_CASE_TABLE(CutPointsTest, CutCase, kCutCases);

}  // namespace
