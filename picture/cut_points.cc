#include "picture/cut_points.h"

#include <bit>
#include <cstdint>

namespace {

// Bits, not values: -0.0 and 0.0 are different coordinates as read, and a
// crossing point is the test's own double.
bool SameBits(const Point3& a, const Point3& b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
         std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

}  // namespace

void AppendCutPoints(const Segment& read, std::span<const Segment> pieces,
                     std::vector<Point3>& cuts) {
  for (const Segment& piece : pieces) {
    if (!SameBits(piece.p1, read.p1)) cuts.push_back(piece.p1);
    if (!SameBits(piece.p2, read.p2)) cuts.push_back(piece.p2);
  }
}
