// The tree of boxes over the prepared triangles: at every size around the
// powers of eight, with triangles without a plane left out, each node's
// box is the box of the triangles' boxes in its range, its reach the least
// of theirs, and the root's run is the least level with at most eight
// nodes. The search's proof (trim/README.md, claim 10) rests on the first
// two; the third on the search reaching every node from the root. Prepared
// on several threads, every value is the same, to the bit, as on one.

#include "trim/prepared_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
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

// The crossing boxes of the triangles with a plane, in file order, as
// level 0 of the tree would hold them (BoxValuesOf).
std::vector<std::array<double, T::kBlockBoxValues>> TriangleBoxes(
    const std::vector<Triangle>& triangles) {
  std::vector<std::array<double, T::kBlockBoxValues>> boxes;
  for (const Triangle& t : triangles) {
    const PreparedTriangle prepared = PrepareTriangle(t.a, t.b, t.c);
    if (!prepared.has_plane) continue;
    boxes.emplace_back();
    T::BoxValuesOf(prepared, boxes.back().data());
  }
  return boxes;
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
    const auto boxes = TriangleBoxes(triangles);
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(count));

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
          // triangles' own.
          double least = boxes[static_cast<std::size_t>(from)][v];
          for (int i = from + 1; i < to; ++i)
            least = std::min(least, boxes[static_cast<std::size_t>(i)][v]);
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
  const auto boxes = TriangleBoxes(triangles);
  for (int i = 0; i < 100; ++i) {
    const Triangle& t = triangles[static_cast<std::size_t>(i)];
    const auto& box = boxes[static_cast<std::size_t>(i)];
    const double low[3] = {t.a.x, t.a.y, t.a.z};
    const double high[3] = {t.b.x, t.c.y, t.a.z};
    for (int axis = 0; axis < 3; ++axis) {
      const double box_low = box[T::kBlockLowX + axis];
      const double box_high = -box[T::kBlockHighX + axis];
      EXPECT_LT(box_low, low[axis]) << i;
      EXPECT_GT(box_low, low[axis] - 0.01) << i;
      EXPECT_GT(box_high, high[axis]) << i;
      EXPECT_LT(box_high, high[axis] + 0.01) << i;
    }
  }
}

// `count` triangles of the kinds that the preparation tells apart, mixed
// along the file: small ones of five sizes, ones without a plane (every
// fifth, and runs of 16 that leave a small range nothing to keep), the one
// triangle with the largest normal and the least reach, two thirds along,
// and, where the count is odd, one a third along so large that its normal
// overflows (an infinite normal, the box of everything). The threads take
// different ranges at different counts, so the extremes fall in ranges of
// every kind.
std::vector<Triangle> Mixed(int count) {
  std::vector<Triangle> triangles;
  for (int i = 0; i < count; ++i) {
    const double x = i, z = i / 64, size = 1 + i * 7 % 5;
    const Point3 a{x, 0, z};
    if (i == count * 2 / 3) {
      // Normal 900 (the others at most 25); reach about 2^45 kEpsilon /
      // 1800, far less than theirs, 2^45 kEpsilon / 50 less their corners.
      triangles.push_back({{1000, 0, z}, {1030, 0, z}, {1000, 30, z}});
    } else if (count % 2 == 1 && i == count / 3) {
      triangles.push_back({a, {1e300, 0, 0}, {0, 1e300, 0}});
    } else if (i % 5 == 2 || i / 16 % 4 == 3) {
      triangles.push_back({a, a, {x + size, 0, z}});
    } else {
      triangles.push_back({a, {x + size, 0, z}, {x, size, z}});
    }
  }
  return triangles;
}

// Every value the pass may read, region by region, as bits, with the
// regions sized for the `given` triangles; the zeros after the last
// triangle and node included.
struct Region {
  std::string name;
  std::vector<std::uint64_t> bits;
};

std::vector<Region> ContentsOf(const T& prepared, int given) {
  const T::Regions& regions = prepared.regions();
  auto region = [](std::string name, const double* from, int doubles) {
    Region r{std::move(name), {}};
    for (int i = 0; i < doubles; ++i)
      r.bits.push_back(std::bit_cast<std::uint64_t>(from[i]));
    return r;
  };
  const int lanes = T::NodesAt(given, 1) * T::kBlock;
  std::vector<Region> contents = {
      region("plane", regions.plane, lanes * T::kPlaneValues),
      region("rest", regions.rest, lanes * T::kRestValues)};
  // The levels allocated: each while the one below has more than a run.
  for (int level = 1;; ++level) {
    const int runs = (T::NodesAt(given, level) + T::kBlock - 1) / T::kBlock;
    contents.push_back(region("level " + std::to_string(level),
                              regions.boxes[level], runs * T::kGroupValues));
    if (T::NodesAt(given, level) <= T::kBlock) break;
  }
  Region rest{"kept, inputs, top, least reach, largest normal", {}};
  rest.bits.push_back(static_cast<std::uint64_t>(prepared.kept_count()));
  for (int k = 0; k < prepared.kept_count(); ++k)
    rest.bits.push_back(static_cast<std::uint64_t>(prepared.input_index(k)));
  rest.bits.push_back(static_cast<std::uint64_t>(regions.top));
  rest.bits.push_back(std::bit_cast<std::uint64_t>(regions.least_reach));
  rest.bits.push_back(std::bit_cast<std::uint64_t>(regions.largest_normal));
  contents.push_back(std::move(rest));
  return contents;
}

class ThreadsTest : public testing::TestWithParam<int> {};

TEST_P(ThreadsTest, SameBitsAsOnOneThread) {
  const int count = GetParam();
  const std::vector<Triangle> triangles = Mixed(count);
  std::vector<int> thread_counts = {2, 3, 13};
  if (count < 200) thread_counts.push_back(count + 5);  // more than triangles
  for (const DroppedSide dropped : {DroppedSide::kFront, DroppedSide::kBehind}) {
    const std::vector<Region> want = ContentsOf(T(triangles, dropped), count);
    for (const int threads : thread_counts) {
      SCOPED_TRACE(testing::Message()
                   << threads << " threads"
                   << (dropped == DroppedSide::kBehind ? ", behind" : ""));
      const std::vector<Region> got =
          ContentsOf(T(triangles, dropped, threads), count);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].bits.size(), want[r].bits.size()) << want[r].name;
        const auto [g, w] = std::mismatch(got[r].bits.begin(), got[r].bits.end(),
                                          want[r].bits.begin());
        EXPECT_TRUE(g == got[r].bits.end())
            << want[r].name << ": first different at "
            << (g - got[r].bits.begin());
      }
    }
  }
}

// Around a block (8), the ranges of two and three threads (16 and 24), the
// runs without a plane (16 long, from 48 on), and a tree of three and four
// levels.
INSTANTIATE_TEST_SUITE_P(Sizes, ThreadsTest,
                         testing::Values(0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 24,
                                         25, 63, 64, 65, 100, 191, 192, 193,
                                         513, 4097));

}  // namespace
