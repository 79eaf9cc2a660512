// Lines through a closed box whose faces point out of it, as a certified
// part's do: by default a line keeps what lies inside the box; dropping
// what lies behind the faces (--behind) it keeps one piece outside, which
// one by the order of the faces; and with --split it keeps both, whatever
// the order. Through the tool's pass and the pass of every width.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "testing/case_table.h"
#include "trim/trimmer.h"

namespace {

using PieceCoordinates = std::array<double, 6>;
using Pieces = std::vector<PieceCoordinates>;

Pieces Coordinates(const std::vector<Segment>& pieces) {
  Pieces out;
  for (const Segment& s : pieces)
    out.push_back({s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z});
  return out;
}

// The box from (0, 0, 0) to (10, 10, 10): six quadrilaterals q1 q2 q3 q4,
// each as the triangles (q1, q2, q3) and (q1, q3, q4), with the normal
// (B - A) x (C - A) of each, (0, 0, +-100) and so on, pointing out. No
// line below runs through a quadrilateral's diagonal, so each face it
// passes through is crossed once.
std::vector<Triangle> Box() {
  const std::array<std::array<Point3, 4>, 6> faces = {{
      {{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}},      // y = 0, -y
      {{{0, 10, 0}, {0, 10, 10}, {10, 10, 10}, {10, 10, 0}}},  // y = 10, +y
      {{{0, 0, 0}, {0, 0, 10}, {0, 10, 10}, {0, 10, 0}}},      // x = 0, -x
      {{{10, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 10}}},  // x = 10, +x
      {{{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}},      // z = 0, -z
      {{{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}}},  // z = 10, +z
  }};
  std::vector<Triangle> triangles;
  for (const auto& q : faces) {
    triangles.push_back({q[0], q[1], q[2]});
    triangles.push_back({q[0], q[2], q[3]});
  }
  return triangles;
}

// Each line is 40 long on the axis it runs along (16 for the one that
// stops inside), so that every crossing's t, and the point, are exact.
struct BoxCase {
  const char* name;
  Segment line;
  Pieces inside;           // by default, in either order, split or not
  Pieces behind;           // dropping what lies behind, faces as listed
  Pieces behind_reversed;  // the same, the faces in the reverse order
  Pieces behind_split;     // and with --split, in either order
};

const BoxCase kBoxCases[] = {
    // The faces x = 0 and x = 10: x = 0 comes first in the list, and its
    // reversed normal +x sends the end beyond it (Q) away; in the reverse
    // order x = 10 does the same for P. The face that comes second finds
    // what is left wholly on one side of it.
    {"along_x",
     {{-10, 3, 6}, {30, 3, 6}},
     {{0, 3, 6, 10, 3, 6}},
     {{-10, 3, 6, 0, 3, 6}},
     {{10, 3, 6, 30, 3, 6}},
     {{-10, 3, 6, 0, 3, 6}, {10, 3, 6, 30, 3, 6}}},
    {"along_y",
     {{3, -10, 6}, {3, 30, 6}},
     {{3, 0, 6, 3, 10, 6}},
     {{3, -10, 6, 3, 0, 6}},
     {{3, 10, 6, 3, 30, 6}},
     {{3, -10, 6, 3, 0, 6}, {3, 10, 6, 3, 30, 6}}},
    // From +z to -z: the pieces come from P to Q.
    {"along_z_backwards",
     {{3, 6, 30}, {3, 6, -10}},
     {{3, 6, 10, 3, 6, 0}},
     {{3, 6, 0, 3, 6, -10}},
     {{3, 6, 30, 3, 6, 10}},
     {{3, 6, 30, 3, 6, 10}, {3, 6, 0, 3, 6, -10}}},
    // Into the box and stopping inside it: one crossing, the outside piece.
    {"stops_inside",
     {{-10, 3, 6}, {6, 3, 6}},
     {{0, 3, 6, 6, 3, 6}},
     {{-10, 3, 6, 0, 3, 6}},
     {{-10, 3, 6, 0, 3, 6}},
     {{-10, 3, 6, 0, 3, 6}}},
    // A line wholly inside crosses nothing and is kept whole either way:
    // only a crossing cuts.
    {"wholly_inside",
     {{2, 3, 6}, {8, 3, 6}},
     {{2, 3, 6, 8, 3, 6}},
     {{2, 3, 6, 8, 3, 6}},
     {{2, 3, 6, 8, 3, 6}},
     {{2, 3, 6, 8, 3, 6}}},
};

class BehindBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(BehindBoxTest, KeepsWhatLiesOutsideTheBox) {
  const BoxCase& c = GetParam();
  std::vector<Triangle> reversed_order = Box();
  std::reverse(reversed_order.begin(), reversed_order.end());
  LineCut cut;
  for (const bool reverse_faces : {false, true}) {
    const std::vector<Triangle> faces = reverse_faces ? reversed_order : Box();
    for (const int width : Trimmer::AvailableWidths()) {
      SCOPED_TRACE(testing::Message()
                   << "width " << width
                   << (reverse_faces ? ", faces in the reverse order" : ""));
      const auto pass = [&](CutMode mode, DroppedSide dropped) {
        const Trimmer trimmer = *Trimmer::WithWidth(
            width, faces, CrossingRule::kCrossOrTouch, dropped);
        trimmer.Cut(c.line, mode, cut);
        return Coordinates(cut.pieces);
      };
      EXPECT_EQ(pass(CutMode::kShorten, DroppedSide::kFront), c.inside);
      EXPECT_EQ(pass(CutMode::kSplit, DroppedSide::kFront), c.inside);
      EXPECT_EQ(pass(CutMode::kShorten, DroppedSide::kBehind),
                reverse_faces ? c.behind_reversed : c.behind);
      EXPECT_EQ(pass(CutMode::kSplit, DroppedSide::kBehind), c.behind_split);
    }
  }
}

VANTREL_CASE_TABLE(BehindBoxTest, BoxCase, kBoxCases);

// The tool's pass is one of the widths above; it takes the side too.
TEST(BehindBoxTest, ToolsPassDropsWhatLiesBehind) {
  const Trimmer trimmer(Box(), CrossingRule::kCrossOrTouch,
                        DroppedSide::kBehind);
  LineCut cut;
  EXPECT_EQ(trimmer.Cut({{-10, 3, 6}, {30, 3, 6}}, CutMode::kSplit, cut), 2);
  EXPECT_EQ(Coordinates(cut.pieces),
            (Pieces{{-10, 3, 6, 0, 3, 6}, {10, 3, 6, 30, 3, 6}}));
}

}  // namespace
