// The split rule on small cases computed by hand: through the whole pass
// (the plain pass and the trimmer's of every width, on triangles), and
// through KeepPieces alone (on crossings made up, where the test's own
// points could not show the case).

#include "trim/split_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "testing/case_table.h"
#include "trim/plain_pass.h"
#include "trim/trimmer.h"

namespace {

using PieceCoordinates = std::array<double, 6>;

std::vector<PieceCoordinates> Coordinates(const std::vector<Segment>& pieces) {
  std::vector<PieceCoordinates> out;
  for (const Segment& s : pieces)
    out.push_back({s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z});
  return out;
}

// Floors in the plane y = h, large enough for every line here: facing +y
// (its positive side above), and facing -y.
Triangle Up(double h) { return {{-8, h, -8}, {-8, h, 24}, {24, h, -8}}; }
Triangle Down(double h) { return {{-8, h, -8}, {24, h, -8}, {-8, h, 24}}; }

// From P at y = 0 up to Q at y = 10, and back down.
const Segment kUp = {{0, 0, 0}, {0, 10, 0}};
const Segment kDown = {{0, 10, 0}, {0, 0, 0}};

// Each floor crosses x = z = 0 at y = h, exactly: its normal is (0, +-1024,
// 0), t = h / 10 rounds, and p + t (q - p) is (0, h, 0) for the h below.
struct SplitCase {
  const char* name;
  std::vector<Triangle> triangles;
  Segment line;
  CrossingRule rule;
  int crossings;
  std::vector<PieceCoordinates> expected;
};

constexpr CrossingRule kTouch = CrossingRule::kCrossOrTouch;
constexpr CrossingRule kCross = CrossingRule::kCrossOnly;

const SplitCase kSplitCases[] = {
    // One crossing gives what the default pass gives.
    {"one_crossing_q_side_goes", {Up(5)}, kUp, kTouch, 1, {{0, 0, 0, 0, 5, 0}}},
    {"one_crossing_p_side_goes", {Down(5)}, kUp, kTouch, 1,
     {{0, 5, 0, 0, 10, 0}}},
    // Entering at 2.5 (P side goes), leaving at 7.5 (Q side goes): the
    // middle stays, in either file order.
    {"enter_and_leave", {Down(2.5), Up(7.5)}, kUp, kTouch, 2,
     {{0, 2.5, 0, 0, 7.5, 0}}},
    {"enter_and_leave_reversed", {Up(7.5), Down(2.5)}, kUp, kTouch, 2,
     {{0, 2.5, 0, 0, 7.5, 0}}},
    // Behind a surface with its middle out: Q side goes at 2.5, P side at
    // 7.5. Both ends stay, whatever the file order.
    {"middle_out", {Up(2.5), Down(7.5)}, kUp, kTouch, 2,
     {{0, 0, 0, 0, 2.5, 0}, {0, 7.5, 0, 0, 10, 0}}},
    {"middle_out_reversed", {Down(7.5), Up(2.5)}, kUp, kTouch, 2,
     {{0, 0, 0, 0, 2.5, 0}, {0, 7.5, 0, 0, 10, 0}}},
    // The same, with Q below P: the order along the line runs down.
    {"middle_out_running_down", {Up(2.5), Down(7.5)}, kDown, kTouch, 2,
     {{0, 10, 0, 0, 7.5, 0}, {0, 2.5, 0, 0, 0, 0}}},
    {"enter_and_leave_running_down", {Down(2.5), Up(7.5)}, kDown, kTouch, 2,
     {{0, 7.5, 0, 0, 2.5, 0}}},
    // Two slabs: in at 1.25, out at 2.5, in at 6.25, out at 7.5.
    {"two_layers", {Up(7.5), Down(1.25), Up(2.5), Down(6.25)}, kUp, kTouch, 4,
     {{0, 1.25, 0, 0, 2.5, 0}, {0, 6.25, 0, 0, 7.5, 0}}},
    // Q side goes at each of 2.5, 5, 7.5: P up to the nearest.
    {"cascade", {Up(7.5), Up(2.5), Up(5)}, kUp, kTouch, 3,
     {{0, 0, 0, 0, 2.5, 0}}},
    // Through the shared edge of a quadrilateral's two triangles: two
    // crossings at one point, counted both.
    {"two_crossings_at_one_point",
     {{{-1, 5, -1}, {-1, 5, 1}, {1, 5, 1}}, {{-1, 5, -1}, {1, 5, 1}, {1, 5, -1}}},
     kUp,
     kTouch,
     2,
     {{0, 0, 0, 0, 5, 0}}},
    // Two faces back to back at one point: both sides go, nothing stays.
    {"both_sides_go_at_one_point", {Up(5), Down(5)}, kUp, kTouch, 2, {}},
    // Touching at an end. From the side that goes, the line is cut down to
    // the point where it touches, which has no length and is not written;
    // from the other side it stays whole. Only crossings: no crossing.
    {"start_on_floor_going_up", {Up(5)}, {{0, 5, 0}, {0, 10, 0}}, kTouch, 1,
     {}},
    {"start_on_floor_going_up_cross_only", {Up(5)}, {{0, 5, 0}, {0, 10, 0}},
     kCross, 0, {{0, 5, 0, 0, 10, 0}}},
    {"end_on_floor_from_above", {Up(5)}, {{0, 10, 0}, {0, 5, 0}}, kTouch, 1,
     {}},
    {"start_on_floor_going_down", {Up(5)}, {{0, 5, 0}, {0, 0, 0}}, kTouch, 1,
     {{0, 5, 0, 0, 0, 0}}},
    {"end_on_floor_from_below", {Up(5)}, {{0, 0, 0}, {0, 5, 0}}, kTouch, 1,
     {{0, 0, 0, 0, 5, 0}}},
    {"end_on_floor_from_below_cross_only", {Up(5)}, {{0, 0, 0}, {0, 5, 0}},
     kCross, 0, {{0, 0, 0, 0, 5, 0}}},
    // Only crossings: a touch among crossings cuts nothing. In at 2.5, out
    // at 7.5, and a floor facing up that the line's end touches at 10.
    {"touch_ignored_among_crossings_cross_only",
     {Down(2.5), Up(10), Up(7.5)},
     kUp,
     kCross,
     2,
     {{0, 2.5, 0, 0, 7.5, 0}}},
    // No crossing: the line as read.
    {"no_crossing", {Up(20), Down(-3)}, kUp, kTouch, 0, {{0, 0, 0, 0, 10, 0}}},
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

// The plain split and the trimmer's split at every width this processor
// runs give the pieces computed by hand.
TEST_P(SplitTest, KeepsThePiecesBetweenTheCuts) {
  const SplitCase& c = GetParam();
  LineCut cut;
  {
    SCOPED_TRACE("the plain split");
    EXPECT_EQ(PlainCut(c.triangles, c.line, CutMode::kSplit, c.rule, cut),
              c.crossings);
    EXPECT_EQ(Coordinates(cut.pieces), c.expected);
  }
  for (const int width : Trimmer::AvailableWidths()) {
    SCOPED_TRACE("width " + std::to_string(width));
    const Trimmer trimmer = *Trimmer::WithWidth(width, c.triangles, c.rule);
    // The same room, reused: nothing carries over from the line before.
    EXPECT_EQ(trimmer.Cut(c.line, CutMode::kSplit, cut), c.crossings);
    EXPECT_EQ(Coordinates(cut.pieces), c.expected);
  }
}

VANTREL_CASE_TABLE(SplitTest, SplitCase, kSplitCases);

// Where a single crossing applies, the split keeps the very point that
// shortening keeps: a crossing that rounds, t = 1/3.
TEST(SplitTest, OneCrossingKeepsTheShortenedEndToTheBit) {
  const std::vector<Triangle> triangles = {Up(1)};
  const Segment line = {{0.1, -1, 0.7}, {0.3, 2, -0.2}};
  LineCut shortened, split;
  PlainCut(triangles, line, CutMode::kShorten, kTouch, shortened);
  PlainCut(triangles, line, CutMode::kSplit, kTouch, split);
  ASSERT_EQ(split.pieces.size(), 1u);
  const PieceCoordinates got = Coordinates(split.pieces)[0];
  const PieceCoordinates want = Coordinates(shortened.pieces)[0];
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[k]),
              std::bit_cast<std::uint64_t>(want[k]))
        << "coordinate " << k;
  EXPECT_EQ(got[4], 1);  // the crossing, on the floor y = 1
}

// ---------------------------------------------------------- the rule alone

struct RuleCase {
  const char* name;
  Segment line;
  std::vector<Crossing> crossings;  // in the order of their triangles
  std::vector<PieceCoordinates> expected;
};

const RuleCase kRuleCases[] = {
    // A line without crossings is written as read, a point included.
    {"no_crossings_a_point", {{1, 2, 3}, {1, 2, 3}}, {}, {{1, 2, 3, 1, 2, 3}}},
    // Along x, and along z running down.
    {"middle_out_along_x",
     {{0, 1, 2}, {10, 1, 2}},
     {{{7, 1, 2}, kTrimP1}, {{3, 1, 2}, kTrimP2}},
     {{0, 1, 2, 3, 1, 2}, {7, 1, 2, 10, 1, 2}}},
    {"middle_out_along_z_running_down",
     {{0, 1, 10}, {0, 1, 0}},
     {{{0, 1, 3}, kTrimP1}, {{0, 1, 7}, kTrimP2}},
     {{0, 1, 10, 0, 1, 7}, {0, 1, 3, 0, 1, 0}}},
    // Crossings at one coordinate are one cut point, at the point of the
    // first in the order of the triangles; -0.0 and 0.0 are one coordinate.
    {"one_point_first_triangle_s_point",
     {{0, -5, 0}, {0, 5, 0}},
     {{{0.25, 0.0, 0}, kTrimP2}, {{0.5, -0.0, 0}, kTrimP2}},
     {{0, -5, 0, 0.25, 0, 0}}},
    {"one_point_first_triangle_s_point_other_order",
     {{0, -5, 0}, {0, 5, 0}},
     {{{0.5, -0.0, 0}, kTrimP2}, {{0.25, 0.0, 0}, kTrimP2}},
     {{0, -5, 0, 0.5, -0.0, 0}}},
    // Crossings beyond an end (an end snapped onto a plane): one of them
    // gives the default pass's line, reaching past the end.
    {"beyond_q", {{0, 0, 0}, {0, 10, 0}}, {{{0, 12, 0}, kTrimP2}},
     {{0, 0, 0, 0, 12, 0}}},
    {"before_p", {{0, 0, 0}, {0, 10, 0}}, {{{0, -2, 0}, kTrimP1}},
     {{0, -2, 0, 0, 10, 0}}},
    // A kept piece without length (P's coordinate on the axis) is not
    // written; a dropped one doesn't matter.
    {"leaving_at_p_s_coordinate",
     {{0, 0, 0}, {0, 10, 0}},
     {{{1e-9, 0, 0}, kTrimP2}},
     {}},
    {"entering_at_p_s_coordinate",
     {{0, 0, 0}, {0, 10, 0}},
     {{{1e-9, 0, 0}, kTrimP1}, {{0, 5, 0}, kTrimP2}},
     {{1e-9, 0, 0, 0, 5, 0}}},
};

class RuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, KeepsThePiecesBetweenTheCuts) {
  const RuleCase& c = GetParam();
  std::vector<CutOrder> order;
  std::vector<Segment> pieces = {{{9, 9, 9}, {9, 9, 9}}};  // appended to
  KeepPieces(c.line, c.crossings, order, pieces);
  ASSERT_FALSE(pieces.empty());
  pieces.erase(pieces.begin());
  const std::vector<PieceCoordinates> got = Coordinates(pieces);
  ASSERT_EQ(got, c.expected);
  // Signs of zeros too: each end is a point as found, to the bit.
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(std::signbit(got[i][k]), std::signbit(c.expected[i][k]))
          << "piece " << i << ", coordinate " << k;
}

VANTREL_CASE_TABLE(RuleTest, RuleCase, kRuleCases);

}  // namespace
