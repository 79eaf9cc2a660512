#include "geometry/intersect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "testing/case_table.h"

namespace {

struct Case {
  const char* name;
  Triangle triangle;
  Segment segment;
  int result;
  TrimEnd end = kTrimP2;             // checked on a result of 1
  std::optional<Point3> crossing{};  // checked when given
};

// Faces +y: normal (B - A) x (C - A) = (0, 16, 0), plane y = 5.
const Triangle kT = {{-1, 5, -1}, {-1, 5, 3}, {3, 5, -1}};
// The same corners as A, C, B: faces -y.
const Triangle kTFlipped = {{-1, 5, -1}, {3, 5, -1}, {-1, 5, 3}};
// Normal (0, 1, 0), plane y = 0. For a vertical segment at (x, z), the
// distance of an end is its y, s is z and u is x, all computed exactly.
const Triangle kUnit = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};

Segment Vertical(double x, double y1, double y2, double z) {
  return {{x, y1, z}, {x, y2, z}};
}

double Below(double v) { return std::nextafter(v, -2.0); }
double Above(double v) { return std::nextafter(v, 2.0); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<Case> Cases() {
  return {
      // The worked example, reversed, and with the triangle flipped.
      {"crosses", kT, {{0, 0, 0}, {0, 10, 0}}, 1, kTrimP2, Point3{0, 5, 0}},
      {"crosses reversed", kT, {{0, 10, 0}, {0, 0, 0}}, 1, kTrimP1,
       Point3{0, 5, 0}},
      {"crosses flipped triangle", kTFlipped, {{0, 0, 0}, {0, 10, 0}}, 1,
       kTrimP1, Point3{0, 5, 0}},
      {"both ends above", kT, {{0, 6, 0}, {0, 10, 0}}, 0},
      {"both ends below", kT, {{0, 0, 0}, {0, 4, 0}}, 0},
      {"both ends above flipped", kTFlipped, {{0, 6, 0}, {0, 10, 0}}, 0},

      // An end on the plane: the end farther toward the positive side goes.
      // From the negative side the segment keeps its length, whichever end
      // touches; from the positive side it collapses to the touching point.
      {"ends on plane from below", kT, {{0, 0, 0}, {0, 5, 0}}, 1, kTrimP2,
       Point3{0, 5, 0}},
      {"starts on plane going down", kT, {{0, 5, 0}, {0, 0, 0}}, 1, kTrimP1,
       Point3{0, 5, 0}},
      {"starts on plane going up", kT, {{0, 5, 0}, {0, 10, 0}}, 1, kTrimP2,
       Point3{0, 5, 0}},
      {"ends on plane from above", kT, {{0, 10, 0}, {0, 5, 0}}, 1, kTrimP1,
       Point3{0, 5, 0}},

      {"outside the triangle", kT, {{5, 0, 5}, {5, 10, 5}}, 0},
      {"on edge B-C", kT, {{1, 0, 1}, {1, 10, 1}}, 1, kTrimP2,
       Point3{1, 5, 1}},
      {"in the plane", kT, {{0, 5, 0}, {1, 5, 0}}, 0},
      {"zero length on the plane", kT, {{0, 5, 0}, {0, 5, 0}}, 0},
      {"collinear corners", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
       {{0, -1, 0}, {1, 3, 0}}, 0},

      // Snap of the end distances: exactly Epsilon is not small.
      {"first end at Epsilon stays off the plane", kUnit,
       Vertical(0.25, kEpsilon, -1, 0.25), 1, kTrimP1},
      {"first end below Epsilon snaps to the plane", kUnit,
       Vertical(0.25, Below(kEpsilon), -1, 0.25), 1, kTrimP1},

      // The parametric bounds are inclusive.
      {"s at lower bound", kUnit, Vertical(0.25, -1, 1, -0.000001), 1,
       kTrimP2, Point3{0.25, 0, -0.000001}},
      {"s below lower bound", kUnit, Vertical(0.25, -1, 1, Below(-0.000001)),
       0},
      {"s at upper bound", kUnit, Vertical(0, -1, 1, 1.000001), 1, kTrimP2,
       Point3{0, 0, 1.000001}},
      {"s above upper bound", kUnit, Vertical(0, -1, 1, Above(1.000001)), 0},
      {"u at lower bound", kUnit, Vertical(-0.000001, -1, 1, 0.25), 1},
      {"u below lower bound", kUnit, Vertical(Below(-0.000001), -1, 1, 0.25),
       0},
      {"s + u at upper bound", kUnit, Vertical(1.000001, -1, 1, 0), 1,
       kTrimP2, Point3{1.000001, 0, 0}},
      {"s + u above upper bound", kUnit, Vertical(Above(1.000001), -1, 1, 0),
       0},

      // Parallel test: |w| exactly Epsilon passes.
      {"w at Epsilon", kUnit, Vertical(0.25, 0, kEpsilon, 0.25), 1, kTrimP2,
       Point3{0.25, 0, 0.25}},
      {"w below Epsilon", kUnit, Vertical(0.25, 0, Below(kEpsilon), 0.25), 0},

      // Degenerate test: an L1 normal length of exactly Epsilon passes.
      {"normal length at Epsilon", {{0, 0, 0}, {0, 0, kEpsilon}, {1, 0, 0}},
       {{0.5, -1, 0}, {0.5, 1, 0}}, 1, kTrimP2, Point3{0.5, 0, 0}},
      {"normal length below Epsilon",
       {{0, 0, 0}, {0, 0, Below(kEpsilon)}, {1, 0, 0}},
       {{0.5, -1, 0}, {0.5, 1, 0}}, 0},

      // Not a number or infinite anywhere: never a crossing.
      {"NaN in an end", kT, {{kNaN, 0, 0}, {0, 10, 0}}, 0},
      {"NaN in a corner", {{-1, kNaN, -1}, {-1, 5, 3}, {3, 5, -1}},
       {{0, 0, 0}, {0, 10, 0}}, 0},
      {"infinite end", kT, {{0, 0, 0}, {0, kInf, 0}}, 0},
      {"infinite start", kT, {{0, -kInf, 0}, {0, 10, 0}}, 0},

      // Found by search: a multiply-add fused into one rounding turns this
      // crossing into a rejection. Guards the build's no-contraction flags.
      {"fused arithmetic would reject",
       {{0x1.999999999999ap-3, 0x1.999999999999ap-1, -0x1.3333333333334p-1},
        {0x1.999999999999ap-4, 0x1.999999999999ap-3, 0x1.3333333333334p-1},
        {-0x1.999999999999ap-2, -0x1.3333333333334p-1, 0}},
       {{-0x1.3830fa2f2c7ep-3, -0x1.ede513a8dcfd8p-4, 0x1.81f0ac69b1498p-5},
        {0x1.538f65cbcbb6cp+1, 0x1.8be47a2d4b566p+0, -0x1.978c8b7e3f5a2p+0}},
       1, kTrimP2,
       Point3{-0x1.3831793e6cfa2p-3, -0x1.ede5aaabd6d07p-4,
              0x1.81f1d56004a3ep-5}},
      // Found by search: the second end lies within the snap of the plane
      // and the first one just at it. Added in the order z, y, x, the first
      // end's distance snaps too, and the second end goes; added x, y, z, it
      // would stay off the plane, and the first end would go.
      {"summation order decides the end",
       {{0x1.999999999999ap-4, 0x1p-1, -0x1.999999999999ap-2},
        {-0x1.999999999999ap-4, -0x1.999999999999ap-3, 0x1p-1},
        {0x1.3333333333333p-1, -0x1.3333333333333p-2, 0x1.3333333333333p-1}},
       {{0x1.ace5588b9fa5fp-3, 0x1.a199b8b48fd05p-7, 0x1.bbd9679f347dcp-3},
        {-0x1.5fd36e0a02012p-5, 0x1.727412c4c55bcp-3, 0x1.93aec9975553fp-7}},
       1, kTrimP2,
       Point3{0x1.514f820941104p-5, 0x1.ff5680b868a5ep-4,
              0x1.498a2b36ebccp-4}},

      // Both snap boundaries, on the unit triangle (an end's distance is its
      // y, exactly). An end at exactly kEpsilon stays off the plane: with
      // the other end on the same side the test returns 0. One ULP less, it
      // snaps to the plane, and the end off it goes when that lies on the
      // positive side. Snapping on > instead of >= would trim in the rows
      // at kEpsilon.
      {"second end at Epsilon stays off the plane", kUnit,
       Vertical(0.25, 1, kEpsilon, 0.25), 0},
      {"second end below Epsilon snaps to the plane", kUnit,
       Vertical(0.25, 1, Below(kEpsilon), 0.25), 1, kTrimP1,
       Point3{0.25, 0, 0.25}},
      {"first end at Epsilon on the positive side stays off the plane", kUnit,
       Vertical(0.25, kEpsilon, 1, 0.25), 0},
      {"first end below Epsilon on the positive side snaps to the plane",
       kUnit, Vertical(0.25, Below(kEpsilon), 1, 0.25), 1, kTrimP2,
       Point3{0.25, 0, 0.25}},

      // The order of every sum of three terms. a + b + c can round three
      // ways: (a + b) + c, (a + c) + b and (b + c) + a (the order within a
      // pair doesn't change the sum). Each row below gives its answer only
      // when one sum is added as the test writes it, and another answer when
      // that sum is grouped either other way, all else unchanged.
      //
      // Found by search: random triangles with short decimal coordinates,
      // and segments built to cross them near the test's thresholds (ends
      // near kEpsilon from the plane, n . (q - p) near kEpsilon, s and u
      // near their bounds), run through a model of the test with each sum
      // grouped each way. The model (crossing_model.py, beside this file)
      // forms every product, difference, sum and quotient exactly as a
      // fraction and rounds it to the nearest double on its own; it gives
      // the expected results below, and the other answers named with each
      // row for the other groupings.
      // the offset d = -(nx ax + ny ay + nz az): grouped either other way, the
      // ends' distances change and the test returns 0.
      {"d grouped as written",
       {{0x1.a640496812366p-1, 0x1.1eb851eb851ecp-1, -0x1.5c28f5c28f5c3p+0},
        {0x1.b07dba0be940ap-1, -0x1.570a3d70a3d70p+0, -0x1.c28f5c28f5c2ap+0},
        {-0x1.c544d5503fb52p-1, -0x1.47ae147ae147ap-1, -0x1.75c28f5c28f5dp+0}},
       {{0x1.bdab840c6f3edp-1, -0x1.66a06c180bb26p+0, -0x1.7831ebf37c88cp+0},
        {0x1.b07df08b18ef6p-1, -0x1.570a4bc147285p+0, -0x1.c28f5c72ddda9p+0}},
       1, kTrimP2,
       Point3{0x1.b07defae01a98p-1, -0x1.570a4abbc7e12p+0, -0x1.c28f615281682p+0}},
      // the normal's L1 length |nz| + |ny| + |nx|, here within an ULP of
      // kEpsilon: grouped either other way it falls below, and the test returns 0.
      {"normal length grouped as written",
       {{0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
        {0x1.da72e090656c8p-2, 0x1.cc97fe90fed60p-1, 0x1.0b0ec8e580c34p-2},
        {0x1.05d9e8290f79bp-21, -0x1.65a44b51f33a7p-21, -0x1.dc01a934c1f14p-24}},
       {{-0x1.cfebe332d9533p+2, -0x1.18e242c4b0e6ep+4, 0x1.2b507fc0e4fcdp+6},
        {0x1.e3b0adeb556d5p+2, 0x1.227ac245d4c78p+4, -0x1.2a9e75ea96ab7p+6}},
       1, kTrimP2,
       Point3{0x1.3c4cab87c1a00p-3, 0x1.330ff0247c100p-2, 0x1.6413ac9ca3000p-4}},
      // uu = e1 . e1: grouped either other way, s rounds back within its
      // bounds and the test returns 1 (P1).
      {"e1.e1 grouped as written",
       {{0x1.47ae147ae147bp-3, 0x1.999999999999ap-3, -0x1.ad6b0e5cfdd10p-4},
        {0x1.147ae147ae148p+1, 0x1.26bef9791c61cp+0, -0x1.abb1b0c1bf340p-4},
        {-0x1.eb851eb851ebap-4, -0x1.3333333333333p-2, -0x1.9e8df6ca72a77p-2}},
       {{0x1.51eb84be8e55cp-1, 0x1.c058ddbb5bd38p-2, -0x1.acfd2f810b5c6p-4},
        {0x1.e442bcb1bb320p+0, 0x1.fdf0e846c7046p-2, 0x1.ade5e6d958e6bp-2}},
       0},
      // uv = e1 . e2: grouped either other way, the test returns 0.
      {"e1.e2 grouped as written",
       {{0x1.401d2c3b815fcp-1, 0x1.ccccccccccccdp+0, -0x1.cc2626f75204ap-1},
        {0x1.c051e599f9580p-4, 0x1.4000000000000p+1, -0x1.984c4deea4094p-2},
        {-0x1.e62c0def63a70p-2, 0x1.f08fd25af8627p+0, -0x1.31e5e7883da2ep-2}},
       {{0x1.c052e5eeb9ccbp-4, 0x1.400001d7735aep+1, -0x1.984c08da53ca5p-2},
        {0x1.c051cc58a9a38p-4, 0x1.400007e2f102dp+1, -0x1.984c952c1eb60p-2}},
       1, kTrimP1,
       Point3{0x1.c0525923b1b69p-4, 0x1.400004dd322eep+1, -0x1.984c4f033940ep-2}},
      // vv = e2 . e2, and r . e2 (rv) in the same row: grouped either other
      // way, either sum brings s or u back within its bounds and the test
      // returns 1 (P1).
      {"e2.e2 and r.e2 grouped as written",
       {{0x1.c326494fb9870p-2, -0x1.c8400763c2fdep-1, -0x1.8faebe771eedcp-1},
        {-0x1.46803a2d59becp-3, 0x1.1ae277c8f6730p-4, -0x1.2e3dc5a1f5dd4p+0},
        {-0x1.8d394102f9f5cp-2, 0x1.d6784a87c220ep-1, -0x1.1a1bf1da5fd20p-4}},
       {{0x1.de1d65886434bp-3, -0x1.c12412faaf295p-2, -0x1.3493e4ad42c6fp-1},
        {0x1.de1cd6737e0a9p-3, -0x1.c124398847133p-2, -0x1.3493dd4b1efffp-1}},
       0},
      // the first end's distance, nz pz + ny py + nx px + d: grouped either other
      // way it snaps to the plane, and the test returns 0.
      {"first end's distance grouped as written",
       {{0x1.b333333333333p+0, 0x1.8a3d70a3d70a4p+0, 0x1.deb851eb851ecp+0},
        {0x1.799999999999ap+1, 0x1.3d70a3d70a3d7p+0, 0x1.bc28f5c28f5c3p+1},
        {0x1.3846344bce42ap+1, 0x1.ab851eb851eb8p+1, 0x1.6b851eb851ebap-1}},
       {{0x1.0199947cb339ep+1, 0x1.770a1cf85e5e0p+0, 0x1.228f64d334aedp+1},
        {0x1.1241f2d0c52a2p+1, 0x1.5463ba7987b8ap+0, 0x1.124c41e5a28bap+1}},
       1, kTrimP1,
       Point3{0x1.019993653aec7p+1, 0x1.770a1f3db2e09p+0, 0x1.228f65e40a979p+1}},
      // the second end's distance, nx qx + nz qz + ny qy + d: grouped either
      // other way, it stays off the plane and p no longer lies farther
      // toward the positive side: the second end goes (P2).
      {"second end's distance grouped as written",
       {{0x1.1eb851eb851ecp+0, 0x1.4cccccccccccdp+0, 0x1.999999999999ap+0},
        {0x1.47ae147ae1480p-4, -0x1.ae147ae147ae0p-3, 0x1.05fe3418c4c9fp+0},
        {0x1.08f005cef9e66p+1, 0x1.bd70a3d70a3d8p-1, 0x1.199999999999ap+0}},
       {{0x1.47ac20494a46fp-4, -0x1.ae152a4dfd6a3p-3, 0x1.05fe38fef42a4p+0},
        {0x1.f192a50531eaep-1, 0x1.15b9516128543p+0, 0x1.8491bcc1469bcp+0}},
       1, kTrimP1,
       Point3{0x1.0d4414872d99ep-1, 0x1.bfed582ed14dcp-2, 0x1.4547fae01d630p+0}},
      // w = n . (q - p): grouped either other way, the crossing's x is one
      // ULP lower.
      {"n.(q-p) grouped as written",
       {{0x1.999999999999ap-1, 0x1.851eb851eb852p-2, -0x1.3333333333333p+0},
        {0x1.aa4ea36f2b354p-2, 0x1.2f12b7d49851ep-2, -0x1.28ff6d0bcd270p+0},
        {0x1.6666666666667p-1, 0x1.70a3d70a3d70ap-3, -0x1.595fd2dae1097p+0}},
       {{0x1.1cc7fae7eae95p+0, -0x1.c835ac878f35ap+0, 0x1.28fe8dddd52ecp+0},
        {-0x1.d33c7d5755374p+0, 0x1.cf5cf6de2cc75p+2, -0x1.1ce23a124966dp+3}},
       1, kTrimP1,
       Point3{0x1.bcf468ed5b1c8p-2, 0x1.33284198af948p-2, -0x1.297b608c551e8p+0}},
      // the crossing parameter's numerator n . (p - a): grouped either other
      // way, the crossing's y is one ULP lower.
      {"crossing parameter grouped as written",
       {{-0x1.56a3e81abb924p-2, 0x1.f9c1fa8fa7000p-7, -0x1.ccccccccccccdp-2},
        {0x1.bb147259089d4p-1, -0x1.7d37b067ace92p-1, -0x1.1a9ec61bb43e4p+0},
        {-0x1.d3a59770cf8a4p-2, 0x1.fed4cba333c8ep+0, 0x1.9999999999998p-5}},
       {{-0x1.40745f0a2869dp-2, 0x1.e8d75f2b886a1p-2, -0x1.69ec179ce7c16p-2},
        {0x1.20f72f9f0431ap-1, -0x1.3505f50756168p-4, -0x1.662a17e401bf2p-1}},
       1, kTrimP2,
       Point3{-0x1.4075234bb22f2p-2, 0x1.e8d7dad615646p-2, -0x1.69ebca30fc0d4p-2}},
      // ru = r . e1: grouped either other way, s or u leaves its bounds and the
      // test returns 0.
      {"r.e1 grouped as written",
       {{0x1.999999999999ap-4, -0x1.9fe420e7af818p-2, 0x1.0000000000000p-1},
        {-0x1.009105df58eaep-2, -0x1.983bc039b4680p-1, -0x1.9999999999998p-4},
        {-0x1.3cfc48261b053p-3, 0x1.2ce8abe51d4b4p-2, 0x1.999999999999ap+0}},
       {{-0x1.00911bb50aa4cp-2, -0x1.983bf983c5dd8p-1, -0x1.9999584390dbcp-4},
        {-0x1.00911f1691e94p-2, -0x1.983ba1302e60cp-1, -0x1.999b1d0f0195fp-4}},
       1, kTrimP2,
       Point3{-0x1.00911d65ce470p-2, -0x1.983bcd59fa1f1p-1, -0x1.999a3aa949391p-4}},
  };
}

TEST(IntersectSegmentTriangle, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::optional<Crossing> found =
        IntersectSegmentTriangle(c.triangle.a, c.triangle.b, c.triangle.c,
                                 c.segment.p1, c.segment.p2);
    ASSERT_EQ(found.has_value() ? 1 : 0, c.result);
    if (!found) continue;
    EXPECT_EQ(found->end, c.end);
    if (c.crossing) {
      // Exact: every expected point is computed without rounding.
      EXPECT_EQ(found->point.x, c.crossing->x);
      EXPECT_EQ(found->point.y, c.crossing->y);
      EXPECT_EQ(found->point.z, c.crossing->z);
    }
  }
}

// The rule that counts only crossings: a segment is trimmed only where its
// ends lie strictly on opposite sides of the plane, each at least kEpsilon
// from it. Where both rules accept, the point and the end are the same to
// the bit.
struct RuleCase {
  const char* name;
  Triangle triangle;
  Segment segment;
  int cross_or_touch;  // the result under each rule
  int cross_only;
};

TEST(IntersectSegmentTriangle, CrossOnlyRule) {
  const RuleCase cases[] = {
      {"crosses", kT, {{0, 0, 0}, {0, 10, 0}}, 1, 1},
      {"crosses reversed", kT, {{0, 10, 0}, {0, 0, 0}}, 1, 1},
      {"ends on plane from above", kT, {{0, 10, 0}, {0, 5, 0}}, 1, 0},
      {"starts on plane going up", kT, {{0, 5, 0}, {0, 10, 0}}, 1, 0},
      {"ends on plane from below", kT, {{0, 0, 0}, {0, 5, 0}}, 1, 0},
      {"starts on plane going down", kT, {{0, 5, 0}, {0, 0, 0}}, 1, 0},
      {"in the plane", kT, {{0, 5, 0}, {1, 5, 0}}, 0, 0},
      {"both ends above", kT, {{0, 6, 0}, {0, 10, 0}}, 0, 0},
      // On the unit triangle, an end's distance is its y: exactly kEpsilon
      // is off the plane, one unit in the last place less is on it.
      {"first end at Epsilon", kUnit, Vertical(0.25, kEpsilon, -1, 0.25), 1, 1},
      {"first end below Epsilon", kUnit,
       Vertical(0.25, Below(kEpsilon), -1, 0.25), 1, 0},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Triangle& t = c.triangle;
    const std::optional<Crossing> touch =
        IntersectSegmentTriangle(t.a, t.b, t.c, c.segment.p1, c.segment.p2,
                                 CrossingRule::kCrossOrTouch);
    const std::optional<Crossing> only =
        IntersectSegmentTriangle(t.a, t.b, t.c, c.segment.p1, c.segment.p2,
                                 CrossingRule::kCrossOnly);
    ASSERT_EQ(touch.has_value() ? 1 : 0, c.cross_or_touch);
    ASSERT_EQ(only.has_value() ? 1 : 0, c.cross_only);
    if (only && touch) {
      const Point3& only_crossing = only->point;
      const Point3& touch_crossing = touch->point;
      EXPECT_EQ(only->end, touch->end);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(only_crossing.x),
                std::bit_cast<std::uint64_t>(touch_crossing.x));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(only_crossing.y),
                std::bit_cast<std::uint64_t>(touch_crossing.y));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(only_crossing.z),
                std::bit_cast<std::uint64_t>(touch_crossing.z));
    }
  }
}

// A triangle's corners reversed, (a, b, c) as (a, c, b), as --behind counts
// them: the test finds the same crossing at the same point and the other
// end goes; with both ends on the plane, q goes either way (trim/README.md,
// "Dropping what lies behind"). The one exception is where the bounds on s
// and u differ: s <= 1.000001 is checked, u <= 1.000001 is not, so each
// order accepts a sliver beyond one corner that the other doesn't. Each
// row's expected values are worked out by hand; those of the rows taken
// from the table above, and of the slivers, were checked with
// crossing_model.py on both orders.
struct ReversedCase {
  const char* name;
  Triangle triangle;
  Segment segment;
  bool ends_apart;  // strictly on opposite sides: kCrossOnly accepts too
  int result;       // with the corners as given
  TrimEnd end;
  int reversed_result;  // with the corners reversed
  TrimEnd reversed_end;
  Point3 crossing;  // on a result of 1, in either order
};

// On kUnit, a vertical segment at (x, z) crosses at s = z, u = x: with
// x = -2^-21 and z = 1 + 3 2^-21, s lies above 1.000001 but s + u below
// it. Reversed, s and u swap, and nothing checks u from above.
const double kSliverOut = 1 + 3 * 0x1p-21;
const double kSliverIn = -0x1p-21;

const ReversedCase kReversedCases[] = {
    {"through_from_behind", kT, {{0, 0, 0}, {0, 10, 0}}, true, 1, kTrimP2, 1,
     kTrimP1, {0, 5, 0}},
    {"through_from_the_front", kT, {{0, 10, 0}, {0, 0, 0}}, true, 1, kTrimP1,
     1, kTrimP2, {0, 5, 0}},
    {"through_a_border", kT, {{1, 0, 1}, {1, 10, 1}}, true, 1, kTrimP2, 1,
     kTrimP1, {1, 5, 1}},
    // Touching: the end on the plane is the crossing. Kept whole one way,
    // cut down to the touching point the other way.
    {"touching_from_behind_at_q", kT, {{0, 0, 0}, {0, 5, 0}}, false, 1,
     kTrimP2, 1, kTrimP1, {0, 5, 0}},
    {"touching_from_behind_at_p", kT, {{0, 5, 0}, {0, 0, 0}}, false, 1,
     kTrimP1, 1, kTrimP2, {0, 5, 0}},
    {"touching_from_the_front_at_q", kT, {{0, 10, 0}, {0, 5, 0}}, false, 1,
     kTrimP1, 1, kTrimP2, {0, 5, 0}},
    {"touching_from_the_front_at_p", kT, {{0, 5, 0}, {0, 10, 0}}, false, 1,
     kTrimP2, 1, kTrimP1, {0, 5, 0}},
    // Both ends within the snap (2^-20 < kEpsilon) yet n . (q - p) = 2^-19
    // at least kEpsilon: both distances are 0, and q goes in both orders.
    // t = 1/2, the crossing is the midpoint.
    {"both_ends_on_the_plane", kUnit, Vertical(0.25, 0x1p-20, -0x1p-20, 0.25),
     false, 1, kTrimP2, 1, kTrimP2, {0.25, 0, 0.25}},
    {"parallel_in_the_plane", kT, {{0, 5, 0}, {1, 5, 0}}, false, 0, kTrimP2, 0,
     kTrimP2, {}},
    {"parallel_in_front", kT, {{0, 6, 0}, {1, 6, 0}}, false, 0, kTrimP2, 0,
     kTrimP2, {}},
    {"outside_the_triangle", kT, {{5, 0, 5}, {5, 10, 5}}, true, 0, kTrimP2, 0,
     kTrimP2, {}},
    // Rows of the table above, where every rounding counts: the same bits.
    {"fused_arithmetic_would_reject",
     {{0x1.999999999999ap-3, 0x1.999999999999ap-1, -0x1.3333333333334p-1},
      {0x1.999999999999ap-4, 0x1.999999999999ap-3, 0x1.3333333333334p-1},
      {-0x1.999999999999ap-2, -0x1.3333333333334p-1, 0}},
     {{-0x1.3830fa2f2c7ep-3, -0x1.ede513a8dcfd8p-4, 0x1.81f0ac69b1498p-5},
      {0x1.538f65cbcbb6cp+1, 0x1.8be47a2d4b566p+0, -0x1.978c8b7e3f5a2p+0}},
     false, 1, kTrimP2, 1, kTrimP1,
     {-0x1.3831793e6cfa2p-3, -0x1.ede5aaabd6d07p-4, 0x1.81f1d56004a3ep-5}},
    {"summation_order_both_ends_snap",
     {{0x1.999999999999ap-4, 0x1p-1, -0x1.999999999999ap-2},
      {-0x1.999999999999ap-4, -0x1.999999999999ap-3, 0x1p-1},
      {0x1.3333333333333p-1, -0x1.3333333333333p-2, 0x1.3333333333333p-1}},
     {{0x1.ace5588b9fa5fp-3, 0x1.a199b8b48fd05p-7, 0x1.bbd9679f347dcp-3},
      {-0x1.5fd36e0a02012p-5, 0x1.727412c4c55bcp-3, 0x1.93aec9975553fp-7}},
     false, 1, kTrimP2, 1, kTrimP2,
     {0x1.514f820941104p-5, 0x1.ff5680b868a5ep-4, 0x1.498a2b36ebccp-4}},
    {"n_dot_q_minus_p_rounded",
     {{0x1.999999999999ap-1, 0x1.851eb851eb852p-2, -0x1.3333333333333p+0},
      {0x1.aa4ea36f2b354p-2, 0x1.2f12b7d49851ep-2, -0x1.28ff6d0bcd270p+0},
      {0x1.6666666666667p-1, 0x1.70a3d70a3d70ap-3, -0x1.595fd2dae1097p+0}},
     {{0x1.1cc7fae7eae95p+0, -0x1.c835ac878f35ap+0, 0x1.28fe8dddd52ecp+0},
      {-0x1.d33c7d5755374p+0, 0x1.cf5cf6de2cc75p+2, -0x1.1ce23a124966dp+3}},
     true, 1, kTrimP1, 1, kTrimP2,
     {0x1.bcf468ed5b1c8p-2, 0x1.33284198af948p-2, -0x1.297b608c551e8p+0}},
    {"r_dot_e1_rounded",
     {{0x1.999999999999ap-4, -0x1.9fe420e7af818p-2, 0x1.0000000000000p-1},
      {-0x1.009105df58eaep-2, -0x1.983bc039b4680p-1, -0x1.9999999999998p-4},
      {-0x1.3cfc48261b053p-3, 0x1.2ce8abe51d4b4p-2, 0x1.999999999999ap+0}},
     {{-0x1.00911bb50aa4cp-2, -0x1.983bf983c5dd8p-1, -0x1.9999584390dbcp-4},
      {-0x1.00911f1691e94p-2, -0x1.983ba1302e60cp-1, -0x1.999b1d0f0195fp-4}},
     false, 1, kTrimP2, 1, kTrimP1,
     {-0x1.00911d65ce470p-2, -0x1.983bcd59fa1f1p-1, -0x1.999a3aa949391p-4}},
    // The exception: a sliver beyond corner b (s > 1.000001) that only the
    // reversed order accepts, and the same beyond corner c that only the
    // order as given accepts.
    {"sliver_beyond_b", kUnit, Vertical(kSliverIn, -1, 1, kSliverOut), true,
     0, kTrimP2, 1, kTrimP1, {kSliverIn, 0, kSliverOut}},
    {"sliver_beyond_c", kUnit, Vertical(kSliverOut, -1, 1, kSliverIn), true,
     1, kTrimP2, 0, kTrimP2, {kSliverOut, 0, kSliverIn}},
};

class ReversedCornersTest : public testing::TestWithParam<ReversedCase> {};

TEST_P(ReversedCornersTest, SameCrossingTheOtherEndGoes) {
  const ReversedCase& c = GetParam();
  const Triangle& t = c.triangle;
  for (const CrossingRule rule :
       {CrossingRule::kCrossOrTouch, CrossingRule::kCrossOnly}) {
    const bool counts = rule == CrossingRule::kCrossOrTouch || c.ends_apart;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << (reversed ? "reversed" : "as given")
                   << (rule == CrossingRule::kCrossOnly ? ", crossings only"
                                                        : ""));
      const std::optional<Crossing> found =
          reversed ? IntersectSegmentTriangle(t.a, t.c, t.b, c.segment.p1,
                                              c.segment.p2, rule)
                   : IntersectSegmentTriangle(t.a, t.b, t.c, c.segment.p1,
                                              c.segment.p2, rule);
      const int expected = reversed ? c.reversed_result : c.result;
      ASSERT_EQ(found.has_value() ? 1 : 0, counts ? expected : 0);
      if (!found) continue;
      const Point3& crossing = found->point;
      EXPECT_EQ(found->end, reversed ? c.reversed_end : c.end);
      // Compared as values: where p lies exactly on the plane, a zero
      // coordinate may come out -0 in one order and +0 in the other, one
      // point to every comparison and to the writer.
      EXPECT_EQ(crossing.x, c.crossing.x);
      EXPECT_EQ(crossing.y, c.crossing.y);
      EXPECT_EQ(crossing.z, c.crossing.z);
    }
  }
}

VANTREL_CASE_TABLE(ReversedCornersTest, ReversedCase, kReversedCases);

// HasPlane decides as PrepareTriangle does, with the corners in either
// order: at the edge of the rule (an L1 normal length of exactly kEpsilon),
// for triangles without an area, and where a corner is not a number.
struct HasPlaneCase {
  const char* name;
  Triangle triangle;
  bool has_plane;
};

const HasPlaneCase kHasPlaneCases[] = {
    {"unit", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true},
    // n = (0, kEpsilon, 0): its L1 length is kEpsilon exactly.
    {"normal_length_at_epsilon", {{0, 0, 0}, {0, 0, kEpsilon}, {1, 0, 0}},
     true},
    {"normal_length_below_epsilon",
     {{0, 0, 0}, {0, 0, Below(kEpsilon)}, {1, 0, 0}}, false},
    {"two_corners_the_same", {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}}, false},
    {"corners_in_a_row", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, false},
    {"nan_corner", {{0, 0, 0}, {1, kNaN, 0}, {0, 1, 0}}, false},
};

class HasPlaneTest : public testing::TestWithParam<HasPlaneCase> {};

TEST_P(HasPlaneTest, AsPrepareTriangleDecides) {
  const HasPlaneCase& c = GetParam();
  const Triangle& t = c.triangle;
  EXPECT_EQ(HasPlane(t.a, t.b, t.c), c.has_plane);
  EXPECT_EQ(HasPlane(t.a, t.c, t.b), c.has_plane);
  EXPECT_EQ(PrepareTriangle(t.a, t.b, t.c).has_plane, c.has_plane);
  EXPECT_EQ(PrepareTriangle(t.a, t.c, t.b).has_plane, c.has_plane);
}

VANTREL_CASE_TABLE(HasPlaneTest, HasPlaneCase, kHasPlaneCases);

}  // namespace
