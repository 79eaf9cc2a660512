#include "trim/crossed_triangles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two lines along y, through x = 0 and x = 10, and a triangle each crosses
// in the plane y = 0; the second triangle is crossed by both.
const LineRecord kLineAt0 = {{{0, -5, 0}, {0, 5, 0}}};
const LineRecord kLineAt10 = {{{10, -5, 0}, {10, 5, 0}}};
const Triangle kCrossedAt0 = {{-1, 0, -1}, {-1, 0, 3}, {3, 0, -1}};
const Triangle kCrossedByBoth = {{-1, 0, -1}, {-1, 0, 3}, {20, 0, -1}};
// Far from both.
const Triangle kFar = {{100, 100, 100}, {101, 100, 100}, {100, 100, 101}};
// No plane: the trimmer leaves it out, and so counts the others without it.
const Triangle kNoPlane = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};

bool Same(const Triangle& a, const Triangle& b) {
  return a.a.x == b.a.x && a.b.x == b.b.x && a.c.x == b.c.x &&
         a.a.y == b.a.y && a.b.y == b.b.y && a.c.y == b.c.y &&
         a.a.z == b.a.z && a.b.z == b.b.z && a.c.z == b.c.z;
}

// Had the triangle without a plane shifted the trimmer's count by one, the
// far triangle after each crossed one would stand in its place.
TEST(CrossedTrianglesTest, ListsEachCrossedTriangleOnceInFileOrder) {
  const std::vector<Triangle> triangles = {kNoPlane, kFar, kCrossedByBoth,
                                           kFar, kCrossedAt0, kFar};
  const Trimmer trimmer(triangles);
  const std::vector<LineRecord> lines = {kLineAt10, kLineAt0};
  const std::vector<Triangle> got =
      CrossedTriangles(trimmer, triangles, lines);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(Same(got[0], kCrossedByBoth));
  EXPECT_TRUE(Same(got[1], kCrossedAt0));
}

TEST(CrossedTrianglesTest, NoneWithoutLines) {
  const std::vector<Triangle> triangles = {kCrossedAt0};
  const Trimmer trimmer(triangles);
  EXPECT_TRUE(CrossedTriangles(trimmer, triangles, {}).empty());
}

}  // namespace
