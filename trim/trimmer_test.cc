#include "trim/plain_pass.h"
#include "trim/trimmer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "testing/case_table.h"

namespace {

using SegmentCoordinates = std::array<double, 6>;

std::vector<SegmentCoordinates> Coordinates(
    const std::vector<Segment>& segments) {
  std::vector<SegmentCoordinates> out;
  for (const Segment& s : segments)
    out.push_back({s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z});
  return out;
}

std::array<std::uint64_t, 6> Bits(const SegmentCoordinates& c) {
  std::array<std::uint64_t, 6> bits;
  for (int i = 0; i < 6; ++i) bits[i] = std::bit_cast<std::uint64_t>(c[i]);
  return bits;
}

// Triangles in the plane y = h: facing +y, and facing -y (corners B and C
// swapped).
Triangle FacingUp(double h) { return {{-1, h, -1}, {-1, h, 3}, {3, h, -1}}; }
Triangle FacingDown(double h) { return {{-1, h, -1}, {3, h, -1}, {-1, h, 3}}; }

const Segment kUpward = {{0, 0, 0}, {0, 10, 0}};

struct TrimCase {
  const char* name;
  std::vector<Triangle> triangles;
  std::vector<Segment> segments;
  int trims;
  std::vector<SegmentCoordinates> expected;
};

const TrimCase kTrimCases[] = {
    // The segment crosses y = 5 from the negative side: its second end goes.
    {"one_crossing", {FacingUp(5)}, {kUpward}, 1, {{0, 0, 0, 0, 5, 0}}},
    {"one_crossing_reversed",
     {FacingUp(5)},
     {{{0, 10, 0}, {0, 0, 0}}},
     1,
     {{0, 5, 0, 0, 0, 0}}},
    {"one_crossing_facing_down",
     {FacingDown(5)},
     {kUpward},
     1,
     {{0, 5, 0, 0, 10, 0}}},
    // The order of the triangles changes the count: with y = 7 first the
    // end is cut twice, with y = 3 first the second triangle finds the
    // segment below it.
    {"cut_twice", {FacingUp(7), FacingUp(3)}, {kUpward}, 2,
     {{0, 0, 0, 0, 3, 0}}},
    {"cut_once", {FacingUp(3), FacingUp(7)}, {kUpward}, 1,
     {{0, 0, 0, 0, 3, 0}}},
    // The order of the triangles changes the result.
    {"lower_piece_kept", {FacingUp(3), FacingDown(7)}, {kUpward}, 1,
     {{0, 0, 0, 0, 3, 0}}},
    {"upper_piece_kept", {FacingDown(7), FacingUp(3)}, {kUpward}, 1,
     {{0, 7, 0, 0, 10, 0}}},
    // A quadrilateral's two triangles share a diagonal: the first cuts the
    // segment there, the second finds its new end on its plane and inside
    // it, and cuts again at the same point. Trims are counted, not lines.
    {"cut_on_shared_diagonal",
     {{{-1, 5, -1}, {-1, 5, 1}, {1, 5, 1}},
      {{-1, 5, -1}, {1, 5, 1}, {1, 5, -1}}},
     {kUpward},
     2,
     {{0, 0, 0, 0, 5, 0}}},
    // Segments that start or end on the plane inside the triangle.
    {"start_on_plane_going_up_collapses",
     {FacingUp(5)},
     {{{0, 5, 0}, {0, 10, 0}}},
     1,
     {{0, 5, 0, 0, 5, 0}}},
    {"start_on_plane_going_down_kept",
     {FacingUp(5)},
     {{{0, 5, 0}, {0, 0, 0}}},
     1,
     {{0, 5, 0, 0, 0, 0}}},
    {"end_on_plane_from_above_collapses",
     {FacingUp(5)},
     {{{0, 10, 0}, {0, 5, 0}}},
     1,
     {{0, 5, 0, 0, 5, 0}}},
    {"end_on_plane_from_below_kept",
     {FacingUp(5)},
     {{{0, 0, 0}, {0, 5, 0}}},
     1,
     {{0, 0, 0, 0, 5, 0}}},
    // Segments that cross no triangle stay exactly as they were, whichever
    // side they lie on; each segment is trimmed on its own.
    {"segments_crossing_nothing",
     {FacingUp(5)},
     {{{0.1, 0.30000000000000004, 1e-300}, {0.7, 4.9, -0.0}},
      {{0.1, 5.000001, -0.3}, {0.2, 9.75, 0.0078125}},
      {{5, 0, 5}, {5, 10, 5}},
      kUpward,
      {{0, 5, 0}, {1, 5, 0}}},
     1,
     {{0.1, 0.30000000000000004, 1e-300, 0.7, 4.9, -0.0},
      {0.1, 5.000001, -0.3, 0.2, 9.75, 0.0078125},
      {5, 0, 5, 5, 10, 5},
      {0, 0, 0, 0, 5, 0},
      {0, 5, 0, 1, 5, 0}}},
    {"no_triangles",
     {},
     {kUpward, {{1, 2, 3}, {4, 5, 6}}},
     0,
     {{0, 0, 0, 0, 10, 0}, {1, 2, 3, 4, 5, 6}}},
    // Points: segments cut down to where they touched. On the triangle, at
    // a corner of it, or off it, a point is never trimmed and keeps every
    // bit (the passes return at once for a segment too short to cross).
    {"points_kept",
     {FacingUp(5)},
     {{{0, 5, 0}, {0, 5, 0}},
      {{-1, 5, -1}, {-1, 5, -1}},
      {{0.1, 5.000001, -0.0}, {0.1, 5.000001, -0.0}}},
     0,
     {{0, 5, 0, 0, 5, 0},
      {-1, 5, -1, -1, 5, -1},
      {0.1, 5.000001, -0.0, 0.1, 5.000001, -0.0}}},
};

// A pass over one segment: returns its trims.
using Pass = std::function<int(Segment&)>;

class TrimTest : public testing::TestWithParam<TrimCase> {};

// Each case through the plain pass, the tool's pass and the pass of every
// width that this processor runs, every segment against all the triangles.
TEST_P(TrimTest, TrimsInPlaceInOrder) {
  const TrimCase& c = GetParam();
  const Trimmer tools_pass(c.triangles);
  std::vector<std::pair<std::string, Pass>> passes = {
      {"the plain pass",
       [&c](Segment& s) { return PlainTrim(c.triangles, s); }},
      {"the tool's pass", [&tools_pass](Segment& s) {
         return tools_pass.Trim(s);
       }}};
  std::vector<Trimmer> trimmers;
  for (const int width : Trimmer::AvailableWidths())
    trimmers.push_back(*Trimmer::WithWidth(width, c.triangles));
  for (const Trimmer& trimmer : trimmers) {
    passes.push_back({"width " + std::to_string(trimmer.width()),
                      [&trimmer](Segment& s) { return trimmer.Trim(s); }});
  }
  const std::vector<SegmentCoordinates> before = Coordinates(c.segments);

  for (const auto& [name, pass] : passes) {
    SCOPED_TRACE(name);
    std::vector<Segment> segments = c.segments;
    int trims = 0;
    for (Segment& segment : segments) trims += pass(segment);
    EXPECT_EQ(trims, c.trims);
    const std::vector<SegmentCoordinates> after = Coordinates(segments);
    ASSERT_EQ(after, c.expected);
    // A segment left alone keeps every bit, the sign of a zero included.
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (c.expected[i] == before[i]) {
        EXPECT_EQ(Bits(after[i]), Bits(before[i])) << "segment " << i;
      }
    }
  }
}

VANTREL_CASE_TABLE(TrimTest, TrimCase, kTrimCases);

// The widths: the tool's pass is the widest this processor runs, every
// build runs one triangle at a time, and a width that this processor lacks
// is refused, not replaced by another.
TEST(TrimmerWidthsTest, ToolsPassIsTheWidestAndOthersAreAskedFor) {
  const std::vector<Triangle> triangles = {FacingUp(5)};
  const std::span<const int> available = Trimmer::AvailableWidths();
  ASSERT_FALSE(available.empty());
  EXPECT_EQ(Trimmer(triangles).width(), available.front());
  EXPECT_EQ(available.back(), 1);
  EXPECT_TRUE(std::is_sorted(available.rbegin(), available.rend()));
  for (const int width : Trimmer::kWidths) {
    const std::optional<Trimmer> trimmer = Trimmer::WithWidth(width, triangles);
    const bool runs = std::find(available.begin(), available.end(), width) !=
                      available.end();
    ASSERT_EQ(trimmer.has_value(), runs) << "width " << width;
    if (runs) {
      EXPECT_EQ(trimmer->width(), width);
    }
  }
  for (const int width : {0, 3, 16, -1})
    EXPECT_FALSE(Trimmer::WithWidth(width, triangles).has_value()) << width;
}

}  // namespace
