#include "picture/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "picture/hundredths.h"
#include "testing/case_table.h"

namespace {

Bounds BoundsOf(const std::vector<Point3>& points) {
  Bounds bounds;
  for (const Point3& p : points) bounds.Add(p);
  return bounds;
}

// The room the arrangements have, in pixels: 1400 wide less a margin of
// 20 and, for each column, 16 of padding and a margin; 800 high less a
// margin and, for each row, 22 for the title, 16 and a margin. So a row of
// three views has 1272 by 722 pixels for its drawings, the third-angle
// arrangement 1308 by 664, a column 1344 by 606.

// A cube of 40 units, half-extents 20: in a row the drawings' widths, 60
// half units, fill 1272 pixels at 21.2 pixels per half unit (10.6 per
// unit), 424 pixels a side; top above front and right would have 664 / 40
// = 16.6, a column 606 / 60 = 10.1.
const Bounds kCube = BoundsOf({{40, 0, 40}, {0, 40, 0}, {5, 5, 5}});

struct ProjectCase {
  const char* name;
  Point3 point;
  GridPoint front, top, right;  // in hundredths of a pixel
};

const ProjectCase kProjectCases[] = {
    // The low corner: front and right at the top left (-y is up, so the
    // lowest y is at the top); in the top view the lowest z is the front,
    // at the bottom (40 units, 424 pixels).
    {"low_corner", {0, 0, 0}, {0, 0}, {0, 42400}, {0, 0}},
    // +x goes right in the front and top views; the right view sees x
    // end on.
    {"x", {40, 0, 0}, {42400, 0}, {42400, 42400}, {0, 0}},
    // +y goes down in the front and right views; the top view sees y end
    // on.
    {"y", {0, 40, 0}, {0, 42400}, {0, 42400}, {0, 42400}},
    // +z goes up in the top view (to the back) and right in the right
    // view; the front view sees z end on.
    {"z", {0, 0, 40}, {0, 0}, {0, 0}, {42400, 0}},
    // Fractions of a unit: 0.25 is 2.65 pixels, 0.5 is 5.3.
    {"fractions", {0.25, 0.5, 1}, {265, 530}, {265, 41340}, {1060, 530}},
};

class ProjectTest : public testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectTest, EachViewSeesTheModelFromItsSide) {
  const Layout layout = MakeLayout(kCube);
  const ProjectCase& c = GetParam();
  const GridPoint got[kViewCount] = {Project(layout, kFront, c.point),
                                     Project(layout, kTop, c.point),
                                     Project(layout, kRight, c.point)};
  const GridPoint expected[kViewCount] = {c.front, c.top, c.right};
  for (int v = 0; v < kViewCount; ++v) {
    EXPECT_EQ(got[v].x, expected[v].x) << "view " << v;
    EXPECT_EQ(got[v].y, expected[v].y) << "view " << v;
  }
}

VANTREL_CASE_TABLE(ProjectTest, ProjectCase, kProjectCases);

void ExpectPlace(const Layout& layout, View view, GridPoint frame,
                 std::int64_t width, std::int64_t height, GridPoint origin) {
  const ViewPlace& place = layout.views[view];
  EXPECT_EQ(place.frame, frame) << "view " << view;
  EXPECT_EQ(place.frame_width, width) << "view " << view;
  EXPECT_EQ(place.frame_height, height) << "view " << view;
  EXPECT_EQ(place.origin, origin) << "view " << view;
}

// Frames: 20 pixels of margin, 22 for the title, 8 of padding inside.
TEST(MakeLayoutTest, PlacesACubesViewsInARowAtOneScale) {
  const Layout layout = MakeLayout(kCube);
  EXPECT_EQ(layout.arrangement, Arrangement::kRow);
  EXPECT_DOUBLE_EQ(layout.scale, 21.2);
  for (const double s : layout.axis_scale) EXPECT_EQ(s, layout.scale);
  // Frames of 424 + 16 pixels, 20 apart: 20 + 3 * 460 = 1400 wide.
  ExpectPlace(layout, kFront, {2000, 4200}, 44000, 44000, {2800, 5000});
  ExpectPlace(layout, kTop, {48000, 4200}, 44000, 44000, {48800, 5000});
  ExpectPlace(layout, kRight, {94000, 4200}, 44000, 44000, {94800, 5000});
  EXPECT_EQ(layout.width, 140000);
  EXPECT_EQ(layout.height, 48200);  // 20 + 22 + 440
}

// Half-extents 50, 16 and 24: top above front, beside it right, makes the
// views' height, 24 + 16 half units, fill 664 pixels at 16.6 pixels per
// half unit, while their width, 50 + 24 half units, takes 1228 of 1308. A
// row would have 1272 / 124, about 10.3, a column 606 / 56, about 10.8.
TEST(MakeLayoutTest, StandsTopAboveFrontWhenThatDrawsLarger) {
  const Layout layout = MakeLayout(BoundsOf({{0, 0, 0}, {100, 32, 48}}));
  EXPECT_EQ(layout.arrangement, Arrangement::kThirdAngle);
  EXPECT_DOUBLE_EQ(layout.scale, 16.6);
  // Drawings: top 830 x 398.4, front 830 x 265.6, right 398.4 x 265.6.
  ExpectPlace(layout, kTop, {2000, 4200}, 84600, 41440, {2800, 5000});
  // The second row: 42 + 414.4 + 20 + 22.
  ExpectPlace(layout, kFront, {2000, 49840}, 84600, 28160, {2800, 50640});
  ExpectPlace(layout, kRight, {88600, 49840}, 41440, 28160, {89400, 50640});
  EXPECT_EQ(layout.width, 132040);   // 886 + 414.4 + 20
  EXPECT_EQ(layout.height, 78000);   // 498.4 + 281.6
}

// A long, flat part, 620 by 20 by 420 units, like a baseplate: at the
// scale that fits, 464 / 210 pixels per half unit (top above front, the
// top view 464 pixels tall), its 20 units of height would be 22 pixels.
// Height alone is drawn longer, to 200 pixels, in the front and right
// views, about 9.05 times; no view is thinner than 200 pixels, and all
// fit 1400 pixels. A thinner part, 2 units, would need 90 times: it is
// drawn 20 times (44.19 pixels) in the middle of a frame of 200.
TEST(MakeLayoutTest, DrawsALongFlatPartsHeightLonger) {
  struct Case {
    double height;
    std::int64_t drawn;  // the height drawn, hundredths
  };
  for (const Case c : {Case{20, 20000}, Case{2, 4419}}) {
    const Layout layout =
        MakeLayout(BoundsOf({{-310, 0, -210}, {310, c.height, 210}}));
    EXPECT_EQ(layout.arrangement, Arrangement::kThirdAngle) << c.height;
    EXPECT_DOUBLE_EQ(layout.scale, 464.0 / 210.0) << c.height;
    EXPECT_EQ(layout.axis_scale[0], layout.scale);
    EXPECT_EQ(layout.axis_scale[2], layout.scale);
    EXPECT_EQ(Project(layout, kFront, {310, c.height, 0}).y, c.drawn);
    EXPECT_EQ(Project(layout, kRight, {0, c.height, 210}).y, c.drawn);
    EXPECT_EQ(Project(layout, kTop, {310, c.height, -210}).y, 46400);
    for (const ViewPlace& place : layout.views) {
      EXPECT_GE(place.frame_width, 21600) << c.height;  // 200 + 2 * 8
      EXPECT_GE(place.frame_height, 21600) << c.height;
    }
    EXPECT_LE(layout.width, 140000) << c.height;
    // The front view's drawing stands in the middle of its frame.
    const ViewPlace& front = layout.views[kFront];
    EXPECT_EQ(front.origin.y - front.frame.y, (21600 - c.drawn) / 2);
  }
  EXPECT_DOUBLE_EQ(
      MakeLayout(BoundsOf({{-310, 0, -210}, {310, 20, 210}})).axis_scale[1],
      20.0);
}

// A model flat in z, 10 by 20 units: in a row, at 722 / 10 pixels per
// half unit, the front view is 361 by 722 pixels; the right and top views
// see it edge on, a line in the middle of a frame of 200.
TEST(MakeLayoutTest, GivesAFlatViewAFrameOfItsOwn) {
  const Layout layout = MakeLayout(BoundsOf({{0, 0, 7}, {10, 20, 7}}));
  EXPECT_EQ(layout.arrangement, Arrangement::kRow);
  EXPECT_DOUBLE_EQ(layout.scale, 72.2);
  EXPECT_EQ(layout.axis_scale[2], layout.scale);  // nothing to draw longer
  ExpectPlace(layout, kFront, {2000, 4200}, 37700, 73800, {2800, 5000});
  // 20 + 377 + 20; the line 108 pixels into frames of 216.
  ExpectPlace(layout, kTop, {41700, 4200}, 37700, 21600, {42500, 15000});
  ExpectPlace(layout, kRight, {81400, 4200}, 21600, 73800, {92200, 5000});
  EXPECT_EQ(Project(layout, kRight, {5, 20, 7}).x, 0);
}

// The largest doubles: extents beyond the largest double are halved
// before they are taken, so everything stays finite and inside the views:
// in a row, 1272 pixels for three extents of the largest double each.
TEST(MakeLayoutTest, StaysFiniteForTheLargestCoordinates) {
  constexpr double kHuge = std::numeric_limits<double>::max();
  const Layout layout =
      MakeLayout(BoundsOf({{-kHuge, -kHuge, -kHuge}, {kHuge, kHuge, kHuge}}));
  EXPECT_EQ(layout.arrangement, Arrangement::kRow);
  const GridPoint far = Project(layout, kFront, {kHuge, kHuge, 0});
  EXPECT_EQ(far.x, 42400);
  EXPECT_EQ(far.y, 42400);
  EXPECT_EQ(Project(layout, kTop, {0, 0, 0}).y, 21200);
}

// A single point, or nothing at all, still gets three views, of 200
// pixels, the point in the middle of each.
TEST(MakeLayoutTest, DrawsASinglePoint) {
  const Layout point = MakeLayout(BoundsOf({{1, 2, 3}}));
  EXPECT_EQ(Project(point, kTop, {1, 2, 3}).x, 0);
  EXPECT_EQ(Project(point, kTop, {1, 2, 3}).y, 0);
  for (const Layout& layout : {point, MakeLayout(Bounds{})}) {
    ExpectPlace(layout, kTop, {25600, 4200}, 21600, 21600, {36400, 15000});
    EXPECT_EQ(layout.width, 72800);  // 20 + 3 * (216 + 20)
  }
}

struct FitCase {
  const char* name;
  std::vector<double> extents;
  double room;
  double expected;
};

// Minimum size 100 throughout but for the first two.
const FitCase kFitCases[] = {
    {"nothing_positive", {0, 0}, 1000, std::numeric_limits<double>::infinity()},
    {"minimums_too_long", {5, 5, 5}, 29, 0},
    // 10 * 10 + 20 * 10 = 300.
    {"all_past_their_minimum", {10, 20}, 300, 10},
    // 100 * 10 + 100 (1 * 10 is below its minimum) = 1100.
    {"one_at_its_minimum", {100, 1}, 1100, 10},
    {"zero_at_its_minimum", {0, 100}, 1100, 10},
    // With only the longest past its minimum, s would be 400 / 30, which
    // puts 20 past its minimum too: 30 * 10 + 20 * 10 + 100 = 600.
    {"two_past_their_minimum", {1, 30, 20}, 600, 10},
};

class FitScaleTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitScaleTest, FindsTheLargestScaleThatFits) {
  const FitCase& c = GetParam();
  const double min_size = c.room < 100 ? 10 : 100;
  EXPECT_DOUBLE_EQ(FitScale(c.extents.data(), static_cast<int>(c.extents.size()),
                            c.room, min_size),
                   c.expected);
}

VANTREL_CASE_TABLE(FitScaleTest, FitCase, kFitCases);

}  // namespace
