// The steps of preparing the triangles, each on its own: the sizes of the
// levels and where the regions stand, worked out by hand; the triangles
// kept counted; a batch prepared, writing what its triangles fill and
// leaving the blocks it shares as parts; the batches' outcomes joined and
// the shared blocks merged in file order, the first of equal values kept;
// the levels above built from the nodes that hold triangles alone; the
// tails cleared and nothing before them.

#include "trim/prepare_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <vector>

#include "geometry/intersect.h"
#include "testing/case_table.h"

namespace {

using T = PreparedTriangles;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// What the memory held before a step: a step that writes where it should
// not shows.
constexpr double kUntouched = 7.0;

struct SizesCase {
  const char* name;
  std::size_t triangles;
  std::size_t blocks;
  std::vector<std::size_t> level_runs;  // from level 1
  std::size_t doubles;  // 104 a block, 56 a run of nodes
};

const SizesCase kSizesCases[] = {
    {"none", 0, 0, {0}, 0},
    {"one", 1, 1, {1}, 104 + 56},
    {"one_run_of_blocks", 64, 8, {1}, 8 * 104 + 56},
    {"a_block_more", 65, 9, {2, 1}, 9 * 104 + 3 * 56},
    {"three_levels_above", 513, 65, {9, 2, 1}, 65 * 104 + 12 * 56},
    {"eight_to_the_fourth", 4096, 512, {64, 8, 1}, 512 * 104 + 73 * 56},
};

class SizeLevelsTest : public testing::TestWithParam<SizesCase> {};

TEST_P(SizeLevelsTest, BlocksRunsAndDoubles) {
  const SizesCase& c = GetParam();
  const LevelSizes sizes = SizeLevels(c.triangles);
  EXPECT_EQ(sizes.blocks, c.blocks);
  ASSERT_EQ(sizes.levels, static_cast<int>(c.level_runs.size()) + 1);
  for (std::size_t level = 1; level <= c.level_runs.size(); ++level)
    EXPECT_EQ(sizes.level_runs[level], c.level_runs[level - 1]) << level;
  EXPECT_EQ(sizes.doubles, c.doubles);
}

VANTREL_CASE_TABLE(SizeLevelsTest, SizesCase, kSizesCases);

// 65 triangles: 9 blocks of 32 plane values and 72 others, level 1 in two
// runs of 56 values, level 2 in one. Wherever the allocation starts, the
// regions start at its first 64-byte boundary and end within it.
TEST(PlaceRegionsTest, FromTheFirstBoundaryOneAfterAnother) {
  const LevelSizes sizes = SizeLevels(65);
  alignas(64) static double memory[8 + 1104 + kAlignmentSlack];
  for (std::size_t offset = 0; offset < 8; ++offset) {
    double* const allocated = memory + offset;
    double* const first = memory + (offset == 0 ? 0 : 8);
    const PreparedPlaces places = PlaceRegions(allocated, sizes);
    EXPECT_EQ(places.plane, first) << offset;
    EXPECT_EQ(places.rest, first + 288) << offset;
    EXPECT_EQ(places.boxes[0], nullptr) << offset;
    EXPECT_EQ(places.boxes[1], first + 288 + 648) << offset;
    EXPECT_EQ(places.boxes[2], first + 936 + 112) << offset;
    EXPECT_EQ(places.boxes[3], nullptr) << offset;
    EXPECT_LE(places.boxes[2] + 56, allocated + 1104 + kAlignmentSlack)
        << offset;
  }
}

// Unit triangles along x, triangle i from (i, 0, 0), facing +z; `flat`
// ones without a plane (two corners the same), `large` ones three times
// the size (normal (0, 0, 9)).
std::vector<Triangle> Row(int count, const std::vector<int>& flat,
                          const std::vector<int>& large) {
  std::vector<Triangle> triangles;
  for (int i = 0; i < count; ++i) {
    const double x = i;
    double size = 1;
    for (const int l : large) size = l == i ? 3 : size;
    Triangle t{{x, 0, 0}, {x + size, 0, 0}, {x, size, 0}};
    for (const int f : flat) {
      if (f == i) t.b = t.a;
    }
    triangles.push_back(t);
  }
  return triangles;
}

TEST(CountKeptTest, TrianglesWithAPlaneInTheBatch) {
  // Flat: 1 and 3 (two corners the same), 4 (three corners on a line).
  std::vector<Triangle> triangles = Row(7, {1, 3}, {});
  triangles[4] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  for (const DroppedSide dropped : {DroppedSide::kFront, DroppedSide::kBehind}) {
    EXPECT_EQ(CountKept(triangles, {0, 7}, dropped), 4);
    EXPECT_EQ(CountKept(triangles, {1, 5}, dropped), 1);
    EXPECT_EQ(CountKept(triangles, {3, 5}, dropped), 0);
    EXPECT_EQ(CountKept(triangles, {2, 2}, dropped), 0);
  }
}

// Value `v` of the triangle kept at `index`, in a region of `values`
// values a triangle.
double ValueAt(const double* region, int values, int index, int v) {
  const int block = index / T::kBlock, lane = index % T::kBlock;
  return region[(block * values + v) * T::kBlock + lane];
}

// Value `v` of node `k` of a level.
double NodeValue(const double* level, std::size_t k, int v) {
  return level[NodeOffset(k) + static_cast<std::size_t>(v) * T::kBlock];
}

std::vector<double> BoxOf(const Triangle& t, DroppedSide dropped) {
  const PreparedTriangle prepared =
      dropped == DroppedSide::kBehind ? PrepareTriangle(t.a, t.c, t.b)
                                      : PrepareTriangle(t.a, t.b, t.c);
  std::vector<double> box(T::kBlockBoxValues);
  T::BoxValuesOf(prepared, box.data());
  return box;
}

// The least of the triangles' boxes, value by value.
std::vector<double> LeastOf(const std::vector<Triangle>& triangles,
                            std::vector<int> inputs, DroppedSide dropped) {
  std::vector<double> least(T::kBlockBoxValues, kInfinity);
  for (const int i : inputs) {
    const std::vector<double> box =
        BoxOf(triangles[static_cast<std::size_t>(i)], dropped);
    for (int v = 0; v < T::kBlockBoxValues; ++v)
      least[static_cast<std::size_t>(v)] =
          std::fmin(least[static_cast<std::size_t>(v)],
                    box[static_cast<std::size_t>(v)]);
  }
  return least;
}

// 20 triangles, 5 without a plane, 12 large. The batch of triangles 3 to
// 18 comes after three kept: kept 3 to 17, that is inputs 3, 4 and 6 to 8
// in lanes 3 to 7 of block 0 (shared with the batch before: a part),
// inputs 9 to 16 filling block 1 (its box in place), inputs 17 and 18 in
// lanes 0 and 1 of block 2 (a part).
TEST(PrepareBatchTest, FillsItsLanesAndLeavesSharedBlocksAsParts) {
  const std::vector<Triangle> triangles = Row(20, {5}, {12});
  const std::vector<int> kept_inputs = {3,  4,  6,  7,  8,  9,  10, 11,
                                        12, 13, 14, 15, 16, 17, 18};
  for (const DroppedSide dropped : {DroppedSide::kFront, DroppedSide::kBehind}) {
    const bool behind = dropped == DroppedSide::kBehind;
    SCOPED_TRACE(behind ? "behind" : "front");
    const LevelSizes sizes = SizeLevels(triangles.size());
    std::vector<double> memory(sizes.doubles + kAlignmentSlack, kUntouched);
    const PreparedPlaces places = PlaceRegions(memory.data(), sizes);
    std::vector<int> inputs(triangles.size(), -1);
    BatchOutcome outcome;
    PrepareBatch(triangles, {3, 19}, 3, dropped, places, inputs.data(),
                 outcome);

    EXPECT_EQ(outcome.kept, 15);
    // The lanes of the three blocks: the batch's from index 3 to 17.
    for (int index = 0; index < 24; ++index) {
      const bool mine = index >= 3 && index < 18;
      const int input =
          mine ? kept_inputs[static_cast<std::size_t>(index - 3)] : -1;
      if (index < 20) {
        EXPECT_EQ(inputs[static_cast<std::size_t>(index)], input) << index;
      }
      const double ax = ValueAt(places.rest, T::kRestValues, index, T::kAx);
      const double nz = ValueAt(places.plane, T::kPlaneValues, index, T::kNz);
      const double e1y = ValueAt(places.rest, T::kRestValues, index, T::kE1y);
      if (!mine) {
        EXPECT_EQ(ax, kUntouched) << index;
        EXPECT_EQ(nz, kUntouched) << index;
        continue;
      }
      // Behind, (a, c, b): the normal reversed, e1 the edge to c.
      const double size = input == 12 ? 3 : 1;
      EXPECT_EQ(ax, input) << index;
      EXPECT_EQ(nz, behind ? -size * size : size * size) << index;
      EXPECT_EQ(e1y, behind ? size : 0) << index;
    }

    // Block 1's box in place; blocks 0 and 2 left as parts.
    const std::vector<double> block1 =
        LeastOf(triangles, {9, 10, 11, 12, 13, 14, 15, 16}, dropped);
    for (int v = 0; v < T::kBlockBoxValues; ++v) {
      EXPECT_EQ(NodeValue(places.boxes[1], 1, v),
                block1[static_cast<std::size_t>(v)])
          << v;
      EXPECT_EQ(NodeValue(places.boxes[1], 0, v), kUntouched) << v;
      EXPECT_EQ(NodeValue(places.boxes[1], 2, v), kUntouched) << v;
    }
    ASSERT_EQ(outcome.part_count, 2);
    EXPECT_EQ(outcome.parts[0].block, 0u);
    EXPECT_EQ(outcome.parts[1].block, 2u);
    const std::vector<double> part0 = LeastOf(triangles, {3, 4, 6, 7, 8}, dropped);
    const std::vector<double> part2 = LeastOf(triangles, {17, 18}, dropped);
    for (int v = 0; v < T::kBlockBoxValues; ++v) {
      EXPECT_EQ(outcome.parts[0].values[v], part0[static_cast<std::size_t>(v)])
          << v;
      EXPECT_EQ(outcome.parts[1].values[v], part2[static_cast<std::size_t>(v)])
          << v;
    }

    // The large triangle has the largest normal, 9, and the least reach.
    EXPECT_EQ(outcome.largest_normal, 9);
    EXPECT_EQ(outcome.least_reach, BoxOf(triangles[12], dropped)[T::kBlockReach]);
    EXPECT_LT(outcome.least_reach, BoxOf(triangles[18], dropped)[T::kBlockReach]);
  }
}

// A batch that fills one block from its first lane to its last leaves no
// part; one that keeps nothing, nothing at all, even where it starts in
// the middle of a block.
TEST(PrepareBatchTest, WholeBlockOrNothingKept) {
  const std::vector<Triangle> triangles = Row(16, {0, 1, 2, 3}, {});
  const LevelSizes sizes = SizeLevels(triangles.size());
  std::vector<double> memory(sizes.doubles + kAlignmentSlack, kUntouched);
  const PreparedPlaces places = PlaceRegions(memory.data(), sizes);
  std::vector<int> inputs(triangles.size(), -1);

  BatchOutcome none;
  PrepareBatch(triangles, {0, 4}, 3, DroppedSide::kFront, places,
               inputs.data(), none);
  EXPECT_EQ(none.kept, 0);
  EXPECT_EQ(none.part_count, 0);
  EXPECT_EQ(none.least_reach, kInfinity);
  EXPECT_EQ(none.largest_normal, 0);

  BatchOutcome whole;
  PrepareBatch(triangles, {4, 12}, 0, DroppedSide::kFront, places,
               inputs.data(), whole);
  EXPECT_EQ(whole.kept, 8);
  EXPECT_EQ(whole.part_count, 0);
  EXPECT_EQ(NodeValue(places.boxes[1], 0, T::kBlockLowX),
            BoxOf(triangles[4], DroppedSide::kFront)[T::kBlockLowX]);
}

// In the batches' order: kept added up, the least reach and the largest
// normal, the first of equal values kept (0.0 before -0.0 stays 0.0).
TEST(JoinOutcomesTest, FoldsInFileOrder) {
  std::vector<BatchOutcome> outcomes(4);
  outcomes[0].kept = 3;
  outcomes[0].least_reach = 0.0;
  outcomes[0].largest_normal = 2;
  outcomes[1].kept = 0;  // kept nothing: reach infinite, normal 0
  outcomes[2].kept = 5;
  outcomes[2].least_reach = -0.0;
  outcomes[2].largest_normal = 7;
  outcomes[3].kept = 1;
  outcomes[3].least_reach = 4;
  outcomes[3].largest_normal = 3;
  const PreparedTotals totals = JoinOutcomes(outcomes);
  EXPECT_EQ(totals.kept, 9);
  EXPECT_EQ(totals.least_reach, 0.0);
  EXPECT_FALSE(std::signbit(totals.least_reach));
  EXPECT_EQ(totals.largest_normal, 7);

  outcomes[3].largest_normal = kInfinity;  // a normal that overflowed
  EXPECT_EQ(JoinOutcomes(outcomes).largest_normal, kInfinity);
  EXPECT_EQ(JoinOutcomes({}).kept, 0);
  EXPECT_EQ(JoinOutcomes({}).least_reach, kInfinity);
}

PartBox Part(std::size_t block, double value) {
  PartBox part{block, {}};
  for (double& v : part.values) v = value;
  return part;
}

// Block 0 shared by batches 0 and 1, block 2 by batches 1 and 2, block 5
// the last, not full, of batch 4 alone: each from its parts, in order.
TEST(MergeSharedBlocksTest, EachBlockFromItsPartsInOrder) {
  std::vector<BatchOutcome> outcomes(5);
  outcomes[0].parts[0] = Part(0, 0.0);
  outcomes[0].part_count = 1;
  outcomes[1].parts[0] = Part(0, -0.0);
  outcomes[1].parts[0].values[T::kBlockReach] = 5;
  outcomes[1].parts[1] = Part(2, 4);
  outcomes[1].part_count = 2;
  outcomes[2].parts[0] = Part(2, 3);
  outcomes[2].parts[0].values[T::kBlockLowY] = 6;
  outcomes[2].part_count = 1;
  outcomes[4].parts[0] = Part(5, -2);
  outcomes[4].part_count = 1;
  std::vector<double> level1(T::kGroupValues, kUntouched);
  MergeSharedBlocks(outcomes, level1.data());
  for (int v = 0; v < T::kBlockBoxValues; ++v) {
    SCOPED_TRACE(testing::Message() << "value " << v);
    // 0.0 first, -0.0 equal to it: 0.0 stays; the reach 0.0 against 5.
    EXPECT_EQ(NodeValue(level1.data(), 0, v), 0.0);
    EXPECT_FALSE(std::signbit(NodeValue(level1.data(), 0, v)));
    EXPECT_EQ(NodeValue(level1.data(), 2, v), v == T::kBlockLowY ? 4 : 3);
    EXPECT_EQ(NodeValue(level1.data(), 5, v), -2);
    for (const std::size_t untouched : {1u, 3u, 4u, 6u, 7u})
      EXPECT_EQ(NodeValue(level1.data(), untouched, v), kUntouched);
  }
}

// 600 triangles kept: 75 nodes at level 1 (the last run's lanes 3 to 7
// hold no triangle), 10 at level 2, 2 at level 3, the top. Node k of level
// 1 holds k in its even values and 1000 - k in its odd ones, so a node
// above holds its first child's k in the even values and its last child's
// in the odd ones; lanes without a triangle hold -1e300, which no node may
// take.
TEST(BuildLevelsTest, EachNodeFromTheChildrenWithTriangles) {
  const LevelSizes sizes = SizeLevels(600);
  ASSERT_EQ(sizes.levels, 4);
  std::vector<double> memory(sizes.doubles + kAlignmentSlack, -1e300);
  const PreparedPlaces places = PlaceRegions(memory.data(), sizes);
  for (std::size_t k = 0; k < 75; ++k) {
    for (int v = 0; v < T::kBlockBoxValues; ++v)
      places.boxes[1][NodeOffset(k) + static_cast<std::size_t>(v) * T::kBlock] =
          v % 2 == 0 ? static_cast<double>(k) : 1000.0 - static_cast<double>(k);
  }
  EXPECT_EQ(BuildLevels(600, places.boxes), 3);
  struct Node {
    int level;
    std::size_t k;
    double first_child, last_child;  // of the level-1 nodes it holds
  };
  const Node kNodes[] = {{2, 0, 0, 7},  {2, 8, 64, 71}, {2, 9, 72, 74},
                         {3, 0, 0, 63}, {3, 1, 64, 74}};
  for (const Node& node : kNodes) {
    for (int v = 0; v < T::kBlockBoxValues; ++v) {
      EXPECT_EQ(NodeValue(places.boxes[node.level], node.k, v),
                v % 2 == 0 ? node.first_child : 1000.0 - node.last_child)
          << "level " << node.level << ", node " << node.k << ", value " << v;
    }
  }
}

TEST(BuildLevelsTest, TheTopIsTheFirstLevelOfEightNodesOrFewer) {
  struct Top {
    int kept, top;
  };
  for (const Top t : {Top{0, 1}, Top{64, 1}, Top{65, 2}, Top{512, 2},
                      Top{513, 3}}) {
    const LevelSizes sizes = SizeLevels(static_cast<std::size_t>(t.kept));
    std::vector<double> memory(sizes.doubles + kAlignmentSlack, 0);
    EXPECT_EQ(BuildLevels(t.kept, PlaceRegions(memory.data(), sizes).boxes),
              t.top)
        << t.kept;
  }
}

struct TailCase {
  const char* name;
  std::size_t given;
  int kept;
  int top;
  std::vector<std::size_t> first_cleared;  // nodes, from level 1
};

// 65 given, 20 kept: 3 nodes at level 1, the top; level 2 above it. 600
// given, 100 kept: 13 nodes at level 1, 2 at level 2, the top; level 3
// above it.
const TailCase kTailCases[] = {
    {"levels_above_the_top", 65, 20, 1, {3, 0}},
    {"two_levels_to_the_top", 600, 100, 2, {13, 2, 0}},
};

class ClearTailsTest : public testing::TestWithParam<TailCase> {};

// The lanes past the last triangle kept and the nodes without a box
// cleared, up to the end of the blocks and of each level's runs;
// everything before them as it was.
TEST_P(ClearTailsTest, ZerosPastTheLastTriangleKept) {
  const TailCase& c = GetParam();
  const LevelSizes sizes = SizeLevels(c.given);
  ASSERT_EQ(sizes.levels, static_cast<int>(c.first_cleared.size()) + 1);
  std::vector<double> memory(sizes.doubles + kAlignmentSlack, kUntouched);
  const PreparedPlaces places = PlaceRegions(memory.data(), sizes);
  ClearTails(c.kept, c.top, sizes, places);
  for (int index = 0; index < static_cast<int>(sizes.blocks) * T::kBlock;
       ++index) {
    const double want = index < c.kept ? kUntouched : 0.0;
    for (int v = 0; v < T::kPlaneValues; ++v)
      EXPECT_EQ(ValueAt(places.plane, T::kPlaneValues, index, v), want)
          << index << ", plane value " << v;
    for (int v = 0; v < T::kRestValues; ++v)
      EXPECT_EQ(ValueAt(places.rest, T::kRestValues, index, v), want)
          << index << ", value " << v;
  }
  for (int level = 1; level < sizes.levels; ++level) {
    const std::size_t first = c.first_cleared[static_cast<std::size_t>(level - 1)];
    for (std::size_t k = 0; k < sizes.level_runs[level] * T::kBlock; ++k) {
      for (int v = 0; v < T::kBlockBoxValues; ++v)
        EXPECT_EQ(NodeValue(places.boxes[level], k, v),
                  k < first ? kUntouched : 0.0)
            << "level " << level << ", node " << k << ", value " << v;
    }
  }
}

VANTREL_CASE_TABLE(ClearTailsTest, TailCase, kTailCases);

}  // namespace
