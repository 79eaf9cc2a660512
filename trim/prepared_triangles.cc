#include "trim/prepared_triangles.h"

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/crossing_steps.h"
#include "geometry/intersect.h"
#include "platform/index_batches.h"
#include "trim/prepare_steps.h"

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

// The values compared are all finite (BoxOf checks first).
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

}  // namespace

PreparedTriangles::PreparedTriangles(std::span<const Triangle> triangles,
                                     DroppedSide dropped, int threads) {
  const LevelSizes sizes = SizeLevels(triangles.size());
  // Not value-initialised: zeroing it all would touch every page of it
  // (fresh pages cost a run more than anything else it allocates) for
  // values that are written below anyway.
  const std::size_t allocated = sizes.doubles + kAlignmentSlack;
  values_ = std::unique_ptr<double[], PagesDeleter<double>>(
      PageAllocator<double>().allocate(allocated),
      PagesDeleter<double>{allocated});
  const PreparedPlaces places = PlaceRegions(values_.get(), sizes);
  // Likewise left for the batches below to write.
  inputs_ = std::unique_ptr<int[], PagesDeleter<int>>(
      PageAllocator<int>().allocate(triangles.size()),
      PagesDeleter<int>{triangles.size()});

  // The triangles are cut into batches (as the lines of the pass are,
  // BatchCount), prepared on `threads` threads, each batch by the thread
  // that takes it, which so first touches the pages its values fill. The
  // triangles kept stand in file order with no gap, so a batch's first
  // index is the number kept before it: with more than one batch, each
  // batch first counts its own, and the sums of the counts before it give
  // its first index. A block whose lanes two or more batches fill gets its
  // box once they are done, from their parts; every other block, from the
  // batch that fills it.
  const std::size_t batches = BatchCount(triangles.size(), threads);
  if (static_cast<std::size_t>(threads) > batches)
    threads = static_cast<int>(batches);
  auto batch_of = [&triangles, batches](std::size_t b) {
    return BatchOf(triangles.size(), batches, b);
  };
  std::vector<BatchOutcome> outcomes(batches);
  const auto nothing_to_report = [](std::size_t) {};
  // The batches' indices are the threads' work, each batch of triangles
  // handed to a thread on its own (at most as many threads as batches).
  if (batches > 1) {
    ForEachInBatches(
        batches, threads,
        [&](int, std::size_t, std::size_t b) {
          outcomes[b].kept = CountKept(triangles, batch_of(b), dropped);
        },
        nothing_to_report);
  }
  std::vector<int> first_kept(batches + 1, 0);
  for (std::size_t b = 0; b < batches; ++b)
    first_kept[b + 1] = first_kept[b] + outcomes[b].kept;
  ForEachInBatches(
      batches, threads,
      [&](int, std::size_t, std::size_t b) {
        PrepareBatch(triangles, batch_of(b), first_kept[b], dropped, places,
                     inputs_.get(), outcomes[b]);
      },
      nothing_to_report);

  const PreparedTotals totals = JoinOutcomes(outcomes);
  kept_count_ = totals.kept;
  MergeSharedBlocks(outcomes, places.boxes[1]);
  const int top = BuildLevels(kept_count_, places.boxes);
  ClearTails(kept_count_, top, sizes, places);

  regions_.plane = places.plane;
  regions_.rest = places.rest;
  for (int level = 1; level < sizes.levels; ++level)
    regions_.boxes[level] = places.boxes[level];
  regions_.top = top;
  regions_.least_reach = totals.least_reach;
  regions_.largest_normal = totals.largest_normal;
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
