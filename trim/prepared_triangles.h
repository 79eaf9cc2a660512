#ifndef VANTREL_TRIM_PREPARED_TRIANGLES_H_
#define VANTREL_TRIM_PREPARED_TRIANGLES_H_

#include <cstddef>
#include <memory>
#include <span>

#include "geometry/crossing_steps.h"
#include "geometry/intersect.h"
#include "geometry/records.h"
#include "platform/page_allocator.h"

/// Triangles prepared for the trimming pass: the part of the crossing test
/// that depends on a triangle alone and that the pass reads (of the values
/// of PreparedTriangle, the corner a, the edges e1 and e2 and the plane:
/// 13 doubles a triangle; the steps compute uu, uv, vv and den from the
/// edges for the triangles they test), computed once per triangle, and a
/// tree of boxes over ranges of them in file order, through which the
/// search passes over those far from a segment. Only triangles with a
/// plane are kept, in file order: one without never trims a segment, so
/// leaving it out changes no result.
///
/// The values stand in blocks of kBlock triangles, each value of a block in
/// kBlock consecutive doubles, so that consecutive triangles fill the lanes
/// of a vector. Lanes past the last triangle hold zeros.
class PreparedTriangles {
 public:
  /// Triangles per block: the lanes of the widest vector the pass uses.
  static constexpr int kBlock = 8;

  /// Prepares `triangles` on `threads` threads (none started for one; see
  /// ForEachInBatches), in the steps of trim/prepare_steps.h. What it
  /// keeps takes two allocations sized for the triangles given: the values
  /// with the tree, and the input index of each triangle kept; while it
  /// prepares it allocates besides only a few bytes a batch, and the
  /// threads it starts. With DroppedSide::kBehind each triangle (a, b, c)
  /// is prepared as (a, c, b): the pass is then the plain pass on the
  /// triangles so reversed, to the bit (trim/README.md says what that does
  /// to each crossing). Every value is the same, to the bit, whatever the
  /// number of threads.
  explicit PreparedTriangles(std::span<const Triangle> triangles,
                             DroppedSide dropped = DroppedSide::kFront,
                             int threads = 1);

  /// The number of triangles kept (those with a plane).
  int kept_count() const { return kept_count_; }

  /// The index in the triangles given of the `kept`-th triangle kept.
  int input_index(int kept) const {
    return inputs_[static_cast<std::size_t>(kept)];
  }

  /// Pointers to the values of one triangle that the crossing test's steps
  /// read; the next triangles of its block follow each value. The names
  /// are those of PreparedTriangle.
  struct View {
    const double *ax, *ay, *az;
    const double *e1x, *e1y, *e1z;
    const double *e2x, *e2y, *e2z;
    const double *nx, *ny, *nz;
    const double* d;
  };

  /// The most levels of boxes (see Regions::boxes): a level has at most
  /// an eighth of the nodes of the one below, rounded up, and an int counts
  /// fewer than 2^31 triangles, so level 10 has at most 2 nodes.
  static constexpr int kMostLevels = 11;

  /// Where the blocks stand. The values are kept in two regions, each in
  /// blocks of its own, so that the values the pass reads first lie
  /// together in memory and the rest stays out of the way: the plane (nx,
  /// ny, nz, d), and the corner and edges. The search
  /// (trim/search_template.h) finds a triangle's View from these.
  struct Regions {
    const double* plane;
    const double* rest;
    // The tree of boxes over ranges of the triangles in file order, by
    // level, each level in runs of kBlock nodes laid out as the triangles'
    // values are (value v of node k at boxes[level][k / kBlock *
    // kGroupValues + v * kBlock + k % kBlock], BlockBoxValue): the low
    // corner, the high corner negated, and the reach. Level 0, not kept,
    // would hold each triangle's crossing box (BoxValuesOf): the box that
    // holds every crossing with a segment whose coordinates are at most
    // `reach` in magnitude, or, where no such box is known, the box of
    // everything (infinite, with an infinite reach). Node k of level
    // L >= 1 holds the nodes kBlock k to kBlock k + kBlock - 1 of level
    // L - 1 (each of its values the least of theirs), and so the triangles
    // kBlock^L k to kBlock^L (k + 1) - 1: level 1 holds the blocks, level
    // 2 the groups of blocks, and so on up to `top`. boxes[0] is null.
    const double* boxes[kMostLevels];
    // The level whose nodes, at most kBlock, form the one run at the root
    // of the tree: the least level from 1 on with no more than kBlock
    // nodes (1 without triangles).
    int top;
    // The least reach of all the triangles: a segment whose coordinates
    // are at most this in magnitude is within the reach of every box.
    double least_reach;
    // The largest |nx| + |ny| + |nz| of all the triangles, infinite where
    // one of them is not finite: a segment whose largest |q_i - p_i| times
    // this is at most kEpsilon / 2 runs across no triangle's plane.
    double largest_normal;
  };
  const Regions& regions() const { return regions_; }

  /// The number of nodes of level `level` of the tree over `count`
  /// triangles (Regions::boxes): count / kBlock^level, rounded up.
  /// Always inlined: the searches compiled for wider instruction sets call
  /// it, and must not leave a copy of their own for others to link.
  VANTREL_ALWAYS_INLINE static int NodesAt(int count, int level) {
    return count == 0 ? 0 : ((count - 1) >> (kLevelShift * level)) + 1;
  }
  // kBlock = 2^kLevelShift.
  static constexpr int kLevelShift = 3;

  // Where each value stands in the blocks of its region: value v of the
  // triangle in lane i of block b is region[(b * kXxxValues + v) * kBlock
  // + i].
  enum PlaneValue { kNx, kNy, kNz, kD, kPlaneValues };
  enum RestValue {
    kAx, kAy, kAz, kE1x, kE1y, kE1z, kE2x, kE2y, kE2z, kRestValues
  };
  // Where each value of a node's box stands in its run of kBlock nodes:
  // value v of box k is boxes[run * kGroupValues + v * kBlock + k].
  enum BlockBoxValue {
    kBlockLowX, kBlockLowY, kBlockLowZ, kBlockHighX, kBlockHighY, kBlockHighZ,
    kBlockReach, kBlockBoxValues
  };
  static_assert(kBlock == 1 << kLevelShift);
  static constexpr int kGroupValues = kBlockBoxValues * kBlock;

  /// The crossing box of the triangle `t` (Regions::boxes, level 0), in
  /// the order of BlockBoxValue, the high corner negated: the values whose
  /// least, over a block's triangles, its node of level 1 holds.
  static void BoxValuesOf(const PreparedTriangle& t,
                          double values[kBlockBoxValues]);

 private:
  // Gives an array back to the allocator it came from.
  template <class T>
  struct PagesDeleter {
    std::size_t count;
    void operator()(T* values) const {
      PageAllocator<T>().deallocate(values, count);
    }
  };

  // Left uninitialised when allocated, as are inputs_: the constructor
  // writes every value of the regions (zeros past the last triangle kept)
  // and the input index of every triangle kept.
  std::unique_ptr<double[], PagesDeleter<double>> values_;
  Regions regions_{};
  // input_index of each triangle kept
  std::unique_ptr<int[], PagesDeleter<int>> inputs_;
  int kept_count_ = 0;
};

#endif  // VANTREL_TRIM_PREPARED_TRIANGLES_H_
