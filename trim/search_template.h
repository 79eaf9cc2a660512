#ifndef VANTREL_TRIM_SEARCH_TEMPLATE_H_
#define VANTREL_TRIM_SEARCH_TEMPLATE_H_

// The search for the first triangle that crosses a segment, written once
// for every operation set (geometry/crossing_steps.h): FindFirstCrossing.
// It tests kWidth triangles at a time and, before the steps, passes over
// the nodes of the tree of boxes (ranges of triangles in file order, down
// to blocks) whose boxes lie apart from the segment's: trim/README.md gives
// the reasons why this never passes over a triangle that the segment
// crosses.
//
// Everything here is in an unnamed namespace, so every file that includes
// this has its own copy, compiled for its own instruction set. The files
// compiled for AVX2 and AVX-512 include it: shared with code that runs on
// every processor, a copy compiled for them could be the one the linker
// keeps for all. For the same reason nothing here calls a function that
// other files compile too (such as the inline functions of the standard
// library); trim/own_symbols.cmake checks the files' symbols.

#include <limits>

#include "geometry/crossing_steps.h"
#include "geometry/records.h"
#include "trim/prepared_triangles.h"
#include "trim/search.h"

namespace {

using TriangleView = PreparedTriangles::View;

// Constants, not calls: a call to the standard library's inline function
// could be compiled here (see the note at the top).
constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The values of triangle `index` (counted among those kept) in `regions`.
VANTREL_ALWAYS_INLINE TriangleView ViewAt(
    const PreparedTriangles::Regions& regions, int index) {
  using T = PreparedTriangles;
  constexpr int kBlock = T::kBlock;
  // Unsigned, so that dividing is shifting.
  const unsigned block = static_cast<unsigned>(index) / kBlock;
  const unsigned lane = static_cast<unsigned>(index) % kBlock;
  const double* plane = regions.plane + block * T::kPlaneValues * kBlock + lane;
  const double* rest = regions.rest + block * T::kRestValues * kBlock + lane;
  return TriangleView{.ax = rest + T::kAx * kBlock,
                      .ay = rest + T::kAy * kBlock,
                      .az = rest + T::kAz * kBlock,
                      .e1x = rest + T::kE1x * kBlock,
                      .e1y = rest + T::kE1y * kBlock,
                      .e1z = rest + T::kE1z * kBlock,
                      .e2x = rest + T::kE2x * kBlock,
                      .e2y = rest + T::kE2y * kBlock,
                      .e2z = rest + T::kE2z * kBlock,
                      .nx = plane + T::kNx * kBlock,
                      .ny = plane + T::kNy * kBlock,
                      .nz = plane + T::kNz * kBlock,
                      .d = plane + T::kD * kBlock};
}

/// The index of the lowest bit set in `bits` (which has one).
VANTREL_ALWAYS_INLINE int LowestBit(unsigned bits) {
#if defined(__GNUC__)
  return __builtin_ctz(bits);
#else
  int i = 0;
  while ((bits >> i & 1) == 0) ++i;
  return i;
#endif
}

/// The segment's side of the comparisons with boxes (of blocks and groups
/// alike): its box (claim 0 of trim/README.md) in the places of a box's
/// values (PreparedTriangles::BlockBoxValue), the high corner where a box
/// has its low one, the low corner negated where a box has its high one
/// negated, and its largest coordinate where a box has its reach; and
/// whether its largest coordinate is within
/// every triangle's reach (PreparedTriangles::Regions::least_reach), so
/// that no box's reach needs comparing (claim 11).
struct SegmentBox {
  double values[PreparedTriangles::kBlockBoxValues];
  bool within_every_reach;
};

/// The lanes where a box lies apart from the segment's box and holds for
/// it: where one of the six comparisons `beyond(side)` holds (sides 0 and
/// 1 along x, 2 and 3 along y, 4 and 5 along z), and, unless
/// `within_every_reach` says that every box holds, `holds()` too. With one
/// lane the comparisons stop at the first that decides (three or four of
/// the seven on average on a realistic part); vectors make them all and
/// combine the masks. Either way the result is the same.
template <class Ops, class Beyond, class Holds>
VANTREL_ALWAYS_INLINE typename Ops::Mask Far(Beyond beyond, Holds holds,
                                             bool within_every_reach) {
  if constexpr (Ops::kWidth == 1) {
    return (beyond(0) || beyond(1) || beyond(2) || beyond(3) || beyond(4) ||
            beyond(5)) &&
           (within_every_reach || holds());
  } else {
    const typename Ops::Mask apart =
        Ops::Or(Ops::Or(Ops::Or(beyond(0), beyond(1)),
                        Ops::Or(beyond(2), beyond(3))),
                Ops::Or(beyond(4), beyond(5)));
    return within_every_reach ? apart : Ops::And(apart, holds());
  }
}

/// The lanes where the kWidth boxes at `box` (a box's values kBlock
/// apart, as PreparedTriangles::BlockBoxValue lays them out) lie apart
/// from the segment's box and hold for it (see Far). A box is apart where
/// one of its low values exceeds the segment's high one, or one of its
/// negated high values the segment's negated low one; it holds where its
/// reach exceeds the segment's largest coordinate.
template <class Ops>
VANTREL_ALWAYS_INLINE typename Ops::Mask FarBoxes(const double* box,
                                                  const SegmentBox& segment) {
  using T = PreparedTriangles;
  auto beyond = [box, &segment](int which) {
    return Ops::Above(Ops::Load(box + which * T::kBlock),
                      segment.values[which]);
  };
  return Far<Ops>(
      [&beyond](int side) {
        const int corner = side % 2 == 0 ? T::kBlockLowX : T::kBlockHighX;
        return beyond(corner + side / 2);
      },
      [&beyond] { return beyond(T::kBlockReach); },
      segment.within_every_reach);
}

/// Of the kBlock boxes of run `run` of a level of the tree (`boxes`, one
/// of PreparedTriangles::Regions::boxes), those that are not apart from
/// the segment's or don't hold for it (FarBoxes), as bits. `count` boxes
/// in the level: those past the last are left out.
template <class Ops>
VANTREL_ALWAYS_INLINE unsigned NearBoxes(const double* boxes, int run,
                                         int count, const SegmentBox& segment) {
  using T = PreparedTriangles;
  constexpr int kBlock = T::kBlock;
  const double* values = boxes + run * T::kGroupValues;
  unsigned far = 0;
  for (int k = 0; k < kBlock; k += Ops::kWidth)
    far |= Ops::Bits(FarBoxes<Ops>(values + k, segment)) << k;
  const int to = count - run * kBlock;
  const unsigned present = to < kBlock ? (1u << to) - 1 : 0xffu;
  return ~far & present;
}

/// The bits from `bit` on: all of them where `bit` is 0 or less (`bit` is
/// less than 32).
VANTREL_ALWAYS_INLINE unsigned BitsFrom(int bit) {
  return bit > 0 ? ~0u << bit : ~0u;
}

/// Searches block `block`, whose box is not apart from the segment's,
/// from its lane `from` to before its lane `to`: returns the index of the
/// first triangle there that the segment p-q crosses under `rule`, with its
/// crossing in `found`, or -1 when there is none. Every triangle there is
/// tested: a block holds no boxes of single triangles.
template <class Ops>
VANTREL_ALWAYS_INLINE int SearchBlock(const PreparedTriangles::Regions& regions,
                                      int block, int from, int to,
                                      const Point3& p, const Point3& q,
                                      CrossingRule rule, Crossing& found) {
  using T = PreparedTriangles;
  constexpr int kWidth = Ops::kWidth;
  for (int lane = from - from % kWidth; lane < to; lane += kWidth) {
    const int first = block * T::kBlock + lane;
    typename Ops::Mask crossed =
        Ops::Between(lane < from ? from - lane : 0, to - lane);
    Crossings<Ops> out;
    crossed = CrossingSteps<Ops>(ViewAt(regions, first), p, q, crossed, rule,
                                 out);
    if (Ops::Any(crossed)) {
      const int hit = Ops::FirstLane(crossed);
      found.point.x = Ops::Get(out.x, hit);
      found.point.y = Ops::Get(out.y, hit);
      found.point.z = Ops::Get(out.z, hit);
      found.end = Ops::IsSet(out.p_goes, hit) ? kTrimP1 : kTrimP2;
      return first + hit;
    }
  }
  return -1;
}

/// The search from triangle `start` on (see FindFirstCrossing), once the
/// segment's box is made: down the tree of boxes (PreparedTriangles::
/// Regions::boxes) from its root, depth first and in file order. At each
/// level the nodes of a run whose boxes are apart from the segment's are
/// passed over, and the others visited in order through their bits, each
/// the run of its children one level down; at level 1 a node is a block,
/// whose triangles SearchBlock tests. Nodes wholly before `start` are left
/// out. So the triangles are visited in file order, every one from `start`
/// on but those under a box passed over, and the first crossing found is
/// the first there is. `kWithinEveryReach` is segment.within_every_reach,
/// a constant here so that where every box holds, no reach is loaded.
template <class Ops, bool kWithinEveryReach>
VANTREL_ALWAYS_INLINE int Walk(const PreparedTriangles::Regions& regions,
                               int count, int start, const Point3& p,
                               const Point3& q, CrossingRule rule,
                               SegmentBox segment, Crossing& found) {
  using T = PreparedTriangles;
  segment.within_every_reach = kWithinEveryReach;
  constexpr int kBlock = T::kBlock;
  // For each level from 1 to the top, the run being visited there and the
  // near nodes of it not yet visited.
  int run[T::kMostLevels];
  unsigned near[T::kMostLevels];
  // The near nodes of run `r` of level `level`, from the one that holds
  // triangle `start` on.
  auto near_nodes = [&](int level, int r) {
    const int first = (start >> (T::kLevelShift * level)) - r * kBlock;
    return NearBoxes<Ops>(regions.boxes[level], r, T::NodesAt(count, level),
                          segment) &
           BitsFrom(first);
  };
  const int top = regions.top;
  int level = top;
  run[top] = 0;
  near[top] = near_nodes(top, 0);
  for (;;) {
    if (near[level] == 0) {
      if (level == top) return count;
      ++level;
      continue;
    }
    const int bit = LowestBit(near[level]);
    near[level] &= near[level] - 1;
    const int node = run[level] * kBlock + bit;
    if (level > 1) {
      --level;
      run[level] = node;
      near[level] = near_nodes(level, node);
      continue;
    }
    // The block's lanes from `start` on, up to the last triangle.
    const int first = node * kBlock;
    const int hit = SearchBlock<Ops>(
        regions, node, start > first ? start - first : 0,
        count - first < kBlock ? count - first : kBlock, p, q, rule, found);
    if (hit >= 0) return hit;
  }
}

/// The search (see CrossingSearch in trim/search.h) with operation set Ops.
/// Besides what CrossingSteps needs, Ops gives
///   Or(a, b)             a | b
///   Bits(m)              the lanes of m as the low bits of an unsigned
///   Between(first, end)  the mask of the lanes i with first <= i < end
///                        (0 <= first < kWidth; end may be anything)
///   FirstLane(m)         the first lane set in m (m has one)
///   IsSet(m, i), Get(v, i)  lane i of a mask and of a value
/// Vectors start on multiples of the width, as the blocks of triangles do
/// (the width divides PreparedTriangles::kBlock); lanes before `start` or
/// past the last triangle are left out.
///
/// In a block the search tests kWidth triangles at a time, every one from
/// `start` on: the steps reject most of them with their first few
/// operations, the sides of the plane, which costs about what comparing a
/// box of their own would, without the memory such boxes take.
template <class Ops>
VANTREL_ALWAYS_INLINE int FindFirstCrossing(
    const PreparedTriangles::Regions& regions, int count, int start,
    const Point3& p, const Point3& q, CrossingRule rule, Crossing& found) {
  // The segment's box, stretched and widened (claim 0 of trim/README.md),
  // and its largest coordinate in magnitude. (No library functions here:
  // see the note at the top.) With a coordinate that is infinite or NaN,
  // the largest is NaN, which fails every comparison with a reach: nothing
  // is passed over.
  const double pc[3] = {p.x, p.y, p.z}, qc[3] = {q.x, q.y, q.z};
  double largest = 0;
  bool finite = true;
  for (int i = 0; i < 6; ++i) {
    const double v = i < 3 ? pc[i] : qc[i - 3];
    const double magnitude = v < 0 ? -v : v;
    if (!(magnitude <= kLargestDouble)) finite = false;
    if (magnitude > largest) largest = magnitude;
  }
  if (!finite) largest = kNaN;
  const double widen = 0x1p-30 * largest;
  SegmentBox segment;
  double span = 0;  // the largest |q_i - p_i|
  for (int i = 0; i < 3; ++i) {
    const double d = qc[i] - pc[i];
    const double length = d < 0 ? -d : d;
    if (length > span) span = length;
    const double before = pc[i] - 1.5 * d, beyond = pc[i] + 2.5 * d;
    const double low = (before < beyond ? before : beyond) - widen;
    const double high = (before < beyond ? beyond : before) + widen;
    segment.values[PreparedTriangles::kBlockLowX + i] = high;
    segment.values[PreparedTriangles::kBlockHighX + i] = -low;
  }
  segment.values[PreparedTriangles::kBlockReach] = largest;
  segment.within_every_reach = largest <= regions.least_reach;

  // A segment too short to run across any triangle's plane (claim 12),
  // such as one cut down to the point where it touches, crosses nothing.
  if (finite && span * regions.largest_normal <= 0.5 * kEpsilon) return count;
  if (start >= count) return count;

  if (segment.within_every_reach)
    return Walk<Ops, true>(regions, count, start, p, q, rule, segment, found);
  return Walk<Ops, false>(regions, count, start, p, q, rule, segment, found);
}

/// The systems of a block's triangles from their edges (BlockSystems in
/// trim/search.h), kWidth lanes at a time, as CrossingSteps computes them
/// for the lanes it tests.
template <class Ops>
VANTREL_ALWAYS_INLINE void ComputeBlockSystems(const double* edges,
                                               double* systems) {
  constexpr int kBlock = PreparedTriangles::kBlock;
  for (int lane = 0; lane < kBlock; lane += Ops::kWidth) {
    auto edge = [edges, lane](int v) {
      return Ops::Load(edges + v * kBlock + lane);
    };
    const TriangleSystem<Ops> m =
        SystemOf<Ops>(edge(0), edge(1), edge(2), edge(3), edge(4), edge(5));
    const typename Ops::Value values[] = {m.uu, m.uv, m.vv, m.den,
                                          ScreenReciprocal<Ops>(m.den)};
    for (int v = 0; v < 5; ++v) {
      for (int i = 0; i < Ops::kWidth; ++i)
        systems[v * kBlock + lane + i] = Ops::Get(values[v], i);
    }
  }
}

}  // namespace

#endif  // VANTREL_TRIM_SEARCH_TEMPLATE_H_
