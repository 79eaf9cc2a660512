#ifndef VANTREL_GEOMETRY_CROSSING_STEPS_H_
#define VANTREL_GEOMETRY_CROSSING_STEPS_H_

// The part of the crossing test that depends on the segment, written once.
// IntersectPreparedTriangle runs it on one triangle with plain doubles
// (ScalarOps); the trimming pass runs the very same steps on several
// triangles at a time, one triangle per lane of a vector
// (trim/search_template.h). Each lane performs the same correctly rounded
// operations in the same order as the plain version, so every lane
// computes the same bits; only the bookkeeping of which triangles are
// still in the running differs, and an operation set may screen its
// divisions (ScreenQuotients; NEON's does).
//
// A file compiled for a wider instruction set (AVX2, AVX-512) uses only the
// templates here, with an operation set of its own (internal to it): it
// gets its own copies of them and shares no compiled function with code
// that runs on every processor.
//
// An operation set Ops works on kWidth triangles at a time, one per lane,
// and provides:
//   kWidth           the number of lanes
//   Value, Mask      double and bool, or a vector of doubles and a mask of
//                    its lanes (a vector with all bits set in a lane where
//                    true, or one bit per lane)
//   Load(x)          the triangle values of the lanes (x: a double, or a
//                    pointer to consecutive triangles' values)
//   Abs(v)           |v|, per lane
//   AtLeast(v, c), Above(v, c), Below(v, c)  v >= c, v > c, v < c per lane
//                    (false where v is NaN)
//   Greater(a, b)    a > b per lane, for two values (false where either is
//                    NaN)
//   ZeroUnless(m, v) v where m holds, +0.0 elsewhere
//   And(a, b), AndNot(a, b)  a & b, a & ~b
//   Any(m)           whether m holds in some lane
//   kScreensQuotients  whether to screen the divisions (see ScreenQuotients)
// A triangle type T has the members of PreparedTriangle from ax to d, each
// a value or a pointer that Ops::Load accepts, and uu, uv, vv and den too
// or none of them (the steps then compute them, SystemOf). Triangles
// without a plane are left to the caller (PreparedTriangle::has_plane).

#include <cmath>
#include <limits>

#include "geometry/intersect.h"
#include "geometry/records.h"

#if defined(__GNUC__)
#define VANTREL_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define VANTREL_ALWAYS_INLINE inline
#endif

/// Bounds of the parametric coordinates: a crossing within a millionth (in
/// units of the triangle's edge vectors) outside the triangle still counts,
/// so a line through an edge or a corner is trimmed despite rounding.
inline constexpr double kParamLow = -0.000001;
inline constexpr double kParamHigh = 1.000001;

/// One triangle at a time, in plain doubles. Besides what the steps need,
/// it has what the trimming pass's search needs (trim/search_template.h),
/// so that the search with one lane is the same search as with several.
struct ScalarOps {
  static constexpr int kWidth = 1;
  static constexpr bool kScreensQuotients = false;
  using Value = double;
  using Mask = bool;
  static Value Load(double v) { return v; }
  static Value Load(const double* v) { return *v; }
  static Value Abs(Value v) { return std::fabs(v); }
  static Mask AtLeast(Value v, double c) { return v >= c; }
  static Mask Above(Value v, double c) { return v > c; }
  static Mask Below(Value v, double c) { return v < c; }
  static Mask Greater(Value a, Value b) { return a > b; }
  static Value ZeroUnless(Mask m, Value v) { return m ? v : 0.0; }
  static Mask And(Mask a, Mask b) { return a && b; }
  static Mask AndNot(Mask a, Mask b) { return a && !b; }
  static bool Any(Mask m) { return m; }

  static Mask Or(Mask a, Mask b) { return a || b; }
  static unsigned Bits(Mask m) { return m ? 1u : 0u; }
  static Mask Between(int first, int end) { return first <= 0 && end > 0; }
  static int FirstLane(Mask) { return 0; }
  static bool IsSet(Mask m, int) { return m; }
  static double Get(Value v, int) { return v; }
};

/// Where an operation set screens the quotients s and u (kScreensQuotients),
/// the steps first drop the lanes whose s and u are certain to fail the
/// parametric tests, without dividing: they multiply by the reciprocal of
/// den instead, and only the lanes left undecided pay for the divisions.
///
/// Why the screen never drops a lane that the test would keep. Let
/// r = ScreenReciprocal(den) = (1/den)(1 + e1), qs = s_numerator r (1 + e2),
/// and the test's s = (s_numerator / den)(1 + e3), each |e| <= 2^-53 (one
/// rounding each). Then |s - qs| <= 4 2^-53 |qs|, and a result below
/// 2^-1022 is off by at most 2^-1072 instead; the same holds for u and qu.
/// The margin kScreenMargin, about 9e-13, is far larger than either error
/// wherever the decision is made:
///  - qs < kParamLow - margin: then qs < 0 and s <= qs (1 - 4 2^-53) +
///    2^-1072 < kParamLow, so the test rejects s; likewise for qu and u.
///  - qs > kParamHigh + margin: s >= qs (1 - 4 2^-53) - 2^-1072 >
///    kParamHigh, so the test rejects s.
///  - qs + qu, rounded, > kParamHigh + margin: either one of the cases
///    above holds, or |qs| <= 1.000002 and qu >= -0.000002. If qu > 2, then
///    u > 1.99 and s > -0.000002, so s + u rounds above kParamHigh. If not,
///    s + u exceeds the rounded qs + qu by at most 4 2^-53 (|qs| + |qu|) +
///    2^-1071 + 2^-53 |qs + qu| < 2^-41, so s + u > kParamHigh + 2^-41,
///    which rounds above kParamHigh too.
/// A quotient that overflows to an infinity has the sign of s, and s is
/// then at least as large in magnitude, so the decisions above hold for it;
/// a NaN quotient or a NaN reciprocal makes every comparison false, and the
/// lane is left to the test. Each case fails one of the test's checks on s,
/// u or s + u, so the test would return 0 whichever check it reached first.
inline constexpr double kScreenMargin = 0x1p-40;  // in units of s and u
inline constexpr double kScreenLow = kParamLow - kScreenMargin;
inline constexpr double kScreenHigh = kParamHigh + kScreenMargin;

/// 1/den where it is a normal double (the bound above assumes so), else 0,
/// which makes qs and qu zeros or NaNs: the screen then drops no lane of
/// the triangle and leaves them all to the test. The division is a true,
/// correctly rounded one in every operation set, so the value is the same
/// bits in every lane of every width.
template <class Ops>
VANTREL_ALWAYS_INLINE typename Ops::Value ScreenReciprocal(
    typename Ops::Value den) {
  using Value = typename Ops::Value;
  const Value r = 1.0 / den;
  const Value magnitude = Ops::Abs(r);
  // Normal: at least the least normal double (so neither 0, subnormal nor
  // NaN) and no more than the largest finite one. (Literals, not
  // std::numeric_limits: the wider searches call no library function.)
  const typename Ops::Mask normal =
      Ops::AndNot(Ops::AtLeast(magnitude, 0x1p-1022),
                  Ops::Above(magnitude, 0x1.fffffffffffffp+1023));
  return Ops::ZeroUnless(normal, r);
}

/// The 2x2 system of a triangle's parametric coordinates, from its edges e1
/// and e2 alone: uu = e1 . e1, uv = e1 . e2, vv = e2 . e2 and den = uv uv -
/// uu vv (which is -|n|^2 up to rounding). Each dot product a . b is added
/// as az bz + ay by + ax bx. Written once, for PrepareTriangle and for the
/// search, which computes it for the lanes it tests rather than keeping it
/// for every triangle: the same operations in the same order give the same
/// bits in every lane and width.
template <class Ops>
struct TriangleSystem {
  typename Ops::Value uu, uv, vv, den;
};

template <class Ops>
VANTREL_ALWAYS_INLINE TriangleSystem<Ops> SystemOf(
    typename Ops::Value e1x, typename Ops::Value e1y, typename Ops::Value e1z,
    typename Ops::Value e2x, typename Ops::Value e2y, typename Ops::Value e2z) {
  TriangleSystem<Ops> m;
  m.uu = e1z * e1z + e1y * e1y + e1x * e1x;
  m.uv = e1z * e2z + e1y * e2y + e1x * e2x;
  m.vv = e2z * e2z + e2y * e2y + e2x * e2x;
  m.den = m.uv * m.uv - m.uu * m.vv;
  return m;
}

/// Drops from `alive` the lanes whose quotients s and u are sure to fail
/// the parametric tests.
template <class Ops>
VANTREL_ALWAYS_INLINE typename Ops::Mask ScreenQuotients(
    typename Ops::Mask alive, typename Ops::Value s_numerator,
    typename Ops::Value u_numerator, typename Ops::Value den_reciprocal) {
  using Value = typename Ops::Value;
  const Value qs = s_numerator * den_reciprocal;
  const Value qu = u_numerator * den_reciprocal;
  alive = Ops::AndNot(alive, Ops::Below(qs, kScreenLow));
  alive = Ops::AndNot(alive, Ops::Above(qs, kScreenHigh));
  alive = Ops::AndNot(alive, Ops::Below(qu, kScreenLow));
  return Ops::AndNot(alive, Ops::Above(qs + qu, kScreenHigh));
}

/// The crossings that the steps find, one per lane, valid in the lanes
/// still in the running: the crossing point, and whether the segment's
/// first end p is the one to replace.
template <class Ops>
struct Crossings {
  typename Ops::Value x, y, z;
  typename Ops::Mask p_goes;
};

/// Runs the steps of the crossing test that depend on the segment p-q for
/// the triangles in the lanes of `t`, starting with the lanes in `alive`.
/// Returns the lanes in which the segment crosses; for those, `out` holds
/// the crossing and the end to replace. Returns as soon as no lane is left.
///
/// Comparisons are written in two forms on purpose. "alive = And(alive,
/// AtLeast(x, bound))" keeps a lane only when x >= bound holds, so a NaN
/// rejects; "alive = AndNot(alive, Above(x, bound))" rejects only when
/// x > bound holds, so a NaN passes on to the next test. Sums of three
/// terms are added left to right in the order written; the orders differ
/// between quantities and are part of the result.
template <class Ops, class T>
VANTREL_ALWAYS_INLINE typename Ops::Mask CrossingSteps(
    const T& t, const Point3& p, const Point3& q, typename Ops::Mask alive,
    CrossingRule rule, Crossings<Ops>& out) {
  using Value = typename Ops::Value;
  const Value nx = Ops::Load(t.nx), ny = Ops::Load(t.ny), nz = Ops::Load(t.nz);
  const Value d = Ops::Load(t.d);

  // Signed distances of the ends, times |n|. Ends within kEpsilon of the
  // plane count as lying on it (a NaN distance also becomes 0 here).
  Value dp = nz * p.z + ny * p.y + nx * p.x + d;
  Value dq = nx * q.x + nz * q.z + ny * q.y + d;
  dp = Ops::ZeroUnless(Ops::AtLeast(Ops::Abs(dp), kEpsilon), dp);
  dq = Ops::ZeroUnless(Ops::AtLeast(Ops::Abs(dq), kEpsilon), dq);

  // Both ends strictly on one side: no crossing. An end on the plane passes,
  // unless only crossings count: then the ends must lie strictly on
  // opposite sides. (The rule is the same for the whole pass, so the branch
  // is always predicted.)
  const Value sides = dp * dq;
  alive = Ops::AndNot(alive, Ops::Above(sides, 0.0));
  if (rule == CrossingRule::kCrossOnly)
    alive = Ops::And(alive, Ops::Below(sides, 0.0));
  if (!Ops::Any(alive)) return alive;

  // The end lying farther toward the positive side goes. With the ends on
  // opposite sides that is the one on the positive side. With one end on
  // the plane it is the other end when that lies on the positive side (the
  // segment is dropped whole, up to the point where it touches), and the end
  // on the plane itself when the other lies on the negative side: the
  // crossing is that end, and the segment keeps its length whichever end
  // the file names first. With both ends on the plane, or a NaN, q goes.
  out.p_goes = Ops::Greater(dp, dq);

  // A segment (nearly) parallel to the plane has no single crossing.
  const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
  const Value w = nz * dz + ny * dy + nx * dx;
  alive = Ops::And(alive, Ops::AtLeast(Ops::Abs(w), kEpsilon));
  if (!Ops::Any(alive)) return alive;

  // Crossing point: p + t (q - p) with n . (p + t (q - p) - a) = 0. The
  // unsnapped distance is used; the sign test above already keeps t within
  // the segment up to the snap tolerance, so t is not compared itself.
  const Value ax = Ops::Load(t.ax), ay = Ops::Load(t.ay), az = Ops::Load(t.az);
  const Value tc = -(nz * (p.z - az) + ny * (p.y - ay) + nx * (p.x - ax)) / w;
  out.x = p.x + tc * dx;
  out.y = p.y + tc * dy;
  out.z = p.z + tc * dz;

  // Coordinates of the crossing in the triangle: r = s e1 + u e2, solved
  // from the 2x2 system of r . e1 and r . e2 (Cramer's rule) with the
  // triangle's uu, uv, vv and den. den is -|n|^2, nonzero for a triangle
  // with a plane; should it round to 0, s is infinite or NaN and is
  // rejected below.
  const Value rx = out.x - ax, ry = out.y - ay, rz = out.z - az;
  const Value e1x = Ops::Load(t.e1x), e1y = Ops::Load(t.e1y),
              e1z = Ops::Load(t.e1z);
  const Value e2x = Ops::Load(t.e2x), e2y = Ops::Load(t.e2y),
              e2z = Ops::Load(t.e2z);
  const Value ru = rz * e1z + ry * e1y + rx * e1x;
  const Value rv = rz * e2z + ry * e2y + rx * e2x;
  // The triangle's system: its stored values where the triangle type has
  // them (PreparedTriangle), else computed here from e1 and e2, as
  // PrepareTriangle computes them, and only for the lanes that got this far.
  TriangleSystem<Ops> system;
  if constexpr (requires { t.uu; }) {
    system = {Ops::Load(t.uu), Ops::Load(t.uv), Ops::Load(t.vv),
              Ops::Load(t.den)};
  } else {
    system = SystemOf<Ops>(e1x, e1y, e1z, e2x, e2y, e2z);
  }
  const Value uu = system.uu, uv = system.uv, vv = system.vv;
  const Value den = system.den;

  const Value s_numerator = uv * rv - vv * ru;
  const Value u_numerator = uv * ru - uu * rv;
  if constexpr (Ops::kScreensQuotients) {
    alive = ScreenQuotients<Ops>(alive, s_numerator, u_numerator,
                                 ScreenReciprocal<Ops>(den));
    if (!Ops::Any(alive)) return alive;
  }

  const Value s = s_numerator / den;
  alive = Ops::And(alive, Ops::AtLeast(s, kParamLow));
  alive = Ops::AndNot(alive, Ops::Above(s, kParamHigh));
  if (!Ops::Any(alive)) return alive;

  const Value u = u_numerator / den;
  alive = Ops::And(alive, Ops::AtLeast(u, kParamLow));
  alive = Ops::AndNot(alive, Ops::Above(s + u, kParamHigh));
  return alive;
}

#endif  // VANTREL_GEOMETRY_CROSSING_STEPS_H_
