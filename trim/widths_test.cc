// The trimmer's passes (prepared triangles, several at a time, passed over
// by their boxes, with screened divisions where NEON screens them) against
// the plain pass (PlainTrim: every pair through IntersectSegmentTriangle):
// the tool's pass and the pass of every width, 8 (AVX-512), 4 (AVX2), 2
// (SSE2 on x86-64,
// NEON on 64-bit ARM) and 1, each giving the same number of trims and the
// same segments, to the bit, under either crossing rule (crossings and
// touches, or crossings only); and with --split, every crossing of each
// segment as read, found by the search continued past each one, against
// every triangle through IntersectSegmentTriangle, with the pieces kept. A
// width that this build doesn't compile, or whose instructions the
// processor lacks, is reported as a skipped test that names it; a width
// that the build has and the processor runs, as the operating system
// reports its features, must run: not running it fails. The inputs are
// random scenes, scenes built to sit on the test's thresholds, where a
// single rounding done differently shows, and the fuzz target's inputs.
// Each pass also drops what lies behind the triangles (--behind), against
// the plain pass on the triangles with their corners reversed, (a, c, b).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/crossing_steps.h"
#include "geometry/intersect.h"
#include "testing/splitmix64.h"
#include "trim/plain_pass.h"
#include "trim/trimmer.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The scenes' random numbers, with a few helpers of their own.
class Random : public SplitMix64 {
 public:
  using SplitMix64::SplitMix64;

  int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }
  template <class T>
  const T& Pick(const std::vector<T>& values) {
    return values[static_cast<std::size_t>(Below(static_cast<int>(values.size())))];
  }
  // One of `values`, moved by -2 to 2 ULPs.
  double Near(const std::vector<double>& values);
  Point3 InBox(double half) {
    const double x = Uniform(-half, half), y = Uniform(-half, half);
    return {x, y, Uniform(-half, half)};
  }
};

// `v` moved by `ulps` units in the last place (toward +inf when positive).
double Ulps(double v, int ulps) {
  for (; ulps > 0; --ulps) v = std::nextafter(v, kInf);
  for (; ulps < 0; ++ulps) v = std::nextafter(v, -kInf);
  return v;
}

double Random::Near(const std::vector<double>& values) {
  const double v = Pick(values);
  return Ulps(v, Below(5) - 2);
}

Point3 Add(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Scale(double k, Point3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Scene {
  std::vector<Triangle> triangles;
  std::vector<Segment> segments;
};

// ---------------------------------------------------------------- scenes

// Triangles and segments anywhere in a box, at one of several scales.
Scene RandomScene(Random& random) {
  const double half = random.Pick<double>({1e-3, 1, 100, 1e6});
  Scene scene;
  for (int i = 0; i < 48; ++i)
    scene.triangles.push_back(
        {random.InBox(half), random.InBox(half), random.InBox(half)});
  for (int i = 0; i < 48; ++i)
    scene.segments.push_back({random.InBox(half), random.InBox(half)});
  return scene;
}

// A random triangle and segments placed on its thresholds: an end at a
// distance near kEpsilon (or near 0) from the plane, the crossing near the
// parametric bounds (within a few ULPs, and near the screen's margin), and
// directions whose n . (q - p) is near kEpsilon. The coordinates are
// rounded where they are made, so each case lands on one side or the other
// of its threshold by the roundings of the test.
Scene ThresholdScene(Random& random) {
  Scene scene;
  const std::vector<double> bounds_s = {kParamLow, kParamHigh, 0.25, 0.5};
  const std::vector<double> offsets = {
      0,        0x1p-52,  -0x1p-52, 0x1p-50,   -0x1p-50,  0x1p-41,
      -0x1p-41, 0x1p-40,  -0x1p-40, 0x1.8p-40, -0x1.8p-40, 0x1p-39,
      -0x1p-39, 1e-9,     -1e-9,    0x1p-30,   -0x1p-30};
  const std::vector<double> end_distances = {
      kEpsilon,           -kEpsilon,          Ulps(kEpsilon, 1),
      Ulps(kEpsilon, -1), Ulps(-kEpsilon, 2), Ulps(-kEpsilon, -2),
      0.0,                1e-12,              -1e-12,
      0.5,                -0.5,               3.0};
  for (int t = 0; t < 8; ++t) {
    const double half = random.Pick<double>({1, 10, 1000});
    const Point3 a = random.InBox(half);
    const Point3 e1 = random.InBox(half), e2 = random.InBox(half);
    scene.triangles.push_back({a, Add(a, e1), Add(a, e2)});
    const Point3 n = Cross(e1, e2);
    const double nn = Dot(n, n);
    if (!(nn > 0)) continue;
    for (int k = 0; k < 12; ++k) {
      // The crossing, by its coordinates (s, u) in the triangle.
      const double s_bound = random.Pick(bounds_s);
      const double s = s_bound + random.Pick(offsets);
      const double u_bound = random.Pick(bounds_s);
      double u = u_bound + random.Pick(offsets);
      switch (random.Below(3)) {
        case 0:  // s + u on the upper bound
          u = kParamHigh - s;
          u += random.Pick(offsets);
          break;
        case 1:  // u on the lower bound
          u = kParamLow + random.Pick(offsets);
          break;
        default:
          break;
      }
      const Point3 x = Add(a, Add(Scale(s, e1), Scale(u, e2)));
      // The ends, at chosen distances (times |n|) from the plane.
      const Point3 p = Add(x, Scale(random.Pick(end_distances) / nn, n));
      Point3 q;
      if (random.Below(4) == 0) {
        // Nearly parallel: n . (q - p) close to kEpsilon.
        const double w = random.Pick<double>(
            {kEpsilon, -kEpsilon, Ulps(kEpsilon, 1), Ulps(kEpsilon, -1)});
        q = Add(p, Add(Scale(random.Uniform(-2, 2), e1), Scale(w / nn, n)));
      } else {
        q = Add(x, Scale(random.Pick(end_distances) / nn, n));
        if (random.Below(2) == 0) q = Add(q, Scale(random.Uniform(-1, 1), n));
      }
      scene.segments.push_back(random.Below(2) == 0 ? Segment{p, q}
                                                    : Segment{q, p});
    }
  }
  return scene;
}

// The triangle (0, 0, 0), (0, 0, 1), (1, 0, 0) scaled by a power of two and
// moved, with vertical segments: every value of the test is exact here, so
// the crossings fall exactly on the bounds, or ULPs beside them.
Scene ExactBoundsScene(Random& random) {
  Scene scene;
  const double k = std::ldexp(1.0, random.Below(21) - 10);
  const Point3 shift = {std::ldexp(random.Uniform(-8, 8), 3), 0,
                        std::ldexp(random.Uniform(-8, 8), 3)};
  auto point = [&](double x, double y, double z) {
    return Add(shift, Point3{k * x, k * y, k * z});
  };
  scene.triangles.push_back({point(0, 0, 0), point(0, 0, 1), point(1, 0, 0)});
  scene.triangles.push_back({point(0, 0, 0), point(1, 0, 0), point(0, 0, 1)});
  const std::vector<double> at = {kParamLow, 0.0, 0.25, 0.5, kParamHigh};
  for (int i = 0; i < 40; ++i) {
    const double x = random.Near(at);
    const double z = random.Below(3) == 0 ? random.Near({kParamHigh - x})
                                          : random.Near(at);
    const double y1 = random.Pick<double>(
        {-1, 1, 0, kEpsilon, -kEpsilon, Ulps(kEpsilon, -1), Ulps(kEpsilon, 1)});
    const double y2 = random.Pick<double>({-1, 1, 0, 2, -2});
    scene.segments.push_back({point(x, y1 / k, z), point(x, y2 / k, z)});
  }
  return scene;
}

// Triangles whose normal has an L1 length near kEpsilon, collinear corners,
// repeated corners, mixed with ordinary triangles.
Scene DegenerateScene(Random& random) {
  Scene scene;
  for (int i = 0; i < 24; ++i) {
    const Point3 a = random.InBox(2);
    const Point3 e = random.InBox(2);
    switch (random.Below(4)) {
      case 0: {  // n = (0, 0, h) exactly: e1 = (1, 0, 0), e2 = (0, h, 0)
        const double h = Ulps(kEpsilon, random.Below(5) - 2);
        scene.triangles.push_back(
            {{0, 0, 0}, {1, 0, 0}, {0, h, 0}});
        break;
      }
      case 1:  // collinear
        scene.triangles.push_back({a, Add(a, e), Add(a, Scale(2, e))});
        break;
      case 2:  // a corner repeated
        scene.triangles.push_back({a, a, Add(a, e)});
        break;
      default:
        scene.triangles.push_back({a, Add(a, e), Add(a, random.InBox(2))});
        break;
    }
  }
  for (int i = 0; i < 32; ++i) {
    const Point3 p = random.InBox(2);
    scene.segments.push_back({p, Add(p, Point3{random.Uniform(-0.1, 0.1),
                                               random.Uniform(-3, 3),
                                               random.Uniform(-0.1, 0.1)})});
  }
  return scene;
}

// Coordinates near the ends of the double range, subnormal ones, and
// infinities and NaN: products overflow, differences become NaN.
Scene ExtremeScene(Random& random) {
  const std::vector<double> magnitudes = {1e-320, 1e-300, 1e-160, 1,
                                          1e150,  1e160,  1e300,  1.7e308};
  auto value = [&]() {
    const int pick = random.Below(40);
    if (pick == 0) return kInf;
    if (pick == 1) return -kInf;
    if (pick == 2) return kNaN;
    const double magnitude = random.Pick(magnitudes);
    return random.Uniform(-1, 1) * magnitude;
  };
  auto point = [&]() {
    const double x = value(), y = value();
    return Point3{x, y, value()};
  };
  Scene scene;
  for (int i = 0; i < 32; ++i) scene.triangles.push_back({point(), point(), point()});
  for (int i = 0; i < 32; ++i) scene.segments.push_back({point(), point()});
  // And one scale for everything, so that some pairs cross.
  const double k = random.Pick(magnitudes);
  for (int i = 0; i < 16; ++i) {
    const Point3 a = Scale(k, random.InBox(1));
    scene.triangles.push_back({a, Scale(k, random.InBox(1)), Scale(k, random.InBox(1))});
    scene.segments.push_back({Scale(k, random.InBox(1)), Scale(k, random.InBox(1))});
  }
  return scene;
}

// Stacks of faces that cut a segment again and again, facing up or down,
// some of them quadrilaterals whose diagonal the segments pass through, with
// a varying number of faces that miss in between: trims land on every lane
// of a vector, and runs of trims of every length follow one another.
Scene CascadeScene(Random& random) {
  Scene scene;
  double y = 50;
  for (int i = 0; i < 60; ++i) {
    y -= random.Uniform(0.1, 1.5);
    const bool up = random.Below(3) != 0;
    switch (random.Below(4)) {
      case 0: {  // a face far to the side
        const double x = random.Uniform(20, 30);
        scene.triangles.push_back({{x, y, 0}, {x, y, 1}, {x + 1, y, 0}});
        break;
      }
      case 1: {  // a quadrilateral whose diagonal runs through the origin
        const Point3 q1 = {-4, y, -4}, q2 = {-4, y, 4}, q3 = {4, y, 4},
                     q4 = {4, y, -4};
        if (up) {
          scene.triangles.push_back({q1, q2, q3});
          scene.triangles.push_back({q1, q3, q4});
        } else {
          scene.triangles.push_back({q1, q3, q2});
          scene.triangles.push_back({q1, q4, q3});
        }
        break;
      }
      default:
        if (up) {
          scene.triangles.push_back({{-8, y, -8}, {-8, y, 16}, {16, y, -8}});
        } else {
          scene.triangles.push_back({{-8, y, -8}, {16, y, -8}, {-8, y, 16}});
        }
        break;
    }
  }
  for (int i = 0; i < 24; ++i) {
    const double x = random.Below(3) == 0 ? 0.0 : random.Uniform(-3, 3);
    const double z = random.Below(3) == 0 ? x : random.Uniform(-3, 3);
    const double top = random.Uniform(-5, 55), bottom = random.Uniform(-5, 55);
    scene.segments.push_back({{x, bottom, z}, {x, top, z}});
  }
  return scene;
}

// Scenes at the edges of where the pass may pass over a triangle for where
// it lies (trim/README.md): segments nearly parallel to a plane with
// their ends snapped onto it, so that the crossing falls beyond the
// segment's ends; small triangles, whose snap tolerance reaches far from
// their plane; and coordinates so large that rounding decides where the
// crossing falls, and the pass must not rely on where it can be.
Scene ReachScene(Random& random) {
  Scene scene;
  for (int t = 0; t < 12; ++t) {
    const double size = random.Pick<double>({1e-3, 3e-3, 1, 10});
    const double far =
        random.Pick<double>({0, 1e3, 3e4, 1e5, 3e5, 1e7, 1e8, 1e9});
    const Point3 a = Add(random.InBox(far), random.InBox(size));
    const Point3 e1 = random.InBox(size), e2 = random.InBox(size);
    scene.triangles.push_back({a, Add(a, e1), Add(a, e2)});
    const Point3 n = Cross(e1, e2);
    const double nn = Dot(n, n);
    if (!(nn > 0)) continue;
    for (int k = 0; k < 6; ++k) {
      // A point near the triangle, maybe just outside it.
      const double s = random.Uniform(-0.2, 1.2);
      const double u = random.Uniform(-0.2, 1.2 - s);
      const Point3 x = Add(a, Add(Scale(s, e1), Scale(u, e2)));
      // Ends within a few snap tolerances of the plane, far apart along it,
      // so that n . (q - p) is near kEpsilon.
      const double dp = random.Uniform(-2, 2) * kEpsilon;
      const double dq = dp + random.Pick<double>({1, -1, 1.5, -3}) * kEpsilon;
      const Point3 along = Scale(random.Uniform(-3, 3), Add(e1, Scale(-0.5, e2)));
      const Point3 p = Add(Sub(x, along), Scale(dp / nn, n));
      const Point3 q = Add(Add(x, Scale(random.Uniform(-1, 1), along)),
                           Scale(dq / nn, n));
      scene.segments.push_back({p, q});
    }
    // A segment along the plane, off to one side of a point of the
    // triangle. So far out, rounding decides the side tests and where the
    // crossing falls, which may be back inside the triangle.
    for (int k = 0; k < 4; ++k) {
      const Point3 x = Add(a, Add(Scale(0.3, e1), Scale(0.3, e2)));
      const Point3 along = Scale(random.Uniform(0.5, 2), Sub(e1, e2));
      const double from = random.Uniform(2, 6);
      scene.segments.push_back(
          {Add(x, Scale(from, along)), Add(x, Scale(from + 1, along))});
    }
  }
  return scene;
}

// Clusters of triangles far apart, one after another in file order, so
// that whole blocks, groups of blocks and runs of groups lie apart from a
// segment and are passed over; a tenth of the triangles without a plane
// (left out of the prepared ones, so that the triangles kept fill their
// blocks unevenly); and segments from one cluster to another, or within
// one, crossing some of their triangles.
Scene ClustersOf(Random& random, int clusters, int most_per_cluster,
                 int segments) {
  Scene scene;
  std::vector<Point3> centres;
  for (int c = 0; c < clusters; ++c) {
    const Point3 centre = random.InBox(1000);
    centres.push_back(centre);
    const int count = 20 + random.Below(most_per_cluster - 20);
    for (int i = 0; i < count; ++i) {
      const Point3 a = Add(centre, random.InBox(4));
      if (random.Below(10) == 0) {
        scene.triangles.push_back({a, a, Add(a, random.InBox(3))});
      } else {
        scene.triangles.push_back(
            {a, Add(a, random.InBox(3)), Add(a, random.InBox(3))});
      }
    }
  }
  for (int k = 0; k < segments; ++k) {
    const Point3 from = Add(random.Pick(centres), random.InBox(5));
    const Point3 to = random.Below(2) == 0
                          ? Add(random.Pick(centres), random.InBox(5))
                          : Add(from, random.InBox(6));
    scene.segments.push_back({from, to});
  }
  return scene;
}

Scene ClusterScene(Random& random) { return ClustersOf(random, 12, 100, 40); }

// Past the sizes that the limits of 1000 allow: some 1,500 triangles in 48
// clusters against 1,100 segments, so that the counts and indices of
// blocks and groups go beyond those of any smaller scene.
Scene LargeScene(Random& random) { return ClustersOf(random, 48, 44, 1100); }

// Four levels of boxes above the triangles (some 5,000 in 160 clusters,
// up to 8^4 and beyond): whole nodes of every level lie apart from a
// segment and are passed over, and a search that starts again after a
// trim or a crossing starts in the middle of nodes of every level.
Scene DeepScene(Random& random) { return ClustersOf(random, 160, 44, 240); }

// The same with the triangles shuffled: file order with no locality, so
// that the boxes of the upper levels are those of the whole scene and hold
// every segment.
Scene DeepShuffledScene(Random& random) {
  Scene scene = DeepScene(random);
  std::vector<Triangle>& triangles = scene.triangles;
  for (std::size_t i = triangles.size(); i > 1; --i)
    std::swap(triangles[i - 1],
              triangles[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
  return scene;
}

// Crossings beyond a segment's ends: one end within the snap tolerance of
// a small triangle's plane and n . (q - p) just above kEpsilon, so that
// the test accepts a crossing up to a whole length before p or after q
// (at p + t (q - p) with t from -0.98 to 1.98). The segments are ten to a
// hundred times as long as their triangle, whose box is then apart from
// a segment box stretched less far than that. A few segments run through
// the triangles with their ends clear of the planes, the only crossings
// that count when only crossings do.
Scene BeyondEndsScene(Random& random) {
  Scene scene;
  const std::vector<double> ats = {-0.98, -0.9, -0.6, 1.6, 1.9, 1.98};
  for (int t = 0; t < 8; ++t) {
    const double size = random.Pick<double>({0.01, 0.1, 1});
    const Point3 a = random.InBox(10);
    const Point3 e1 = Scale(size, random.InBox(1));
    const Point3 e2 = Scale(size, random.InBox(1));
    scene.triangles.push_back({a, Add(a, e1), Add(a, e2)});
    const Point3 n = Cross(e1, e2);
    const double nn = Dot(n, n);
    if (!(nn > 0)) continue;
    // A unit vector along the plane.
    const Point3 along = Scale(1 / std::sqrt(Dot(e1, e1)), e1);
    for (int k = 0; k < 8; ++k) {
      const Point3 x = Add(a, Add(Scale(random.Uniform(0.2, 0.3), e1),
                                  Scale(random.Uniform(0.2, 0.3), e2)));
      // n . (q - p) = w, 1 % above kEpsilon, either way; or, through the
      // triangle, ten times kEpsilon.
      const bool through = k < 2;
      const double w = random.Pick<double>({1.01, -1.01}) * kEpsilon *
                       (through ? 10 : 1);
      const double length = random.Pick<double>({10, 100}) * size;
      const Point3 d = Add(Scale(length, along), Scale(w / nn, n));
      const double at = through ? random.Uniform(0.2, 0.8) : random.Pick(ats);
      const Point3 p = Sub(x, Scale(at, d));
      const Point3 q = Add(p, d);
      scene.segments.push_back(random.Below(2) == 0 ? Segment{p, q}
                                                    : Segment{q, p});
    }
  }
  return scene;
}

// Segments too short to run across most planes, among triangles whose
// normals differ in size by eight orders of magnitude: segments shorter
// than a millionth that still cross a large triangle (its n . (q - p)
// from 1.5 to 10 times kEpsilon), points (p = q) on the triangles, and
// segments whose length times the largest normal lies around kEpsilon.
Scene ShortScene(Random& random) {
  Scene scene;
  std::vector<Point3> on;  // points on the triangles
  for (int t = 0; t < 16; ++t) {
    const double size = random.Below(4) == 0 ? 1000 : 0.1;
    const Point3 a = random.InBox(2);
    const Point3 e1 = Scale(size, random.InBox(1));
    const Point3 e2 = Scale(size, random.InBox(1));
    scene.triangles.push_back({a, Add(a, e1), Add(a, e2)});
    const Point3 n = Cross(e1, e2);
    const double nn = Dot(n, n);
    if (!(nn > 0)) continue;
    for (int k = 0; k < 4; ++k) {
      const Point3 x = Add(a, Add(Scale(random.Uniform(0.1, 0.4), e1),
                                  Scale(random.Uniform(0.1, 0.4), e2)));
      on.push_back(x);
      // Across the plane at x, n . (q - p) = w.
      const double w = random.Pick<double>({1.5, 3, 10}) * kEpsilon;
      const Point3 d = Scale(w / nn, n);
      scene.segments.push_back({Sub(x, Scale(0.5, d)), Add(x, Scale(0.5, d))});
    }
  }
  double largest = 0;
  for (const Triangle& t : scene.triangles) {
    const Point3 n = Cross(Sub(t.b, t.a), Sub(t.c, t.a));
    largest =
        std::max(largest, std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z));
  }
  for (int k = 0; k < 16; ++k) {
    const Point3 x = random.Pick(on);
    scene.segments.push_back({x, x});
    const double length =
        random.Pick<double>({0.25, 0.5, 1, 2, 4}) * kEpsilon / largest;
    const Point3 d = Scale(length, random.InBox(1));
    scene.segments.push_back({x, Add(x, d)});
  }
  return scene;
}

// The inputs of the crossing test's fuzz target (fuzz/fuzz_intersect.cc),
// which runs only where clang's libFuzzer does: points of a 16-bit grid
// scaled by 2^e, e in [-30, 18], on which the test's plane tests are exact,
// and among them coordinates of arbitrary bits (NaN, infinities,
// subnormals, magnitudes whose products overflow). Every pass then runs on
// them wherever the tests run, with the target's property that holds for
// any input (see SameTrimsAndBitsAsThePlainPass).
Scene FuzzInputScene(Random& random) {
  const int scale = random.Below(49) - 30;
  auto value = [&]() {
    if (random.Below(8) == 0) return std::bit_cast<double>(random.Next());
    const auto k = static_cast<std::int16_t>(random.Next());
    return std::ldexp(static_cast<double>(k), scale);
  };
  auto point = [&]() {
    const double x = value(), y = value();
    return Point3{x, y, value()};
  };
  Scene scene;
  for (int i = 0; i < 24; ++i)
    scene.triangles.push_back({point(), point(), point()});
  for (int i = 0; i < 24; ++i) scene.segments.push_back({point(), point()});
  return scene;
}

// ---------------------------------------------------- the widths expected

// The widths that this build must run on this processor, found apart from
// the trimmer: which widths a build compiles follows from its target
// (trim/CMakeLists.txt: 2 on x86-64 and on 64-bit ARM with GCC or Clang,
// 4 and 8 besides on x86-64 where that is not Windows), and which of those
// the processor runs from the features the operating system reports for it
// (on Linux, the flags of /proc/cpuinfo: avx2 for 4, avx512f and avx512dq
// for 8). Width 1 is in every build.
struct ExpectedWidths {
  bool known = false;
  std::vector<int> widths;
  std::string why;  // what they follow from, or why they aren't known

  bool Has(int width) const {
    return std::find(widths.begin(), widths.end(), width) != widths.end();
  }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTREL_TEST_BUILD_HAS_TWO_LANES 1
#if !defined(_WIN32)
#define VANTREL_TEST_BUILD_HAS_AVX 1
#endif
#elif defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
#define VANTREL_TEST_BUILD_HAS_TWO_LANES 1
#endif

#if defined(VANTREL_TEST_BUILD_HAS_AVX)
// The words of the first "flags" line of /proc/cpuinfo; false where there
// is none.
bool ProcessorFlags(std::vector<std::string>& flags) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream words(line.substr(colon + 1));
    for (std::string word; words >> word;) flags.push_back(word);
    return true;
  }
  return false;
}
#endif

ExpectedWidths ExpectedWidthsHere() {
  ExpectedWidths expected;
  expected.known = true;
#if defined(VANTREL_TEST_BUILD_HAS_AVX)
  std::vector<std::string> flags;
  if (!ProcessorFlags(flags)) {
    expected.known = false;
    expected.why = "the processor's features can't be read from /proc/cpuinfo";
    return expected;
  }
  auto has = [&flags](const char* flag) {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
  };
  const bool avx512 = has("avx512f") && has("avx512dq");
  const bool avx2 = has("avx2");
  if (avx512) expected.widths.push_back(8);
  if (avx2) expected.widths.push_back(4);
  expected.why = std::string("this build has widths 8, 4, 2 and 1, and "
                             "/proc/cpuinfo reports ") +
                 (avx512 ? "avx512f and avx512dq" : "not both avx512f and avx512dq") +
                 (avx2 ? ", avx2" : ", no avx2");
#elif defined(VANTREL_TEST_BUILD_HAS_TWO_LANES) && defined(__aarch64__)
  expected.why = "this build has widths 2 (NEON) and 1 (64-bit ARM)";
#elif defined(VANTREL_TEST_BUILD_HAS_TWO_LANES)
  expected.why = "this build has widths 2 and 1 (x86-64 without the AVX files)";
#else
  expected.why = "this build has width 1 only (neither x86-64 nor 64-bit ARM)";
#endif
#if defined(VANTREL_TEST_BUILD_HAS_TWO_LANES)
  expected.widths.push_back(2);
#endif
  expected.widths.push_back(1);
  return expected;
}

// The trimmer runs exactly the widths expected, and its pass is the widest.
TEST(TrimmerWidthsExpectedTest, RunsEveryWidthTheProcessorHas) {
  const ExpectedWidths expected = ExpectedWidthsHere();
  ASSERT_TRUE(expected.known) << expected.why;
  const std::span<const int> available = Trimmer::AvailableWidths();
  EXPECT_EQ(std::vector<int>(available.begin(), available.end()),
            expected.widths)
      << expected.why;
  EXPECT_EQ(Trimmer(std::vector<Triangle>{}).width(), expected.widths.front());
}

// ---------------------------------------------------------------- the test

using Bits = std::vector<std::uint64_t>;

Bits BitsOf(const std::vector<Segment>& segments) {
  Bits bits;
  for (const Segment& s : segments) {
    for (const double v : {s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z})
      bits.push_back(std::bit_cast<std::uint64_t>(v));
  }
  return bits;
}

struct Generator {
  const char* name;
  std::function<Scene(Random&)> make;
  int scenes;
  std::uint64_t seed;
};

void PrintTo(const Generator& g, std::ostream* os) { *os << g.name; }

// A pass of the trimmer: the tool's, or the one of a given width, its
// triangles prepared on one thread or more.
struct TrimmerPass {
  const char* name;
  std::optional<int> width;  // none: the tool's pass
  int prepare_threads = 1;
};

void PrintTo(const TrimmerPass& p, std::ostream* os) { *os << p.name; }

// Why `pass` can't run here, or nothing when it can. A pass missing where
// this build and processor should run it is a failure, not a skip.
std::optional<std::string> MissingPass(const TrimmerPass& pass) {
  if (!pass.width.has_value() ||
      Trimmer::WithWidth(*pass.width, std::vector<Triangle>{}).has_value())
    return std::nullopt;
  const ExpectedWidths expected = ExpectedWidthsHere();
  if (!expected.known)
    ADD_FAILURE() << expected.why;
  else if (expected.Has(*pass.width))
    ADD_FAILURE() << "no pass of width " << *pass.width << ", but "
                  << expected.why;
  return "no pass of width " + std::to_string(*pass.width) + " (" +
         pass.name + ") in this build on this processor: " + expected.why;
}

class TrimmerPassTest
    : public testing::TestWithParam<
          std::tuple<Generator, TrimmerPass, CrossingRule, DroppedSide>> {};

// The triangles that the plain pass sees for `dropped`: as they are, or
// each (a, b, c) as (a, c, b).
std::vector<Triangle> PlainTriangles(const std::vector<Triangle>& triangles,
                                     DroppedSide dropped) {
  std::vector<Triangle> plain = triangles;
  if (dropped == DroppedSide::kBehind) {
    for (Triangle& t : plain) std::swap(t.b, t.c);
  }
  return plain;
}

Trimmer PassFor(const TrimmerPass& pass, const std::vector<Triangle>& triangles,
                CrossingRule rule, DroppedSide dropped) {
  return pass.width.has_value()
             ? *Trimmer::WithWidth(*pass.width, triangles, rule, dropped,
                                   pass.prepare_threads)
             : Trimmer(triangles, rule, dropped, pass.prepare_threads);
}

TEST_P(TrimmerPassTest, SameTrimsAndBitsAsThePlainPass) {
  const auto& [generator, pass, rule, dropped] = GetParam();
  if (const std::optional<std::string> missing = MissingPass(pass))
    GTEST_SKIP() << *missing;
  Random random(generator.seed);
  int total_trims = 0;
  std::size_t total_pairs = 0;
  for (int n = 0; n < generator.scenes; ++n) {
    SCOPED_TRACE(testing::Message() << "scene " << n);
    const Scene scene = generator.make(random);
    const std::vector<Triangle> plain_triangles =
        PlainTriangles(scene.triangles, dropped);
    std::vector<Segment> plain = scene.segments;
    int plain_trims = 0;
    for (Segment& segment : plain)
      plain_trims += PlainTrim(plain_triangles, segment, rule);
    const Bits plain_bits = BitsOf(plain);
    total_trims += plain_trims;
    total_pairs += scene.triangles.size() * scene.segments.size();

    const Trimmer trimmer = PassFor(pass, scene.triangles, rule, dropped);
    std::vector<Segment> trimmed = scene.segments;
    int trims = 0;
    for (Segment& segment : trimmed) {
      const int segment_trims = trimmer.Trim(segment);
      trims += segment_trims;
      // The fuzz target's property for any input: a crossing is accepted
      // only where the triangle, the segment and the crossing are finite,
      // so a segment trimmed at all has finite ends.
      if (segment_trims > 0) {
        for (const double v : {segment.p1.x, segment.p1.y, segment.p1.z,
                               segment.p2.x, segment.p2.y, segment.p2.z})
          ASSERT_TRUE(std::isfinite(v)) << "a trimmed segment has a " << v;
      }
    }
    ASSERT_EQ(trims, plain_trims);
    const Bits bits = BitsOf(trimmed);
    for (std::size_t i = 0; i < plain_bits.size(); ++i) {
      ASSERT_EQ(bits[i], plain_bits[i])
          << "segment " << i / 6 << ", coordinate " << i % 6;
    }
  }
  // The scenes must trim some pairs and leave most: otherwise they would
  // not reach the steps where the passes could differ.
  EXPECT_GT(total_trims, 0);
  EXPECT_LT(static_cast<std::size_t>(total_trims), total_pairs);
}

Bits BitsOf(const std::vector<Crossing>& crossings) {
  Bits bits;
  for (const Crossing& c : crossings) {
    for (const double v : {c.point.x, c.point.y, c.point.z})
      bits.push_back(std::bit_cast<std::uint64_t>(v));
    bits.push_back(c.end == kTrimP1 ? 1 : 0);
  }
  return bits;
}

// With --split: every crossing of each segment as read, found by the
// search continued past each one, against the plain search through every
// triangle; and the pieces kept.
TEST_P(TrimmerPassTest, SameCrossingsAndPiecesAsThePlainSplit) {
  const auto& [generator, pass, rule, dropped] = GetParam();
  if (const std::optional<std::string> missing = MissingPass(pass))
    GTEST_SKIP() << *missing;
  Random random(generator.seed);
  std::size_t total_crossings = 0, lines_cut_twice = 0;
  LineCut plain, cut;  // reused from segment to segment, as the tool does
  for (int n = 0; n < generator.scenes; ++n) {
    SCOPED_TRACE(testing::Message() << "scene " << n);
    const Scene scene = generator.make(random);
    const std::vector<Triangle> plain_triangles =
        PlainTriangles(scene.triangles, dropped);
    const Trimmer trimmer = PassFor(pass, scene.triangles, rule, dropped);
    for (std::size_t i = 0; i < scene.segments.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "segment " << i);
      const Segment& segment = scene.segments[i];
      const int plain_count =
          PlainCut(plain_triangles, segment, CutMode::kSplit, rule, plain);
      ASSERT_EQ(trimmer.Cut(segment, CutMode::kSplit, cut), plain_count);
      ASSERT_EQ(static_cast<std::size_t>(plain_count), plain.crossings.size());
      ASSERT_EQ(BitsOf(cut.crossings), BitsOf(plain.crossings));
      ASSERT_EQ(BitsOf(cut.pieces), BitsOf(plain.pieces));
      total_crossings += plain.crossings.size();
      lines_cut_twice += plain.crossings.size() >= 2;
    }
  }
  EXPECT_GT(total_crossings, 0u);
  if (std::string(generator.name) == "cascade") {
    EXPECT_GT(lines_cut_twice, 0u);
  }
}

// Every triangle a segment crosses, as the search lists them (one search
// for each, from the triangle after the last one found), by their index
// among the triangles given: the same as testing each with
// IntersectSegmentTriangle.
TEST_P(TrimmerPassTest, FindsTheTrianglesThatCrossAsThePlainTest) {
  const auto& [generator, pass, rule, dropped] = GetParam();
  if (const std::optional<std::string> missing = MissingPass(pass))
    GTEST_SKIP() << *missing;
  Random random(generator.seed);
  std::size_t total_found = 0;
  for (int n = 0; n < generator.scenes; ++n) {
    SCOPED_TRACE(testing::Message() << "scene " << n);
    const Scene scene = generator.make(random);
    const Trimmer trimmer = PassFor(pass, scene.triangles, rule, dropped);
    // The search counts only the triangles with a plane, and tells each
    // one's index among those given.
    const std::vector<Triangle> given = PlainTriangles(scene.triangles, dropped);
    int count = 0;
    for (const Triangle& t : given)
      count += PrepareTriangle(t.a, t.b, t.c).has_plane ? 1 : 0;
    ASSERT_EQ(trimmer.kept_count(), count);
    for (const Segment& s : scene.segments) {
      std::vector<int> plain;
      for (std::size_t i = 0; i < given.size(); ++i) {
        const Triangle& t = given[i];
        if (IntersectSegmentTriangle(t.a, t.b, t.c, s.p1, s.p2, rule))
          plain.push_back(static_cast<int>(i));
      }
      std::vector<int> found;
      for (int i = trimmer.FirstCrossedIndex(s, 0); i < count;
           i = trimmer.FirstCrossedIndex(s, i + 1))
        found.push_back(trimmer.input_index(i));
      ASSERT_EQ(found, plain);
      total_found += found.size();
    }
  }
  EXPECT_GT(total_found, 0u);
}

const Generator kGenerators[] = {
    {"random", RandomScene, 40, 1},
    {"thresholds", ThresholdScene, 60, 2},
    {"exact_bounds", ExactBoundsScene, 60, 3},
    {"degenerate", DegenerateScene, 40, 4},
    {"extreme", ExtremeScene, 40, 5},
    {"cascade", CascadeScene, 40, 6},
    {"reach", ReachScene, 60, 7},
    {"clusters", ClusterScene, 12, 8},
    {"large", LargeScene, 1, 9},
    {"deep", DeepScene, 1, 13},
    {"deep_shuffled", DeepShuffledScene, 1, 14},
    {"beyond_ends", BeyondEndsScene, 40, 10},
    {"short", ShortScene, 40, 11},
    {"fuzz_inputs", FuzzInputScene, 40, 12},
};

// Each width named with the instructions it runs on: two lanes are SSE2 on
// x86-64 and NEON on 64-bit ARM.
const TrimmerPass kPasses[] = {
    {"tools_pass", std::nullopt},
    {"width8_avx512", 8},
    {"width4_avx2", 4},
#if defined(__aarch64__)
    {"width2_neon", 2},
#else
    {"width2_sse2", 2},
#endif
    {"width1_plain", 1},
    {"tools_pass_prepared_on_3_threads", std::nullopt, 3},
    {"width1_plain_prepared_on_2_threads", 1, 2},
};

INSTANTIATE_TEST_SUITE_P(
    Scenes, TrimmerPassTest,
    testing::Combine(testing::ValuesIn(kGenerators), testing::ValuesIn(kPasses),
                     testing::Values(CrossingRule::kCrossOrTouch,
                                     CrossingRule::kCrossOnly),
                     testing::Values(DroppedSide::kFront,
                                     DroppedSide::kBehind)),
    [](const testing::TestParamInfo<TrimmerPassTest::ParamType>& info) {
      const bool cross_only =
          std::get<2>(info.param) == CrossingRule::kCrossOnly;
      const bool behind = std::get<3>(info.param) == DroppedSide::kBehind;
      return std::string(std::get<0>(info.param).name) + "_" +
             std::get<1>(info.param).name + (cross_only ? "_cross_only" : "") +
             (behind ? "_behind" : "");
    });

// The list of passes above holds every width there is.
TEST(TrimmerPassListTest, HoldsEveryWidth) {
  for (const int width : Trimmer::kWidths) {
    EXPECT_TRUE(std::any_of(std::begin(kPasses), std::end(kPasses),
                            [width](const TrimmerPass& p) {
                              return p.width == width;
                            }))
        << "width " << width;
  }
}

// x86-64 and 64-bit ARM have two lanes on every processor, and so the
// tool's pass there is never narrower: a build that lost its two-lane
// search would otherwise only skip the tests of width 2 above.
TEST(TrimmerPassListTest, TwoLanesOnEveryX86AndArmProcessor) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
  EXPECT_TRUE(Trimmer::WithWidth(2, std::vector<Triangle>{}).has_value());
  EXPECT_GE(Trimmer(std::vector<Triangle>{}).width(), 2);
#else
  GTEST_SKIP() << "no two-lane pass on this processor";
#endif
}


// ------------------------------------------------ the systems of triangles

// The searches keep no uu, uv, vv or den of a triangle: they compute them,
// and the reciprocal of den that their screen multiplies by, from the
// edges, for the lanes they test. At every width, in every lane, these are
// PrepareTriangle's to the bit (NaN where it has NaN), and the reciprocal
// is 1/den where that is a normal double, else 0 (the screen then passes
// the lane on to the test). The triangles are the awkward ones: tiny ones
// whose products underflow, huge ones whose products overflow, needles
// whose den cancels, infinite and NaN edges, signed zeros, and one whose
// reciprocal falls just below the normal doubles. Each triangle is tried
// in every lane of a block, among the others.
TEST(TrimmerSystemsTest, EveryWidthComputesPrepareTrianglesBits) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Edges {
    const char* name;
    Point3 e1, e2;
  };
  const std::vector<Edges> cases = {
      {"small integers", {3, 0, 0}, {1, 2, 0}},
      {"sums that round by their order", {1, 1, 1}, {0x1p-53, 0x1p-53, 1}},
      {"mixed magnitudes", {1e-5, 3e5, 7}, {0.1, 0.2, 0.3}},
      {"signed zeros", {-0.0, 2, 0}, {0, -0.0, -3}},
      {"tiny: products underflow to 0", {1e-200, 0, 0}, {0, 1e-200, 0}},
      {"subnormal products", {1e-160, 1e-161, 0}, {0, 1e-160, 0}},
      {"reciprocal just normal", {0x1p255, 0, 0}, {0, 0x1p256, 0}},
      {"reciprocal subnormal", {0x3p254, 0, 0}, {0, 0x1p256, 0}},
      {"huge: den is inf - inf", {1e200, 1e200, 0}, {1e200, 0, 0}},
      {"huge: den overflows", {1e160, 0, 0}, {0, 1e160, 0}},
      {"needle: den cancels to 0", {1, 0, 0}, {1, 1e-9, 0}},
      {"needle: den cancels in part", {1, 0, 0}, {1, 1e-7, 1e-8}},
      {"infinite edge", {kInf, 0, 0}, {0, 1, 0}},
      {"NaN edge", {1, kNaN, 0}, {0, 1, 2}},
      {"no plane", {1, 2, 3}, {2, 4, 6}},
  };
  auto prepared = [](const Edges& c) {
    return PrepareTriangle({0, 0, 0}, c.e1, c.e2);
  };

  // Checked by hand: 9, 3, 5 and 9 - 45; and 1 + 2^-53 + 2^-53 added from
  // z to x, each sum a tie rounded to even, is 1 (from x to z it would be
  // 1 + 2^-52), so den is 1 - 3.
  const PreparedTriangle integers = prepared(cases[0]);
  EXPECT_EQ(integers.uu, 9);
  EXPECT_EQ(integers.uv, 3);
  EXPECT_EQ(integers.vv, 5);
  EXPECT_EQ(integers.den, -36);
  const PreparedTriangle order = prepared(cases[1]);
  EXPECT_EQ(order.uu, 3);
  EXPECT_EQ(order.uv, 1);
  EXPECT_EQ(order.vv, 1);
  EXPECT_EQ(order.den, -2);

  // The two around the least normal double: 1/den is -2^-1022, and
  // -2^-1020 / 9.
  EXPECT_TRUE(std::isnormal(1.0 / prepared(cases[6]).den));
  EXPECT_FALSE(std::isnormal(1.0 / prepared(cases[7]).den));
  EXPECT_NE(1.0 / prepared(cases[7]).den, 0.0);

  auto same = [](double got, double want) {
    return (std::isnan(got) && std::isnan(want)) ||
           std::bit_cast<std::uint64_t>(got) ==
               std::bit_cast<std::uint64_t>(want);
  };
  constexpr int kBlock = PreparedTriangles::kBlock;
  const ExpectedWidths expected = ExpectedWidthsHere();
  for (const int width : Trimmer::kWidths) {
    const BlockSystems systems = Trimmer::SystemsWithWidth(width);
    if (systems == nullptr) {
      EXPECT_FALSE(expected.Has(width)) << "width " << width << ": "
                                        << expected.why;
      continue;
    }
    for (std::size_t offset = 0; offset < cases.size(); ++offset) {
      double edges[6 * kBlock];
      double got[5 * kBlock];
      for (int lane = 0; lane < kBlock; ++lane) {
        const Edges& c = cases[(offset + static_cast<std::size_t>(lane)) %
                               cases.size()];
        const double values[6] = {c.e1.x, c.e1.y, c.e1.z,
                                  c.e2.x, c.e2.y, c.e2.z};
        for (int v = 0; v < 6; ++v) edges[v * kBlock + lane] = values[v];
      }
      systems(edges, got);
      for (int lane = 0; lane < kBlock; ++lane) {
        const Edges& c = cases[(offset + static_cast<std::size_t>(lane)) %
                               cases.size()];
        const PreparedTriangle t = prepared(c);
        const double reciprocal = 1.0 / t.den;
        const double want[5] = {t.uu, t.uv, t.vv, t.den,
                                std::isnormal(reciprocal) ? reciprocal : 0.0};
        const char* names[5] = {"uu", "uv", "vv", "den", "reciprocal"};
        for (int v = 0; v < 5; ++v) {
          EXPECT_TRUE(same(got[v * kBlock + lane], want[v]))
              << "width " << width << ", lane " << lane << ", " << c.name
              << ": " << names[v] << " " << got[v * kBlock + lane]
              << ", PrepareTriangle's " << want[v];
        }
      }
    }
  }
}

}  // namespace
