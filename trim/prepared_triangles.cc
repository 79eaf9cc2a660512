#include "trim/prepared_triangles.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/crossing_steps.h"
#include "geometry/intersect.h"
#include "platform/index_batches.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The box where a prepared triangle can cross a segment, and the largest
// coordinate a segment may have for it to hold; trim/README.md gives the
// reasons for each bound. A triangle for which no bound holds gets the box
// of everything, which holds for every segment.
struct CrossingBox {
  double low[3] = {-kInfinity, -kInfinity, -kInfinity};
  double high[3] = {kInfinity, kInfinity, kInfinity};
  double reach = kInfinity;
};

// The values compared are all finite (BoxOf checks), so plain comparisons
// do; std::fmax and std::fmin would be library calls for the sake of NaNs.
double Max2(double a, double b) { return a < b ? b : a; }
double Min2(double a, double b) { return b < a ? b : a; }
double Max3(double a, double b, double c) { return Max2(Max2(a, b), c); }
double Min3(double a, double b, double c) { return Min2(Min2(a, b), c); }

CrossingBox BoxOf(const PreparedTriangle& t) {
  const CrossingBox everything;
  const double a[3] = {t.ax, t.ay, t.az};
  const double e1[3] = {t.e1x, t.e1y, t.e1z};
  const double e2[3] = {t.e2x, t.e2y, t.e2z};
  const double n[3] = {t.nx, t.ny, t.nz};
  for (const double v : {t.ax, t.ay, t.az, t.e1x, t.e1y, t.e1z, t.e2x, t.e2y,
                         t.e2z, t.nx, t.ny, t.nz, t.d, t.uu, t.uv, t.vv, t.den}) {
    if (!std::isfinite(v)) return everything;
  }
  // The bounds hold for a well-conditioned triangle, |den| >= 2^-20 uu vv
  // (not nearly a needle), with edges far from the range of doubles below
  // 2^-1022, where roundings are no longer relative.
  const double gram = t.uu * t.vv;
  if (!(t.uu >= 0x1p-400 && t.vv >= 0x1p-400 && std::isfinite(gram) &&
        std::fabs(t.den) >= 0x1p-20 * gram))
    return everything;

  const double n_l1 = std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2]);
  const double n_max = Max3(std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2]));
  const double a_max = Max3(std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2]));
  const double e_l1 = std::fabs(e1[0]) + std::fabs(e1[1]) + std::fabs(e1[2]) +
                      std::fabs(e2[0]) + std::fabs(e2[1]) + std::fabs(e2[2]);
  const double e_max = Max3(std::fabs(e1[0]), std::fabs(e1[1]), std::fabs(e1[2])) +
                       Max3(std::fabs(e2[0]), std::fabs(e2[1]), std::fabs(e2[2]));
  // The largest P with 2^-49 (n_l1 (2 P + a_max) + |d|) <= kEpsilon / 16
  // (claim 2 of trim/README.md), n_l1 being |n|_1 exactly: (2^45 kEpsilon -
  // n_l1 a_max - |d|) / (2 n_l1). Computed so that it never comes out
  // larger: the first term made smaller by 2^-40 of itself, the others
  // larger, which outweighs the rounding of the difference (u of at most
  // the first term), and the quotient made smaller by 2^-40 of itself,
  // which outweighs the roundings of n_l1 (computed within 2u below it)
  // and of the division.
  const double terms =
      kEpsilon * 0x1p45 * (1 - 0x1p-40) -
      n_l1 * a_max * (1 + 0x1p-40) - std::fabs(t.d) * (1 + 0x1p-40);
  const double reach = terms / (2 * n_l1) * (1 - 0x1p-40);
  if (!(reach >= 0) || !std::isfinite(reach)) return everything;

  CrossingBox box;
  const double margin =
      0x1p-16 * e_l1 + kEpsilon / n_max + 0x1p-40 * (a_max + e_max);
  for (int i = 0; i < 3; ++i) {
    const double b = a[i] + e1[i], c = a[i] + e2[i];
    box.low[i] = Min3(a[i], b, c) - margin;
    box.high[i] = Max3(a[i], b, c) + margin;
  }
  box.reach = reach;
  return box;
}

// Makes the node at `node` (its values kBlock apart) hold the first
// `lanes` nodes of the run at `run` (laid out the same way): each of its
// values is the least of theirs. For the low corner that is the box that
// holds them; for the high corner, kept negated, too; for the reach, the
// least of their reaches.
void MergeRun(const double* run, int lanes, double* node) {
  using T = PreparedTriangles;
  for (int v = 0; v < T::kBlockBoxValues; ++v) {
    const double* values = run + v * T::kBlock;
    double least = values[0];
    for (int i = 1; i < lanes; ++i) least = Min2(least, values[i]);
    node[v * T::kBlock] = least;
  }
}


// The least of the box values of some of a block's triangles, in file
// order: the first of equal values is kept (0.0 and -0.0 compare equal), as
// one fold over all of them would keep it.
struct PartBox {
  std::size_t block = 0;
  double values[PreparedTriangles::kBlockBoxValues];
};

void Fold(double* least, const double* values) {
  for (int v = 0; v < PreparedTriangles::kBlockBoxValues; ++v)
    least[v] = Min2(least[v], values[v]);
}

// What a range of the triangles (see the constructor) makes of its share:
// the triangles it keeps, the least reach and the largest normal among
// them, and the boxes of the blocks it shares with other ranges: those of
// its triangles in the block where it starts, if not at its first lane,
// and in the block where it ends, if not at its last. On a cache line of
// its own, as neighbouring ranges run on different threads at once.
struct alignas(64) RangeOutcome {
  int kept = 0;
  double least_reach = kInfinity;
  double largest_normal = 0;
  PartBox parts[2];
  int part_count = 0;
};

}  // namespace

PreparedTriangles::PreparedTriangles(std::span<const Triangle> triangles,
                                     DroppedSide dropped, int threads) {
  // The tree's levels, sized for every triangle given: where some have no
  // plane, the tree of those kept may have fewer nodes and levels.
  const std::size_t blocks = RunsOf(triangles.size());
  std::size_t level_runs[kMostLevels] = {};
  int levels = 1;  // the levels allocated, 0 included
  std::size_t doubles = blocks * kValues * kBlock;
  for (std::size_t nodes = blocks;; nodes = RunsOf(nodes)) {
    level_runs[levels] = RunsOf(nodes);
    doubles += level_runs[levels] * kGroupValues;
    ++levels;
    if (nodes <= kBlock) break;
  }
  // Not value-initialised: zeroing it all would touch every page of it
  // (fresh pages cost a run more than anything else it allocates) for
  // values that are written below anyway.
  const std::size_t allocated = doubles + kAlignmentSlack;
  values_ = std::unique_ptr<double[], PagesDeleter<double>>(
      PageAllocator<double>().allocate(allocated),
      PagesDeleter<double>{allocated});
  const auto address = reinterpret_cast<std::uintptr_t>(values_.get());
  double* const first =
      values_.get() + (64 - address % 64) % 64 / sizeof(double);
  double* const plane_region = first;
  double* const rest_region = first + blocks * kPlaneValues * kBlock;
  double* boxes[kMostLevels] = {nullptr};
  boxes[1] = rest_region + blocks * kRestValues * kBlock;
  for (int level = 2; level < levels; ++level)
    boxes[level] = boxes[level - 1] + level_runs[level - 1] * kGroupValues;
  // Likewise left for the ranges below to write.
  inputs_ = std::unique_ptr<int[], PagesDeleter<int>>(
      PageAllocator<int>().allocate(triangles.size()),
      PagesDeleter<int>{triangles.size()});

  // Behind: the corners reversed, and nothing else. Its normal is -n to
  // the bit, s and u swap, and the reversed triangle finds the same
  // crossings at the same points but for two slivers beyond its corners,
  // and the other end goes (trim/README.md, "Dropping what lies behind").
  // Everything below, the box included, is that of the triangle (a, c, b).
  const bool behind = dropped == DroppedSide::kBehind;
  auto corner_b = [behind](const Triangle& t) -> const Point3& {
    return behind ? t.c : t.b;
  };
  auto corner_c = [behind](const Triangle& t) -> const Point3& {
    return behind ? t.b : t.c;
  };

  // The triangles are cut into contiguous ranges (as the lines of the pass
  // are, BatchCount), prepared on `threads` threads, each range by the
  // thread that takes it, which so first touches the pages its values
  // fill. The triangles kept stand in file order with no gap, so a range's
  // first index is the number kept before it: with more than one range,
  // each range first counts its own, and the sums of the counts before it
  // give its first index. A block's box, the least of its triangles' box
  // values, is folded as its triangles are prepared: a block whose lanes
  // two or more ranges fill gets its box once they are done, from their
  // parts; every other block, from the range that fills it.
  const std::size_t ranges = BatchCount(triangles.size(), threads);
  if (static_cast<std::size_t>(threads) > ranges)
    threads = static_cast<int>(ranges);
  std::vector<RangeOutcome> outcomes(ranges);
  const auto nothing_to_report = [](std::size_t) {};
  if (ranges > 1) {
    ForEachInBatches(
        ranges, threads,
        [&](int, std::size_t, std::size_t r) {
          const IndexBatch range = BatchOf(triangles.size(), ranges, r);
          int kept = 0;
          for (std::size_t input = range.begin; input < range.end; ++input) {
            const Triangle& t = triangles[input];
            kept += HasPlane(t.a, corner_b(t), corner_c(t)) ? 1 : 0;
          }
          outcomes[r].kept = kept;
        },
        nothing_to_report);
  }
  std::vector<int> first_kept(ranges + 1, 0);
  for (std::size_t r = 0; r < ranges; ++r)
    first_kept[r + 1] = first_kept[r] + outcomes[r].kept;

  ForEachInBatches(
      ranges, threads,
      [&](int, std::size_t, std::size_t r) {
        const IndexBatch range = BatchOf(triangles.size(), ranges, r);
        RangeOutcome& outcome = outcomes[r];
        const int range_first = first_kept[r];
        int index = range_first;
        // The box of the block being filled, and whether this range fills
        // it from its first lane.
        PartBox block_box;
        bool whole_block = false;
        for (std::size_t input = range.begin; input < range.end; ++input) {
          const Triangle& triangle = triangles[input];
          const PreparedTriangle t =
              PrepareTriangle(triangle.a, corner_b(triangle), corner_c(triangle));
          if (!t.has_plane) continue;
          const std::size_t block = static_cast<std::size_t>(index / kBlock);
          const std::size_t lane = static_cast<std::size_t>(index % kBlock);
          double* plane = plane_region + block * kPlaneValues * kBlock + lane;
          double* rest = rest_region + block * kRestValues * kBlock + lane;
          plane[kNx * kBlock] = t.nx;
          plane[kNy * kBlock] = t.ny;
          plane[kNz * kBlock] = t.nz;
          plane[kD * kBlock] = t.d;
          rest[kAx * kBlock] = t.ax;
          rest[kAy * kBlock] = t.ay;
          rest[kAz * kBlock] = t.az;
          rest[kE1x * kBlock] = t.e1x;
          rest[kE1y * kBlock] = t.e1y;
          rest[kE1z * kBlock] = t.e1z;
          rest[kE2x * kBlock] = t.e2x;
          rest[kE2y * kBlock] = t.e2y;
          rest[kE2z * kBlock] = t.e2z;
          double box[kBlockBoxValues];
          BoxValuesOf(t, box);
          if (lane == 0 || index == range_first) {
            block_box.block = block;
            for (int v = 0; v < kBlockBoxValues; ++v)
              block_box.values[v] = box[v];
            whole_block = lane == 0;
          } else {
            Fold(block_box.values, box);
          }
          outcome.least_reach = Min2(outcome.least_reach, box[kBlockReach]);
          const double normal =
              std::fabs(t.nx) + std::fabs(t.ny) + std::fabs(t.nz);
          outcome.largest_normal = std::isfinite(normal)
                                       ? Max2(outcome.largest_normal, normal)
                                       : kInfinity;
          inputs_[static_cast<std::size_t>(index)] = static_cast<int>(input);
          ++index;
          // A block's box, once its triangles are in: in place where they
          // are all this range's, else a part.
          if (lane == kBlock - 1) {
            if (whole_block) {
              double* node = boxes[1] + NodeOffset(block);
              for (int v = 0; v < kBlockBoxValues; ++v)
                node[v * kBlock] = block_box.values[v];
            } else {
              outcome.parts[outcome.part_count++] = block_box;
            }
          }
        }
        // The block where the range ends, unless it filled its last lane
        // (this includes the last block of all where it is not full).
        if (index > range_first && index % kBlock != 0)
          outcome.parts[outcome.part_count++] = block_box;
        outcome.kept = index - range_first;
      },
      nothing_to_report);

  // The ranges in file order: the least reach and the largest normal are
  // folded as one thread going through every triangle would, so the first
  // of equal values is kept (0.0 and -0.0 compare equal).
  double least_reach = kInfinity;
  double largest_normal = 0;
  kept_count_ = 0;
  for (const RangeOutcome& outcome : outcomes) {
    kept_count_ += outcome.kept;
    least_reach = Min2(least_reach, outcome.least_reach);
    largest_normal = Max2(largest_normal, outcome.largest_normal);
  }
  // The blocks left: those that ranges share, and the last one where it is
  // not full, each from its parts in file order.
  PartBox pending;
  bool any_pending = false;
  auto put = [&boxes](const PartBox& part) {
    double* node = boxes[1] + NodeOffset(part.block);
    for (int v = 0; v < kBlockBoxValues; ++v)
      node[v * kBlock] = part.values[v];
  };
  for (const RangeOutcome& outcome : outcomes) {
    for (int i = 0; i < outcome.part_count; ++i) {
      const PartBox& part = outcome.parts[i];
      if (any_pending && part.block == pending.block) {
        Fold(pending.values, part.values);
      } else {
        if (any_pending) put(pending);
        pending = part;
        any_pending = true;
      }
    }
  }
  if (any_pending) put(pending);

  // The levels above, each from the one below, up to the root's.
  int top = 1;
  while (NodesAt(kept_count_, top) > kBlock) ++top;
  for (int level = 2; level <= top; ++level) {
    const int below = NodesAt(kept_count_, level - 1);
    for (int k = 0; k < NodesAt(kept_count_, level); ++k) {
      const int lanes = below - k * kBlock < kBlock ? below - k * kBlock : kBlock;
      MergeRun(boxes[level - 1] + static_cast<std::size_t>(k) * kGroupValues,
               lanes, boxes[level] + NodeOffset(static_cast<std::size_t>(k)));
    }
  }

  // The lanes after the last triangle kept hold zeros in every value, and
  // the nodes without a triangle (at the end, where triangles without a
  // plane were left out) a box of zeros: a vector of the search loads them
  // with the others of their run, and leaves them out.
  const std::size_t lanes = blocks * kBlock;
  auto zero_tail = [this, lanes](double* region, int values) {
    for (std::size_t i = static_cast<std::size_t>(kept_count_); i < lanes; ++i) {
      const std::size_t block = i / kBlock, lane = i % kBlock;
      for (int v = 0; v < values; ++v)
        region[(block * values + v) * kBlock + lane] = 0.0;
    }
  };
  zero_tail(plane_region, kPlaneValues);
  zero_tail(rest_region, kRestValues);
  for (int level = 1; level < levels; ++level) {
    const std::size_t to = level_runs[level] * kBlock;
    for (std::size_t k = static_cast<std::size_t>(NodesAt(kept_count_, level));
         k < to; ++k) {
      double* node = boxes[level] + NodeOffset(k);
      for (int v = 0; v < kBlockBoxValues; ++v) node[v * kBlock] = 0.0;
    }
  }

  regions_.plane = plane_region;
  regions_.rest = rest_region;
  for (int level = 1; level < levels; ++level)
    regions_.boxes[level] = boxes[level];
  regions_.top = top;
  regions_.least_reach = least_reach;
  regions_.largest_normal = largest_normal;
}

void PreparedTriangles::BoxValuesOf(const PreparedTriangle& t,
                                    double values[kBlockBoxValues]) {
  const CrossingBox box = BoxOf(t);
  for (int i = 0; i < 3; ++i) {
    values[kBlockLowX + i] = box.low[i];
    values[kBlockHighX + i] = -box.high[i];
  }
  values[kBlockReach] = box.reach;
}
