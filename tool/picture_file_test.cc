#include "tool/picture_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/picture.h"

namespace {

// A line along y through the origin, and the triangle it crosses there,
// in the plane y = 0.
const std::vector<Segment> kLines = {{{0, -5, 0}, {0, 5, 0}}};
const Triangle kCrossed = {{-1, 0, -1}, {-1, 0, 3}, {3, 0, -1}};
// Far from the line.
const Triangle kFar = {{100, 100, 100}, {101, 100, 100}, {100, 100, 101}};
// No plane: the trimmer leaves it out, and so counts the others without
// it.
const Triangle kNoPlane = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};

// `count` triangles: the one without a plane first, the crossed one at
// 10,000, the far one everywhere else.
std::vector<Triangle> Triangles(int count) {
  std::vector<Triangle> triangles(static_cast<std::size_t>(count), kFar);
  triangles[0] = kNoPlane;
  triangles[10'000] = kCrossed;
  return triangles;
}

std::string Picture(const std::vector<Triangle>& triangles) {
  const Trimmer trimmer(triangles);
  const std::vector<LineRecord> lines = {{kLines[0]}};
  const std::vector<LinePiece> pieces = {
      {{{0, -5, 0}, {0, 0, 0}}, 0, false, true}};
  std::string svg;
  {
    TextWriter out(&svg, LineEnds::kLf);
    WriteRunPicture(out, trimmer,
                    {triangles, lines, pieces, 1, "s.ldr", "l.ldr", ""});
  }
  return svg;
}

TEST(WriteRunPictureTest, DrawsEveryTriangleUpToTheLimit) {
  static_assert(kPictureAllTrianglesUpTo == 20'000);
  const std::string svg = Picture(Triangles(20'000));
  EXPECT_NE(svg.find(">20000 triangles, 1 line, 1 trim, 1 line written<"),
            std::string::npos);
  EXPECT_EQ(svg.find("that cross a line"), std::string::npos);
}

// Past the limit, only the crossed triangle: the box drawn is that of it
// and the line, from (-1, -5, -1) to (3, 5, 3), 72.2 pixels per unit (the
// views in a row, the tallest 10 units, 722 pixels); in the top view the
// triangle is (0, 288.8), (0, 0), (288.8, 288.8). Had the triangle
// without a plane shifted the count by one, a far triangle would stand
// there.
TEST(WriteRunPictureTest, PastTheLimitDrawsOnlyTheTrianglesThatCrossALine) {
  const std::string svg = Picture(Triangles(20'001));
  EXPECT_NE(svg.find(">20001 triangles, 1 line, 1 trim, 1 line written<"),
            std::string::npos);
  EXPECT_NE(svg.find(">More than 20000 triangles: only the 1 that cross a "
                     "line are drawn<"),
            std::string::npos);
  EXPECT_NE(svg.find(" d=\"M0 0l288.8 288.8-288.8 0z\""), std::string::npos);
  EXPECT_EQ(svg.find("M0 0l288.8 288.8-288.8 0zM"), std::string::npos);
}

}  // namespace
