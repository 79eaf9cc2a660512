#include "picture/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture/hundredths.h"
#include "testing/case_table.h"

namespace {

Bounds BoundsOf(const std::vector<Point3>& points) {
  Bounds bounds;
  for (const Point3& p : points) bounds.Add(p);
  return bounds;
}

// The box from (0, 0, 0) to (30, 10, 20): half-extents 15, 5 and 10. The
// drawings' widths, 15 + 15 + 10 half units, fill the 1440 pixels of the
// row at 36 pixels per half unit, 18 per unit; the tallest drawing, 10
// half units, is then 360 pixels, within the 600 allowed.
const Bounds kBox = BoundsOf({{30, 0, 20}, {0, 10, 0}, {5, 5, 5}});

struct ProjectCase {
  const char* name;
  Point3 point;
  GridPoint front, top, right;  // in hundredths of a pixel
};

const ProjectCase kProjectCases[] = {
    // The low corner: front and right at the top left (-y is up, so the
    // lowest y is at the top); in the top view the lowest z is the front,
    // at the bottom (20 units, 360 pixels).
    {"low_corner", {0, 0, 0}, {0, 0}, {0, 36000}, {0, 0}},
    // +x goes right in the front and top views; the right view sees x
    // end on.
    {"x", {30, 0, 0}, {54000, 0}, {54000, 36000}, {0, 0}},
    // +y goes down in the front and right views; the top view sees y end
    // on.
    {"y", {0, 10, 0}, {0, 18000}, {0, 36000}, {0, 18000}},
    // +z goes up in the top view (to the back) and right in the right
    // view; the front view sees z end on.
    {"z", {0, 0, 20}, {0, 0}, {0, 0}, {36000, 0}},
    // Fractions of a unit: 0.25 is 4.5 pixels, 0.5 is 9.
    {"fractions", {0.25, 0.5, 1}, {450, 900}, {450, 34200}, {1800, 900}},
};

class ProjectTest : public testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectTest, EachViewSeesTheModelFromItsSide) {
  const Layout layout = MakeLayout(kBox);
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

// Frames: 20 pixels of margin, 22 for the title, 8 of padding inside.
TEST(MakeLayoutTest, PlacesTheViewsInARowAtOneScale) {
  const Layout layout = MakeLayout(kBox);
  EXPECT_EQ(layout.scale, 36.0);
  // Front: a drawing 540 x 180 pixels.
  const ViewPlace& front = layout.views[kFront];
  EXPECT_EQ(front.frame.x, 2000);
  EXPECT_EQ(front.frame.y, 4200);
  EXPECT_EQ(front.frame_width, 55600);   // 540 + 2 * 8
  EXPECT_EQ(front.frame_height, 19600);  // 180 + 2 * 8
  EXPECT_EQ(front.origin.x, 2800);
  EXPECT_EQ(front.origin.y, 5000);
  // Top: 540 x 360 pixels.
  const ViewPlace& top = layout.views[kTop];
  EXPECT_EQ(top.frame.x, 59600);  // 20 + 556 + 20
  EXPECT_EQ(top.frame_width, 55600);
  EXPECT_EQ(top.frame_height, 37600);
  EXPECT_EQ(top.origin.x, 60400);
  EXPECT_EQ(top.origin.y, 5000);
  // Right: 360 x 180 pixels.
  const ViewPlace& right = layout.views[kRight];
  EXPECT_EQ(right.frame.x, 117200);  // 596 + 556 + 20
  EXPECT_EQ(right.frame_width, 37600);
  EXPECT_EQ(right.frame_height, 19600);
  EXPECT_EQ(right.origin.x, 118000);
  EXPECT_EQ(layout.width, 156800);  // 1172 + 376 + 20
  EXPECT_EQ(layout.height, 41800);  // 20 + 22 + 376
}

// A tall box, 10 by 40 by 10: the row would be 96 pixels per half unit,
// which makes the front view 1920 pixels tall; the height decides, 600
// pixels for 20 half units.
TEST(MakeLayoutTest, KeepsTheTallestViewWithinItsHeight) {
  const Layout layout = MakeLayout(BoundsOf({{0, 0, 0}, {10, 40, 10}}));
  EXPECT_EQ(layout.scale, 30.0);
  EXPECT_EQ(layout.views[kFront].frame_height, 61600);  // 600 + 2 * 8
  EXPECT_EQ(Project(layout, kRight, {0, 40, 10}).x, 15000);
}

// A model flat in z: the right view is a line, drawn in the middle of a
// frame as wide as a title needs (60 pixels and the padding).
TEST(MakeLayoutTest, GivesAFlatViewAFrameOfItsOwn) {
  const Layout layout = MakeLayout(BoundsOf({{0, 0, 7}, {10, 20, 7}}));
  EXPECT_EQ(layout.scale, 60.0);  // 10 half units are 600 pixels tall
  const ViewPlace& right = layout.views[kRight];
  EXPECT_EQ(right.frame_width, 7600);
  EXPECT_EQ(right.origin.x - right.frame.x, 3800);
  EXPECT_EQ(Project(layout, kRight, {5, 20, 7}).x, 0);
}

// The largest doubles: extents beyond the largest double are halved
// before they are taken, so everything stays finite and inside the views.
TEST(MakeLayoutTest, StaysFiniteForTheLargestCoordinates) {
  constexpr double kHuge = 1.7976931348623157e308;
  const Layout layout =
      MakeLayout(BoundsOf({{-kHuge, -kHuge, -kHuge}, {kHuge, kHuge, kHuge}}));
  const GridPoint far = Project(layout, kFront, {kHuge, kHuge, 0});
  EXPECT_EQ(far.x, 48000);
  EXPECT_EQ(far.y, 48000);
  EXPECT_EQ(Project(layout, kTop, {0, 0, 0}).y, 24000);
}

// A single point, or nothing at all, still gets three views.
TEST(MakeLayoutTest, DrawsASinglePoint) {
  const Layout point = MakeLayout(BoundsOf({{1, 2, 3}}));
  EXPECT_EQ(Project(point, kTop, {1, 2, 3}).x, 0);
  EXPECT_EQ(Project(point, kTop, {1, 2, 3}).y, 0);
  for (const Layout& layout : {point, MakeLayout(Bounds{})}) {
    EXPECT_EQ(layout.views[kTop].frame_width, 7600);
    EXPECT_EQ(layout.width, 30800);  // 20 + 3 * (76 + 20)
  }
}

}  // namespace
