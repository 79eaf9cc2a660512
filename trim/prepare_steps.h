#ifndef VANTREL_TRIM_PREPARE_STEPS_H_
#define VANTREL_TRIM_PREPARE_STEPS_H_

// The steps by which PreparedTriangles prepares its triangles, in their
// order: the levels of the tree sized, the regions placed in the memory
// allocated for them, the triangles kept counted and a batch of triangles
// prepared (on the threads, batch by batch), the batches' outcomes joined,
// the blocks that batches share merged, the levels above the blocks built
// and the tails past the last triangle kept cleared. Each writes only
// what it says, so that each can be checked on its own.

#include <cstddef>
#include <limits>
#include <span>

#include "geometry/records.h"
#include "platform/index_batches.h"
#include "trim/prepared_triangles.h"

/// The lesser of `a` and `b`, and the greater, the first of the two where
/// they compare equal (0.0 and -0.0 do), as one fold over the triangles in
/// file order keeps it. No value compared is NaN (BoxOf gives the box of
/// everything where one would be), so plain comparisons do; std::fmin and
/// std::fmax would be library calls for the sake of NaNs.
inline double Min2(double a, double b) { return b < a ? b : a; }
inline double Max2(double a, double b) { return a < b ? b : a; }

/// Doubles per triangle.
inline constexpr int kValuesPerTriangle =
    int{PreparedTriangles::kPlaneValues} + int{PreparedTriangles::kRestValues};

/// Doubles allocated beyond the blocks and levels, so that the first block
/// can start on a 64-byte boundary (the size of the widest vector).
inline constexpr int kAlignmentSlack = 7;

/// The runs of kBlock that `n` nodes (or triangles) make.
inline std::size_t RunsOf(std::size_t n) {
  return (n + PreparedTriangles::kBlock - 1) / PreparedTriangles::kBlock;
}

/// Where node k of a level stands in it, its first value (see
/// PreparedTriangles::Regions::boxes); its other values follow kBlock apart.
inline std::size_t NodeOffset(std::size_t k) {
  return k / PreparedTriangles::kBlock * PreparedTriangles::kGroupValues +
         k % PreparedTriangles::kBlock;
}

/// What the triangles given take: their blocks, and the runs of each level
/// of the tree, sized for every triangle given (where some have no plane,
/// the tree of those kept may have fewer nodes and levels).
struct LevelSizes {
  std::size_t blocks = 0;
  // The runs of kBlock nodes of each level, from level 1 on.
  std::size_t level_runs[PreparedTriangles::kMostLevels] = {};
  int levels = 1;           // the levels allocated, level 0 (not kept) included
  std::size_t doubles = 0;  // the blocks' values and every level's runs
};

/// The sizes for `triangles` triangles: level 1 has a node a block, each
/// level above a node a run of the one below, up to the first level with
/// kBlock nodes or fewer.
LevelSizes SizeLevels(std::size_t triangles);

/// Where the values and the levels stand.
struct PreparedPlaces {
  double* plane = nullptr;  // the plane region (PlaneValue)
  double* rest = nullptr;   // the corner and edges (RestValue)
  double* boxes[PreparedTriangles::kMostLevels] = {};  // boxes[0] null
};

/// Places the regions in `allocated`, which holds sizes.doubles +
/// kAlignmentSlack doubles: from its first 64-byte boundary the plane
/// region, then the rest, then level 1, 2 and so on, each right after the
/// one before.
PreparedPlaces PlaceRegions(double* allocated, const LevelSizes& sizes);

/// The number of triangles of `batch` that have a plane, their corners as
/// `dropped` takes them.
int CountKept(std::span<const Triangle> triangles, IndexBatch batch,
              DroppedSide dropped);

/// The least of the box values of some of a block's triangles, in file
/// order (PreparedTriangles::BoxValuesOf, BlockBoxValue).
struct PartBox {
  std::size_t block = 0;
  double values[PreparedTriangles::kBlockBoxValues];
};

/// What a batch of the triangles makes of its share: the triangles it
/// keeps, the least reach and the largest normal among them, and the boxes
/// of the blocks it shares with other batches: those of its triangles in
/// the block where it starts, if not at its first lane, and in the block
/// where it ends, if not at its last. On a cache line of its own, as
/// neighbouring batches are prepared on different threads at once.
struct alignas(64) BatchOutcome {
  int kept = 0;
  double least_reach = std::numeric_limits<double>::infinity();
  double largest_normal = 0;
  PartBox parts[2];
  int part_count = 0;
};

/// Prepares the triangles of `batch` that have a plane, the first of them
/// as the `first_kept`-th triangle kept: writes their values in the
/// regions of `places`, their indices among those given in `inputs`, the
/// box of every block whose lanes they fill from its first to its last in
/// level 1, and the rest in `outcome`. With DroppedSide::kBehind each
/// triangle (a, b, c) is prepared as (a, c, b).
void PrepareBatch(std::span<const Triangle> triangles, IndexBatch batch,
                  int first_kept, DroppedSide dropped,
                  const PreparedPlaces& places, int* inputs,
                  BatchOutcome& outcome);

/// The triangles kept, the least reach and the largest normal of all.
struct PreparedTotals {
  int kept = 0;
  double least_reach = std::numeric_limits<double>::infinity();
  double largest_normal = 0;
};

/// The totals of the batches' outcomes, folded in file order as one
/// thread going through every triangle would: the first of equal values
/// is kept.
PreparedTotals JoinOutcomes(std::span<const BatchOutcome> outcomes);

/// Puts in `level1` the box of each block that batches share, and of the
/// last one where it is not full: each from its parts, folded in file
/// order.
void MergeSharedBlocks(std::span<const BatchOutcome> outcomes,
                       double* level1);

/// Builds levels 2 and up of the tree over `kept` triangles from level 1,
/// each node from the nodes of the level below that it holds; returns the
/// top level, the least from 1 on with kBlock nodes or fewer.
int BuildLevels(int kept, double* const boxes[]);

/// Clears the tails: zeros in every value of the lanes after the last of
/// `kept` triangles, up to the end of the blocks, and a box of zeros in
/// every node without one: past the last node with a triangle at each
/// level up to `top`, and every node of the levels allocated above it
/// (where triangles without a plane left fewer levels), up to the end of
/// each level's runs.
void ClearTails(int kept, int top, const LevelSizes& sizes,
                const PreparedPlaces& places);

#endif  // VANTREL_TRIM_PREPARE_STEPS_H_
