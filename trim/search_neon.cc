// The search of trim/search_template.h with two triangles at a time, in
// NEON's two-lane doubles (float64x2_t), which every 64-bit ARM processor
// has: the arm64 build's pass, with no choice at run time.
//
// The arithmetic is the steps' own, written with the vector operators:
// each lane is multiplied, added and divided with the same correctly
// rounded operations as the plain pass, never fused (the build keeps
// contraction off, and build.no_fused_arithmetic checks this file's code).
// Linux runs 64-bit ARM with subnormals kept (FPCR.FZ clear), as x86-64
// keeps them, so a result below 2^-1022 rounds the same on both.

#include <arm_neon.h>

#include "trim/search.h"
#include "trim/search_template.h"

namespace {

struct NeonOps {
  static constexpr int kWidth = 2;
  // A division takes several times a multiply's latency on ARM cores as
  // on x86-64 ones, so the lanes sure to fail are dropped first; the
  // screen's proof (geometry/crossing_steps.h) asks only for correctly
  // rounded multiplies, which these are.
  static constexpr bool kScreensQuotients = true;
  using Value = float64x2_t;
  using Mask = uint64x2_t;  // all bits set in a lane where true

  static Value Load(const double* v) { return vld1q_f64(v); }
  // Clears the sign bit, as fabs does.
  static Value Abs(Value v) { return vabsq_f64(v); }
  // FCMGE and FCMGT are ordered: each false where v is NaN.
  static Mask AtLeast(Value v, double c) { return vcgeq_f64(v, vdupq_n_f64(c)); }
  static Mask Above(Value v, double c) { return vcgtq_f64(v, vdupq_n_f64(c)); }
  static Mask Below(Value v, double c) { return vcltq_f64(v, vdupq_n_f64(c)); }
  static Mask Greater(Value a, Value b) { return vcgtq_f64(a, b); }
  static Value ZeroUnless(Mask m, Value v) {
    return vreinterpretq_f64_u64(vandq_u64(m, vreinterpretq_u64_f64(v)));
  }
  static Mask And(Mask a, Mask b) { return vandq_u64(a, b); }
  static Mask AndNot(Mask a, Mask b) { return vbicq_u64(a, b); }  // a & ~b
  static Mask Or(Mask a, Mask b) { return vorrq_u64(a, b); }

  static unsigned Bits(Mask m) {
    // A lane where true has every bit set: keep bit 0 of lane 0 and bit 1
    // of lane 1, and add the lanes.
    const uint64x2_t lane_bits = vcombine_u64(vcreate_u64(1), vcreate_u64(2));
    return static_cast<unsigned>(vaddvq_u64(vandq_u64(m, lane_bits)));
  }
  // The largest of the mask's four 32-bit halves: nonzero where a lane is
  // true.
  static bool Any(Mask m) {
    return vmaxvq_u32(vreinterpretq_u32_u64(m)) != 0;
  }
  static Mask Between(int first, int end) {
    const bool lane0 = first <= 0 && end > 0, lane1 = first <= 1 && end > 1;
    return vcombine_u64(vcreate_u64(lane0 ? ~0ull : 0),
                        vcreate_u64(lane1 ? ~0ull : 0));
  }
  static int FirstLane(Mask m) { return vgetq_lane_u64(m, 0) != 0 ? 0 : 1; }
  static bool IsSet(Mask m, int i) { return (Bits(m) >> i) & 1; }
  static double Get(Value v, int i) { return v[i]; }
};

}  // namespace

int FindFirstCrossingNeon(const PreparedTriangles::Regions& regions, int count,
                          int start, const Point3& p, const Point3& q,
                          CrossingRule rule, Crossing& found) {
  return FindFirstCrossing<NeonOps>(regions, count, start, p, q, rule, found);
}

void BlockSystemsNeon(const double* edges, double* systems) {
  ComputeBlockSystems<NeonOps>(edges, systems);
}
