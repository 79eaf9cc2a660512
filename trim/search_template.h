#ifndef VANTREL_TRIM_SEARCH_TEMPLATE_H_
#define VANTREL_TRIM_SEARCH_TEMPLATE_H_

// The search for the first triangle that crosses a segment, written once
// for every operation set (geometry/crossing_steps.h): FindFirstCrossing.
// It tests kWidth triangles at a time and, before the steps, passes over
// the groups of blocks, the blocks and the triangles whose boxes lie apart
// from the segment's: trim/README.md gives the reasons why this never
// passes over a triangle that the segment crosses.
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
  const double* box = regions.box + block * T::kBoxValues * kBlock + lane;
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
                      .d = plane + T::kD * kBlock,
                      .uu = rest + T::kUu * kBlock,
                      .uv = rest + T::kUv * kBlock,
                      .vv = rest + T::kVv * kBlock,
                      .den = rest + T::kDen * kBlock,
                      .den_reciprocal = rest + T::kDenReciprocal * kBlock,
                      .low_x = box + T::kLowX * kBlock,
                      .low_y = box + T::kLowY * kBlock,
                      .low_z = box + T::kLowZ * kBlock,
                      .high_x = box + T::kHighX * kBlock,
                      .high_y = box + T::kHighY * kBlock,
                      .high_z = box + T::kHighZ * kBlock,
                      .reach = box + T::kReach * kBlock};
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

/// The segment's side of the comparisons with the boxes of blocks and
/// groups: its box (claim 0 of trim/README.md) in the places of a box's
/// values (PreparedTriangles::BlockBoxValue), the high corner where a box
/// has its low one, the low corner negated where a box has its high one
/// negated, and its largest coordinate where a box has its reach; its
/// width along each axis; and whether its largest coordinate is within
/// every triangle's reach (PreparedTriangles::Regions::least_reach), so
/// that no box's reach needs comparing (claim 11).
struct SegmentBox {
  double values[PreparedTriangles::kBlockBoxValues];
  double width[3];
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

/// Of the kBlock boxes of run `run` in `boxes` (the boxes of blocks, a run
/// being a group of blocks, or the boxes of groups, in runs of kBlock
/// groups; `count` boxes in all), those that are not apart from the
/// segment's or don't hold for it, as bits. A box is apart where one of its
/// low values exceeds the segment's high one, or one of its negated high
/// values the segment's negated low one; it holds where its reach exceeds
/// the segment's largest coordinate. Boxes past the last are left out.
template <class Ops>
VANTREL_ALWAYS_INLINE unsigned NearBoxes(const double* boxes, int run,
                                         int count, const SegmentBox& segment) {
  using T = PreparedTriangles;
  constexpr int kBlock = T::kBlock;
  const double* values = boxes + run * T::kGroupValues;
  unsigned far = 0;
  for (int k = 0; k < kBlock; k += Ops::kWidth) {
    auto beyond = [values, k, &segment](int which) {
      return Ops::Above(Ops::Load(values + which * kBlock + k),
                        segment.values[which]);
    };
    far |= Ops::Bits(Far<Ops>(
               [&beyond](int side) {
                 const int corner = side % 2 == 0 ? T::kBlockLowX
                                                  : T::kBlockHighX;
                 return beyond(corner + side / 2);
               },
               [&beyond] { return beyond(T::kBlockReach); },
               segment.within_every_reach))
           << k;
  }
  const int to = count - run * kBlock;
  const unsigned present = to < kBlock ? (1u << to) - 1 : 0xffu;
  return ~far & present;
}

/// Of the blocks `near` of group `group`, those whose box is more than
/// four times as wide as the segment's along some axis, as bits: there the
/// boxes of single triangles are worth comparing too. Lanes without a near
/// block are not compared.
template <class Ops>
VANTREL_ALWAYS_INLINE unsigned WideBoxes(const double* block_boxes, int group,
                                         unsigned near,
                                         const SegmentBox& segment) {
  using T = PreparedTriangles;
  constexpr int kBlock = T::kBlock;
  constexpr unsigned kLanes = (1u << Ops::kWidth) - 1;
  const double* values = block_boxes + group * T::kGroupValues;
  unsigned wide = 0;
  for (int k = 0; k < kBlock; k += Ops::kWidth) {
    if ((near >> k & kLanes) == 0) continue;
    // The width, -(high negated + low), beyond four times the segment's.
    auto wider = [values, k, &segment](int low, int high_negated, int axis) {
      const typename Ops::Value width =
          -(Ops::Load(values + high_negated * kBlock + k) +
            Ops::Load(values + low * kBlock + k));
      return Ops::Above(width, 4 * segment.width[axis]);
    };
    wide |= Ops::Bits(Ops::Or(Ops::Or(wider(T::kBlockLowX, T::kBlockHighX, 0),
                                      wider(T::kBlockLowY, T::kBlockHighY, 1)),
                              wider(T::kBlockLowZ, T::kBlockHighZ, 2)))
            << k;
  }
  return wide;
}

/// The first triangle of the next unit (a block, or a group of blocks, of
/// `size` triangles) that `near` holds at or after bit `bit`, where `near`
/// holds the kBlock units of the `run`-th run of kBlock; the first triangle
/// past that run when it holds none.
VANTREL_ALWAYS_INLINE int NextNear(unsigned near, int run, int bit, int size) {
  constexpr int kBlock = PreparedTriangles::kBlock;
  const unsigned ahead = near >> bit << bit;
  return ahead != 0 ? (run * kBlock + LowestBit(ahead)) * size
                    : (run + 1) * kBlock * size;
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
template <class Ops>
VANTREL_ALWAYS_INLINE int FindFirstCrossing(
    const PreparedTriangles::Regions& regions, int count, int start,
    const Point3& p, const Point3& q, CrossingRule rule, FoundCrossing& found) {
  using Mask = typename Ops::Mask;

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
  double low[3], high[3];
  for (int i = 0; i < 3; ++i) {
    const double d = qc[i] - pc[i];
    const double before = pc[i] - 2 * d, beyond = pc[i] + 3 * d;
    low[i] = (before < beyond ? before : beyond) - widen;
    high[i] = (before < beyond ? beyond : before) + widen;
  }
  const SegmentBox segment = {
      {high[0], high[1], high[2], -low[0], -low[1], -low[2], largest},
      {high[0] - low[0], high[1] - low[1], high[2] - low[2]},
      largest <= regions.least_reach};

  constexpr int kBlock = PreparedTriangles::kBlock;
  const int blocks = (count + kBlock - 1) / kBlock;
  const int groups = (blocks + kBlock - 1) / kBlock;

  int first = start - start % Ops::kWidth;
  Mask alive = Ops::Between(start - first, count - first);
  int band = -1;             // the kBlock groups whose near groups are known
  unsigned near_groups = 0;  // those, as bits
  int group = -1;            // the group whose near blocks are known
  unsigned near = 0;         // those, as bits
  unsigned wide = 0;         // the blocks much wider than the segment
  int block_end = 0;         // the end of the near block of `first`
  bool wide_block = false;   // whether that block is much wider
  while (first < count) {
    if (first >= block_end) {
      // Whole groups and whole blocks whose box is apart from the
      // segment's are passed over; kBlock groups, and a group's blocks,
      // are compared kBlock at a time.
      const int block = first / kBlock;
      if (block / kBlock != group) {
        group = block / kBlock;
        if (group / kBlock != band) {
          band = group / kBlock;
          near_groups =
              NearBoxes<Ops>(regions.group_boxes, band, groups, segment);
        }
        const int group_bit = group % kBlock;
        if ((near_groups >> group_bit & 1) == 0) {
          first = NextNear(near_groups, band, group_bit, kBlock * kBlock);
          alive = Ops::Between(0, count - first);
          continue;
        }
        near = NearBoxes<Ops>(regions.block_boxes, group, blocks, segment);
        wide = WideBoxes<Ops>(regions.block_boxes, group, near, segment);
      }
      const int bit = block % kBlock;
      if ((near >> bit & 1) == 0) {
        first = NextNear(near, group, bit, kBlock);
        alive = Ops::Between(0, count - first);
        continue;
      }
      block_end = (block + 1) * kBlock;
      wide_block = (wide >> bit & 1) != 0;
    }

    // In a block much wider than the segment's box, the triangles' own
    // boxes may be apart from it where the block's isn't: those triangles
    // are passed over too. In a narrower block that seldom pays.
    const TriangleView view = ViewAt(regions, first);
    Mask crossed = alive;
    if (wide_block) {
      const double* const lows[3] = {view.low_x, view.low_y, view.low_z};
      const double* const highs[3] = {view.high_x, view.high_y, view.high_z};
      auto beyond = [&](int side) {
        const int axis = side / 2;
        return side % 2 == 0 ? Ops::Above(Ops::Load(lows[axis]), high[axis])
                             : Ops::Below(Ops::Load(highs[axis]), low[axis]);
      };
      auto holds = [&] { return Ops::AtLeast(Ops::Load(view.reach), largest); };
      crossed = Ops::AndNot(
          alive, Far<Ops>(beyond, holds, segment.within_every_reach));
    }
    if (Ops::Any(crossed)) {
      Crossings<Ops> out;
      crossed = CrossingSteps<Ops>(view, p, q, crossed, rule, out);
      if (Ops::Any(crossed)) {
        const int lane = Ops::FirstLane(crossed);
        found.point.x = Ops::Get(out.x, lane);
        found.point.y = Ops::Get(out.y, lane);
        found.point.z = Ops::Get(out.z, lane);
        found.p_goes = Ops::IsSet(out.p_goes, lane);
        return first + lane;
      }
    }
    first += Ops::kWidth;
    alive = Ops::Between(0, count - first);
  }
  return count;
}

}  // namespace

#endif  // VANTREL_TRIM_SEARCH_TEMPLATE_H_
