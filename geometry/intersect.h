#ifndef VANTREL_GEOMETRY_INTERSECT_H_
#define VANTREL_GEOMETRY_INTERSECT_H_

#include <optional>

#include "geometry/records.h"

/// Tolerance of the plane snap, of the degenerate-triangle test and of the
/// parallel test. It is compared with values that are not normalised: plane
/// distances times |n|, the L1 length of n, and n . (q - p).
inline constexpr double kEpsilon = 0.000001;

/// Which segments the crossing test accepts.
enum class CrossingRule {
  /// A segment that passes through the triangle, or touches it: one end
  /// (within kEpsilon of the plane) on it, the other anywhere but the plane.
  kCrossOrTouch,
  /// Only a segment that passes through: its ends strictly on opposite
  /// sides of the plane (each at least kEpsilon from it). The accepted
  /// crossings are a subset of kCrossOrTouch's, with the same point and end
  /// to the bit.
  kCrossOnly,
};

/// Which piece of a line a triangle drops where the line crosses it: the one
/// in front of it, on the side its normal (b - a) x (c - a) points to, or
/// the one behind it (--behind), as if its corners stood as (a, c, b).
enum class DroppedSide {
  kFront,
  kBehind,
};

/// Decides whether the segment p-q crosses or touches the triangle a, b, c
/// (only whether it crosses, under CrossingRule::kCrossOnly).
///
/// Returns the crossing: its point, and the end to be replaced by it: the
/// one lying farther toward the triangle's positive side (p2 when the ends
/// lie equally far, which after the snap to the plane means both on it).
/// So an end on the positive side goes, and a segment that only touches the
/// plane from the negative side loses nothing but keeps its length,
/// whichever end touches. Returns nothing where there is no crossing.
///
/// Pure: no state, no allocation, no I/O. Every operation is rounded on its
/// own in a fixed order, so results are the same to the bit everywhere.
/// It is PrepareTriangle followed by IntersectPreparedTriangle.
std::optional<Crossing> IntersectSegmentTriangle(
    const Point3& a, const Point3& b, const Point3& c, const Point3& p,
    const Point3& q, CrossingRule rule = CrossingRule::kCrossOrTouch);

/// The part of the crossing test that depends on the triangle alone. A pass
/// that tests many segments against one triangle computes it once.
struct PreparedTriangle {
  double ax, ay, az;     // corner a
  double e1x, e1y, e1z;  // edge e1 = b - a
  double e2x, e2y, e2z;  // edge e2 = c - a
  double nx, ny, nz;     // normal n = e1 x e2, not normalised
  double d;              // plane offset -(n . a)
  double uu, uv, vv;     // e1 . e1, e1 . e2, e2 . e2
  double den;            // uv uv - uu vv, which is -|n|^2 up to rounding
  bool has_plane;        // the L1 length of n is at least kEpsilon
};

/// Computes the triangle's part of the crossing test.
PreparedTriangle PrepareTriangle(const Point3& a, const Point3& b,
                                 const Point3& c);

/// PrepareTriangle(a, b, c).has_plane, to the bit, from the normal alone:
/// for a pass that counts the triangles with a plane before it prepares
/// them.
bool HasPlane(const Point3& a, const Point3& b, const Point3& c);

/// The crossing test on a prepared triangle: the same crossing as
/// IntersectSegmentTriangle on the triangle's corners, to the bit.
std::optional<Crossing> IntersectPreparedTriangle(
    const PreparedTriangle& triangle, const Point3& p, const Point3& q,
    CrossingRule rule = CrossingRule::kCrossOrTouch);

#endif  // VANTREL_GEOMETRY_INTERSECT_H_
