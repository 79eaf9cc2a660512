#include "picture/outline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(const std::vector<Segment>& edges) {
  std::string s;
  for (const Segment& e : edges) {
    for (const Point3& p : {e.p1, e.p2}) {
      s.append("(").append(std::to_string(static_cast<int>(p.x)));
      s.append(" ").append(std::to_string(static_cast<int>(p.y)));
      s.append(" ").append(std::to_string(static_cast<int>(p.z))).append(")");
    }
    s.append(" ");
  }
  return s;
}

// A unit square in z = 0 as two triangles: its four sides, not the
// diagonal (0 0 0)-(1 1 0) the two share.
TEST(OutlineEdgesTest, LeavesOutAFlatFacesDiagonal) {
  const std::vector<Triangle> square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                                        {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  EXPECT_EQ(Text(OutlineEdges(square)),
            "(0 0 0)(0 1 0) (0 0 0)(1 0 0) (0 1 0)(1 1 0) (1 0 0)(1 1 0) ");
}

// Two triangles sharing the edge (0 0 0)-(2 0 0), one in z = 0, the other
// turned about that edge: folded by 90 degrees the edge is outlined, by
// atan(1/4), about 14 degrees, it is not; folded back onto the first by
// 180 degrees (a sheet's two sides) it is.
TEST(OutlineEdgesTest, OutlinesAFoldOfMoreThan30Degrees) {
  const Triangle flat = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}};
  struct Case {
    const char* name;
    Triangle other;
    bool outlined;
  };
  const Case cases[] = {
      {"right_angle", {{2, 0, 0}, {0, 0, 0}, {0, 0, 4}}, true},
      {"gentle", {{2, 0, 0}, {0, 0, 0}, {0, -4, 1}}, false},
      {"back_to_back", {{2, 0, 0}, {0, 0, 0}, {0, 4, 0}}, true},
  };
  for (const Case& c : cases) {
    const std::vector<Triangle> pair = {flat, c.other};
    const std::string edges = Text(OutlineEdges(pair));
    EXPECT_EQ(edges.find("(0 0 0)(2 0 0)") != std::string::npos, c.outlined)
        << c.name << ": " << edges;
  }
}

// An edge of three triangles is outlined; a triangle with no area has no
// edges and doesn't count toward another's; the same edge is found
// whichever way round its triangles list it.
TEST(OutlineEdgesTest, DecidesTheOddCasesOnPurpose) {
  const std::vector<Triangle> fan = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                     {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}},
                                     {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
  EXPECT_NE(Text(OutlineEdges(fan)).find("(0 0 0)(1 0 0)"), std::string::npos);
  const std::vector<Triangle> with_line = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
      {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}},
      {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}};  // corners in a line
  EXPECT_EQ(Text(OutlineEdges(with_line)),
            "(0 0 0)(0 1 0) (0 0 0)(1 0 0) (0 1 0)(1 1 0) (1 0 0)(1 1 0) ");
}

}  // namespace
