#include "trim/prepare_steps.h"

#include <cmath>
#include <cstdint>

#include "geometry/crossing_steps.h"
#include "geometry/intersect.h"

namespace {

using T = PreparedTriangles;
constexpr int kBlock = T::kBlock;

// Behind: the corners reversed, and nothing else. Its normal is -n to the
// bit, s and u swap, and the reversed triangle finds the same crossings at
// the same points but for two slivers beyond its corners, and the other
// end goes (trim/README.md, "Dropping what lies behind"). Everything
// prepared, the box included, is that of the triangle (a, c, b).
const Point3& CornerB(const Triangle& t, DroppedSide dropped) {
  return dropped == DroppedSide::kBehind ? t.c : t.b;
}
const Point3& CornerC(const Triangle& t, DroppedSide dropped) {
  return dropped == DroppedSide::kBehind ? t.b : t.c;
}

void Fold(double* least, const double* values) {
  for (int v = 0; v < T::kBlockBoxValues; ++v)
    least[v] = Min2(least[v], values[v]);
}

// Writes the values of `t` in lane `lane` of block `block`.
void PutValues(const PreparedTriangle& t, std::size_t block, std::size_t lane,
               const PreparedPlaces& places) {
  double* plane = places.plane + block * T::kPlaneValues * kBlock + lane;
  double* rest = places.rest + block * T::kRestValues * kBlock + lane;
  plane[T::kNx * kBlock] = t.nx;
  plane[T::kNy * kBlock] = t.ny;
  plane[T::kNz * kBlock] = t.nz;
  plane[T::kD * kBlock] = t.d;
  rest[T::kAx * kBlock] = t.ax;
  rest[T::kAy * kBlock] = t.ay;
  rest[T::kAz * kBlock] = t.az;
  rest[T::kE1x * kBlock] = t.e1x;
  rest[T::kE1y * kBlock] = t.e1y;
  rest[T::kE1z * kBlock] = t.e1z;
  rest[T::kE2x * kBlock] = t.e2x;
  rest[T::kE2y * kBlock] = t.e2y;
  rest[T::kE2z * kBlock] = t.e2z;
}

// Writes the box values of `part` as its block's node of level 1.
void PutBlockBox(const PartBox& part, double* level1) {
  double* node = level1 + NodeOffset(part.block);
  for (int v = 0; v < T::kBlockBoxValues; ++v)
    node[v * kBlock] = part.values[v];
}

// Makes the node at `node` (its values kBlock apart) hold the first
// `lanes` nodes of the run at `run` (laid out the same way): each of its
// values is the least of theirs. For the low corner that is the box that
// holds them; for the high corner, kept negated, too; for the reach, the
// least of their reaches.
void MergeRun(const double* run, int lanes, double* node) {
  for (int v = 0; v < T::kBlockBoxValues; ++v) {
    const double* values = run + v * kBlock;
    double least = values[0];
    for (int i = 1; i < lanes; ++i) least = Min2(least, values[i]);
    node[v * kBlock] = least;
  }
}

}  // namespace

LevelSizes SizeLevels(std::size_t triangles) {
  LevelSizes sizes;
  sizes.blocks = RunsOf(triangles);
  sizes.doubles = sizes.blocks * kValuesPerTriangle * kBlock;
  for (std::size_t nodes = sizes.blocks;; nodes = RunsOf(nodes)) {
    sizes.level_runs[sizes.levels] = RunsOf(nodes);
    sizes.doubles += sizes.level_runs[sizes.levels] * T::kGroupValues;
    ++sizes.levels;
    if (nodes <= kBlock) break;
  }
  return sizes;
}

PreparedPlaces PlaceRegions(double* allocated, const LevelSizes& sizes) {
  const auto address = reinterpret_cast<std::uintptr_t>(allocated);
  double* const first = allocated + (64 - address % 64) % 64 / sizeof(double);
  PreparedPlaces places;
  places.plane = first;
  places.rest = first + sizes.blocks * T::kPlaneValues * kBlock;
  places.boxes[1] = places.rest + sizes.blocks * T::kRestValues * kBlock;
  for (int level = 2; level < sizes.levels; ++level)
    places.boxes[level] = places.boxes[level - 1] +
                          sizes.level_runs[level - 1] * T::kGroupValues;
  return places;
}

int CountKept(std::span<const Triangle> triangles, IndexBatch batch,
              DroppedSide dropped) {
  int kept = 0;
  for (std::size_t input = batch.begin; input < batch.end; ++input) {
    const Triangle& t = triangles[input];
    kept += HasPlane(t.a, CornerB(t, dropped), CornerC(t, dropped)) ? 1 : 0;
  }
  return kept;
}

// A block's box is folded as its triangles are prepared: in place where
// they are all this batch's, else left in `outcome` as a part, for
// MergeSharedBlocks once every batch is done.
void PrepareBatch(std::span<const Triangle> triangles, IndexBatch batch,
                  int first_kept, DroppedSide dropped,
                  const PreparedPlaces& places, int* inputs,
                  BatchOutcome& outcome) {
  int index = first_kept;
  // The box of the block being filled, and whether this batch fills it
  // from its first lane.
  PartBox block_box;
  bool whole_block = false;
  for (std::size_t input = batch.begin; input < batch.end; ++input) {
    const Triangle& triangle = triangles[input];
    const PreparedTriangle t = PrepareTriangle(
        triangle.a, CornerB(triangle, dropped), CornerC(triangle, dropped));
    if (!t.has_plane) continue;
    const std::size_t block = static_cast<std::size_t>(index / kBlock);
    const std::size_t lane = static_cast<std::size_t>(index % kBlock);
    PutValues(t, block, lane, places);
    double box[T::kBlockBoxValues];
    T::BoxValuesOf(t, box);
    if (lane == 0 || index == first_kept) {
      block_box.block = block;
      for (int v = 0; v < T::kBlockBoxValues; ++v) block_box.values[v] = box[v];
      whole_block = lane == 0;
    } else {
      Fold(block_box.values, box);
    }
    outcome.least_reach = Min2(outcome.least_reach, box[T::kBlockReach]);
    const double normal = std::fabs(t.nx) + std::fabs(t.ny) + std::fabs(t.nz);
    outcome.largest_normal =
        std::isfinite(normal)
            ? Max2(outcome.largest_normal, normal)
            : std::numeric_limits<double>::infinity();
    inputs[static_cast<std::size_t>(index)] = static_cast<int>(input);
    ++index;
    // A block's box, once its triangles are in.
    if (lane == kBlock - 1) {
      if (whole_block) {
        PutBlockBox(block_box, places.boxes[1]);
      } else {
        outcome.parts[outcome.part_count++] = block_box;
      }
    }
  }
  // The block where the batch ends, unless it filled its last lane (this
  // includes the last block of all where it is not full).
  if (index > first_kept && index % kBlock != 0)
    outcome.parts[outcome.part_count++] = block_box;
  outcome.kept = index - first_kept;
}

PreparedTotals JoinOutcomes(std::span<const BatchOutcome> outcomes) {
  PreparedTotals totals;
  for (const BatchOutcome& outcome : outcomes) {
    totals.kept += outcome.kept;
    totals.least_reach = Min2(totals.least_reach, outcome.least_reach);
    totals.largest_normal = Max2(totals.largest_normal, outcome.largest_normal);
  }
  return totals;
}

// The parts of one block come from consecutive batches, one after another
// in the outcomes' order.
void MergeSharedBlocks(std::span<const BatchOutcome> outcomes,
                       double* level1) {
  PartBox pending;
  bool any_pending = false;
  for (const BatchOutcome& outcome : outcomes) {
    for (int i = 0; i < outcome.part_count; ++i) {
      const PartBox& part = outcome.parts[i];
      if (any_pending && part.block == pending.block) {
        Fold(pending.values, part.values);
      } else {
        if (any_pending) PutBlockBox(pending, level1);
        pending = part;
        any_pending = true;
      }
    }
  }
  if (any_pending) PutBlockBox(pending, level1);
}

int BuildLevels(int kept, double* const boxes[]) {
  int top = 1;
  while (T::NodesAt(kept, top) > kBlock) ++top;
  for (int level = 2; level <= top; ++level) {
    const int below = T::NodesAt(kept, level - 1);
    for (int k = 0; k < T::NodesAt(kept, level); ++k) {
      const int lanes = below - k * kBlock < kBlock ? below - k * kBlock : kBlock;
      MergeRun(boxes[level - 1] + static_cast<std::size_t>(k) * T::kGroupValues,
               lanes, boxes[level] + NodeOffset(static_cast<std::size_t>(k)));
    }
  }
  return top;
}

// The lanes and nodes past the last triangle kept (the nodes at the end
// where triangles without a plane were left out) are loaded by a vector of
// the search with the others of their run, and left out: they hold zeros
// rather than whatever the fresh pages held. The levels above the top are
// never read, and hold zeros too, so that every value allocated is the
// same whatever the memory held before.
void ClearTails(int kept, int top, const LevelSizes& sizes,
                const PreparedPlaces& places) {
  const std::size_t lanes = sizes.blocks * kBlock;
  auto zero_tail = [kept, lanes](double* region, int values) {
    for (std::size_t i = static_cast<std::size_t>(kept); i < lanes; ++i) {
      const std::size_t block = i / kBlock, lane = i % kBlock;
      for (int v = 0; v < values; ++v)
        region[(block * values + v) * kBlock + lane] = 0.0;
    }
  };
  zero_tail(places.plane, T::kPlaneValues);
  zero_tail(places.rest, T::kRestValues);
  for (int level = 1; level < sizes.levels; ++level) {
    const std::size_t to = sizes.level_runs[level] * kBlock;
    const std::size_t from =
        level <= top ? static_cast<std::size_t>(T::NodesAt(kept, level)) : 0;
    for (std::size_t k = from; k < to; ++k) {
      double* node = places.boxes[level] + NodeOffset(k);
      for (int v = 0; v < T::kBlockBoxValues; ++v) node[v * kBlock] = 0.0;
    }
  }
}
