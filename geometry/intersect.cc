#include "geometry/intersect.h"

#include <cmath>

#include "geometry/crossing_steps.h"

namespace {

struct EdgesAndNormal {
  Point3 e1, e2;  // b - a, c - a
  Point3 n;       // e1 x e2, not normalised
};

EdgesAndNormal EdgesAndNormalOf(const Point3& a, const Point3& b,
                                const Point3& c) {
  EdgesAndNormal en;
  en.e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
  en.e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
  en.n = {en.e1.y * en.e2.z - en.e1.z * en.e2.y,
          en.e1.z * en.e2.x - en.e1.x * en.e2.z,
          en.e1.x * en.e2.y - en.e1.y * en.e2.x};
  return en;
}

// A triangle whose normal is (nearly) zero has no plane. The L1 length is
// compared, in the units of n (squared model units).
bool IsPlaneNormal(const Point3& n) {
  return std::fabs(n.z) + std::fabs(n.y) + std::fabs(n.x) >= kEpsilon;
}

}  // namespace

// The test in the order of its steps: the triangle's part here, then the
// segment's part (geometry/crossing_steps.h). Moving the triangle's values
// ahead of the segment's changes no value: each is computed by the same
// operations from the same inputs wherever it stands. Likewise the
// degenerate-triangle test, a pure comparison, rejects the same pairs
// whether it is made before the segment's tests or among them.
PreparedTriangle PrepareTriangle(const Point3& a, const Point3& b,
                                 const Point3& c) {
  PreparedTriangle t;
  t.ax = a.x;
  t.ay = a.y;
  t.az = a.z;

  const EdgesAndNormal en = EdgesAndNormalOf(a, b, c);
  t.e1x = en.e1.x, t.e1y = en.e1.y, t.e1z = en.e1.z;
  t.e2x = en.e2.x, t.e2y = en.e2.y, t.e2z = en.e2.z;
  t.nx = en.n.x, t.ny = en.n.y, t.nz = en.n.z;
  // Plane offset d = -(n . a).
  t.d = -(t.nx * a.x + t.ny * a.y + t.nz * a.z);
  t.has_plane = IsPlaneNormal(en.n);

  // The 2x2 system of the crossing's coordinates in the triangle.
  const TriangleSystem<ScalarOps> system =
      SystemOf<ScalarOps>(t.e1x, t.e1y, t.e1z, t.e2x, t.e2y, t.e2z);
  t.uu = system.uu;
  t.uv = system.uv;
  t.vv = system.vv;
  t.den = system.den;
  return t;
}

bool HasPlane(const Point3& a, const Point3& b, const Point3& c) {
  return IsPlaneNormal(EdgesAndNormalOf(a, b, c).n);
}

std::optional<Crossing> IntersectPreparedTriangle(
    const PreparedTriangle& triangle, const Point3& p, const Point3& q,
    CrossingRule rule) {
  if (!triangle.has_plane) return std::nullopt;
  Crossings<ScalarOps> out{};
  if (!CrossingSteps<ScalarOps>(triangle, p, q, true, rule, out))
    return std::nullopt;
  return Crossing{{out.x, out.y, out.z}, out.p_goes ? kTrimP1 : kTrimP2};
}

std::optional<Crossing> IntersectSegmentTriangle(
    const Point3& a, const Point3& b, const Point3& c, const Point3& p,
    const Point3& q, CrossingRule rule) {
  return IntersectPreparedTriangle(PrepareTriangle(a, b, c), p, q, rule);
}
