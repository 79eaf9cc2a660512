#include "picture/outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

namespace {

auto Key(const Point3& p) { return std::tie(p.x, p.y, p.z); }
bool Less(const Point3& a, const Point3& b) { return Key(a) < Key(b); }
bool Same(const Point3& a, const Point3& b) { return Key(a) == Key(b); }

struct Edge {
  Point3 lo, hi;
  std::uint32_t face = 0;
};

Point3 HalfStep(const Point3& from, const Point3& to) {
  // Halves first: the difference of two finite doubles can overflow.
  return {to.x * 0.5 - from.x * 0.5, to.y * 0.5 - from.y * 0.5,
          to.z * 0.5 - from.z * 0.5};
}

// `v` divided by its largest component's magnitude, so that products of
// such vectors neither overflow nor vanish; nothing for the zero vector.
std::optional<Point3> Unitish(const Point3& v) {
  const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  if (m == 0.0) return std::nullopt;
  return Point3{v.x / m, v.y / m, v.z / m};
}

// The direction of the normal (b - a) x (c - a), or nothing for a
// triangle with no area.
std::optional<Point3> Normal(const Triangle& t) {
  const std::optional<Point3> u = Unitish(HalfStep(t.a, t.b));
  const std::optional<Point3> v = Unitish(HalfStep(t.a, t.c));
  if (!u || !v) return std::nullopt;
  return Unitish({u->y * v->z - u->z * v->y, u->z * v->x - u->x * v->z,
                  u->x * v->y - u->y * v->x});
}

double Dot(const Point3& a, const Point3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Whether the normals differ by more than kFoldDegrees: cos(angle) =
// n.m / (|n| |m|) is below cos(30 degrees) = sqrt(3) / 2, squared to keep
// out the square roots: n.m <= 0, or (n.m)^2 < 3/4 |n|^2 |m|^2.
bool Folds(const Point3& n, const Point3& m) {
  static_assert(kFoldDegrees == 30.0, "the test below is for 30 degrees");
  const double d = Dot(n, m);
  return d <= 0.0 || d * d < 0.75 * Dot(n, n) * Dot(m, m);
}

}  // namespace

std::vector<Segment> OutlineEdges(std::span<const Triangle> triangles) {
  std::vector<Point3> normals;
  std::vector<Edge> edges;
  normals.reserve(triangles.size());
  edges.reserve(3 * triangles.size());
  for (const Triangle& t : triangles) {
    const std::optional<Point3> n = Normal(t);
    if (!n) continue;
    const auto face = static_cast<std::uint32_t>(normals.size());
    normals.push_back(*n);
    for (const auto& [p, q] : {std::pair(t.a, t.b), std::pair(t.b, t.c),
                               std::pair(t.c, t.a)}) {
      if (Less(q, p))
        edges.push_back({q, p, face});
      else
        edges.push_back({p, q, face});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) {
    return std::tuple(Key(e.lo), Key(e.hi), e.face) <
           std::tuple(Key(f.lo), Key(f.hi), f.face);
  });
  std::vector<Segment> outline;
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i + 1;
    while (j < edges.size() && Same(edges[j].lo, edges[i].lo) &&
           Same(edges[j].hi, edges[i].hi))
      ++j;
    const bool border_or_fold =
        j - i != 2 ||
        Folds(normals[edges[i].face], normals[edges[i + 1].face]);
    if (border_or_fold) outline.push_back({edges[i].lo, edges[i].hi});
    i = j;
  }
  return outline;
}
