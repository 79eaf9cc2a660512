// The tree of boxes over the prepared triangles: at every size around the
// powers of eight, with triangles without a plane left out, each node's
// box is the box of the triangles' boxes in its range, its reach the least
// of theirs, and the root's run is the least level with at most eight
// nodes. The search's proof (trim/README.md, claim 10) rests on the first
// two; the third on the search reaching every node from the root.

#include "trim/prepared_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using T = PreparedTriangles;

// `count` triangles along x in file order, every seventh without a plane
// (two corners the same) when `with_flat` says so: unit triangles facing
// +z, each one unit further along than the last and one higher every 64.
std::vector<Triangle> Row(int count, bool with_flat) {
  std::vector<Triangle> triangles;
  for (int i = 0; i < count; ++i) {
    const double x = i, z = i / 64;
    const Point3 a{x, 0, z};
    if (with_flat && i % 7 == 3) {
      triangles.push_back({a, a, {x + 1, 0, z}});
    } else {
      triangles.push_back({a, {x + 1, 0, z}, {x, 1, z}});
    }
  }
  return triangles;
}

// Value `v` of node `k` of a level (Regions::boxes).
double ValueOf(const double* level, int k, int v) {
  return level[k / T::kBlock * T::kGroupValues + v * T::kBlock + k % T::kBlock];
}

class TreeTest : public testing::TestWithParam<int> {};

TEST_P(TreeTest, EachNodeHoldsTheBoxesOfItsRange) {
  for (const bool with_flat : {false, true}) {
    SCOPED_TRACE(with_flat ? "with triangles without a plane" : "all kept");
    const std::vector<Triangle> triangles = Row(GetParam(), with_flat);
    const T prepared(triangles);
    const int count = prepared.kept_count();
    int kept = 0;
    for (int i = 0; i < GetParam(); ++i) kept += !(with_flat && i % 7 == 3);
    ASSERT_EQ(count, kept);
    const T::Regions& regions = prepared.regions();

    int top = 1;
    while (T::NodesAt(count, top) > T::kBlock) ++top;
    ASSERT_EQ(regions.top, top);
    ASSERT_LE(T::NodesAt(count, top), T::kBlock);

    for (int level = 1; level <= top; ++level) {
      const int span = 1 << (T::kLevelShift * level);  // triangles a node
      const int nodes = T::NodesAt(count, level);
      ASSERT_EQ(nodes, (count + span - 1) / span) << "level " << level;
      for (int k = 0; k < nodes; ++k) {
        const int from = k * span, to = std::min(count, from + span);
        for (int v = 0; v < T::kBlockBoxValues; ++v) {
          // Low corner, high corner negated, reach: each the least of the
          // triangles' own, read at level 0.
          double least = ValueOf(regions.boxes[0], from, v);
          for (int i = from + 1; i < to; ++i)
            least = std::min(least, ValueOf(regions.boxes[0], i, v));
          ASSERT_EQ(ValueOf(regions.boxes[level], k, v), least)
              << "level " << level << ", node " << k << ", value " << v;
        }
      }
    }
  }
}

// Around each power of eight up to 8^4 (levels 1 to 4 at the root), and
// none at all.
INSTANTIATE_TEST_SUITE_P(Sizes, TreeTest,
                         testing::Values(0, 1, 7, 8, 9, 63, 64, 65, 511, 512,
                                         513, 4095, 4096, 4097, 32768, 32769));

// The triangles' own boxes: for a unit triangle facing +z, its corners'
// box and a margin far below a unit; the box of every triangle of the row
// lies within a unit of its corners.
TEST(TreeTest, TrianglesBoxesHoldTheirCorners) {
  const std::vector<Triangle> triangles = Row(100, false);
  const T prepared(triangles);
  const double* boxes = prepared.regions().boxes[0];
  for (int i = 0; i < 100; ++i) {
    const Triangle& t = triangles[static_cast<std::size_t>(i)];
    const double low[3] = {t.a.x, t.a.y, t.a.z};
    const double high[3] = {t.b.x, t.c.y, t.a.z};
    for (int axis = 0; axis < 3; ++axis) {
      const double box_low = ValueOf(boxes, i, T::kBlockLowX + axis);
      const double box_high = -ValueOf(boxes, i, T::kBlockHighX + axis);
      EXPECT_LT(box_low, low[axis]) << i;
      EXPECT_GT(box_low, low[axis] - 0.01) << i;
      EXPECT_GT(box_high, high[axis]) << i;
      EXPECT_LT(box_high, high[axis] + 0.01) << i;
    }
  }
}

}  // namespace
