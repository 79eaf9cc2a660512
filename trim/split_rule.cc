#include "trim/split_rule.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

double Coordinate(const Point3& v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

void KeepPieces(const Segment& line, std::span<const Crossing> crossings,
                std::vector<CutOrder>& order, std::vector<Segment>& pieces) {
  if (crossings.empty()) {
    pieces.push_back(line);
    return;
  }
  const Point3& p = line.p1;
  const Point3& q = line.p2;

  // The axis where |Q - P| is largest, the first on a tie. A crossing's
  // point is p + t (q - p), rounded coordinate by coordinate; on this axis
  // that is monotonic in t, so the order of the coordinates is the order
  // along the line. Negating is exact: where Q lies below P, negated
  // coordinates keep every tie and grow from P toward Q.
  int axis = 0;
  double largest = std::fabs(q.x - p.x);
  for (int i = 1; i < 3; ++i) {
    const double span = std::fabs(Coordinate(q, i) - Coordinate(p, i));
    if (span > largest) {
      axis = i;
      largest = span;
    }
  }
  const bool descending = Coordinate(q, axis) < Coordinate(p, axis);
  auto along = [axis, descending](const Point3& v) {
    const double c = Coordinate(v, axis);
    return descending ? -c : c;
  };

  // Crossings in order along the line, those at one coordinate in the order
  // of their triangles. Accepted crossings are finite, so the order is a
  // strict weak one; -0.0 and 0.0 are one coordinate.
  order.clear();
  for (std::size_t i = 0; i < crossings.size(); ++i)
    order.push_back({along(crossings[i].point), static_cast<int>(i)});
  std::sort(order.begin(), order.end(),
            [](const CutOrder& a, const CutOrder& b) {
              return a.along < b.along ||
                     (a.along == b.along && a.crossing < b.crossing);
            });

  // One piece at a time, from the boundary `left` (P, then each cut point)
  // to the next (each cut point, then Q), with the kept pieces joined into
  // a run from `start`. Every cut point drops the piece after it or the one
  // before it, so something is dropped, and every run ends at a cut point
  // at one end at least: a run without length is not written.
  struct Boundary {
    Point3 point;
    double along;
    bool p_goes = false;  // it holds a crossing whose P side goes
    bool q_goes = false;  // ... whose Q side goes
  };
  auto emit = [&pieces](const Boundary& from, const Boundary& to) {
    if (from.along != to.along) pieces.push_back({from.point, to.point});
  };
  Boundary left{p, along(p)};
  Boundary start{};
  bool open = false;
  std::size_t k = 0;
  while (true) {
    const bool at_q = k == order.size();
    Boundary right{q, along(q)};
    if (!at_q) {
      right = {crossings[static_cast<std::size_t>(order[k].crossing)].point,
               order[k].along};
      for (; k < order.size() && order[k].along == right.along; ++k) {
        const Crossing& c =
            crossings[static_cast<std::size_t>(order[k].crossing)];
        (c.end == kTrimP1 ? right.p_goes : right.q_goes) = true;
      }
    }
    const bool kept = !left.q_goes && !right.p_goes;
    if (kept && !open) {
      start = left;
      open = true;
    } else if (!kept && open) {
      emit(start, left);
      open = false;
    }
    if (at_q) break;
    left = right;
  }
  if (open) emit(start, Boundary{q, along(q)});
}
