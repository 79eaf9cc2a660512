// Every line cut on any number of threads against the plain pass over the
// lines one after the other (PlainCut): the same pieces, to the bit, in the
// same order, the same counts of trims and of lines changed, one dot per
// line, in both modes
// under both crossing rules, at 1, 2 and 3 threads and at more threads
// than lines (and than triangles), the triangles prepared on as many
// threads. The cut points each piece marks, and when a line's one piece is
// written as the line was.

#include "trim/cut_every_line.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "testing/case_table.h"
#include "testing/splitmix64.h"
#include "trim/plain_pass.h"

namespace {

struct Scene {
  std::vector<Triangle> triangles;
  std::vector<LineRecord> lines;
};

// Triangles and lines in one 20-unit box, on a grid of quarter units, so
// that many lines cross several triangles, some touch them, and a good
// share of the lines is cut into several pieces.
Scene RandomScene(std::uint64_t seed, int triangles, int lines) {
  SplitMix64 random(seed);
  auto coordinate = [&random] {
    return static_cast<double>(static_cast<int>(random.Next() % 81) - 40) / 4;
  };
  auto point = [&] {
    const double x = coordinate(), y = coordinate();
    return Point3{x, y, coordinate()};
  };
  Scene scene;
  for (int i = 0; i < triangles; ++i) {
    const Point3 a = point(), b = point();
    scene.triangles.push_back({a, b, point()});
  }
  for (int i = 0; i < lines; ++i) {
    LineRecord line;
    line.segment.p1 = point();
    line.segment.p2 = point();
    scene.lines.push_back(line);
  }
  return scene;
}

bool SameBits(const Point3& a, const Point3& b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
         std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
}

struct ThreadsCase {
  const char* name;
  CutMode mode;
  CrossingRule rule;
};

const ThreadsCase kThreadsCases[] = {
    {"shorten_cross_or_touch", CutMode::kShorten, CrossingRule::kCrossOrTouch},
    {"shorten_cross_only", CutMode::kShorten, CrossingRule::kCrossOnly},
    {"split_cross_or_touch", CutMode::kSplit, CrossingRule::kCrossOrTouch},
    {"split_cross_only", CutMode::kSplit, CrossingRule::kCrossOnly},
};

class CutEveryLineTest : public testing::TestWithParam<ThreadsCase> {};

TEST_P(CutEveryLineTest, SameAsThePlainPassAtAnyThreadCount) {
  const ThreadsCase& c = GetParam();
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    const Scene scene = RandomScene(seed, 60, 101);
    const std::size_t count = scene.lines.size();

    // The plain pass, line after line. Without a rule of written points,
    // a line is changed unless it keeps one piece with its own ends, to
    // the bit.
    std::vector<LinePiece> want;
    std::int64_t want_trims = 0;
    std::int64_t want_changed = 0;
    LineCut cut;
    for (std::size_t i = 0; i < count; ++i) {
      const Segment& line = scene.lines[i].segment;
      want_trims += PlainCut(scene.triangles, line, c.mode, c.rule, cut);
      for (const Segment& piece : cut.pieces)
        want.push_back(PieceOf(line, i, piece));
      if (cut.pieces.size() != 1 || !SameBits(cut.pieces[0].p1, line.p1) ||
          !SameBits(cut.pieces[0].p2, line.p2))
        ++want_changed;
    }
    // The scenes must cut: lines kept whole, dropped and (split) cut in two;
    // most are changed, a few are not.
    ASSERT_GT(want_trims, 20) << "seed " << seed;
    ASSERT_GT(want_changed, 10) << "seed " << seed;
    ASSERT_GT(static_cast<std::int64_t>(count) - want_changed, 2)
        << "seed " << seed;

    for (const int threads : {1, 2, 3, static_cast<int>(count) + 5}) {
      // The triangles prepared on as many threads as the pass runs on, as
      // the tool does.
      const Trimmer trimmer(scene.triangles, c.rule, DroppedSide::kFront,
                            threads);
      std::string printed;
      const LineProgress progress = [&printed](std::size_t n) {
        printed.append(n, '.');
      };
      LargeVector<LinePiece> got;
      const CutCounts counts = CutEveryLine(trimmer, scene.lines, c.mode,
                                            threads, progress, nullptr, got);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " +
                   std::to_string(threads) + " threads");
      EXPECT_EQ(counts.trims, want_trims);
      EXPECT_EQ(counts.changed, want_changed);
      EXPECT_EQ(printed, std::string(count, '.'));
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].line, want[k].line) << "piece " << k;
        EXPECT_EQ(got[k].p1_cut, want[k].p1_cut) << "piece " << k;
        EXPECT_EQ(got[k].p2_cut, want[k].p2_cut) << "piece " << k;
        EXPECT_TRUE(SameBits(got[k].segment.p1, want[k].segment.p1) &&
                    SameBits(got[k].segment.p2, want[k].segment.p2))
            << "piece " << k;
      }
    }
  }
}

VANTREL_CASE_TABLE(CutEveryLineTest, ThreadsCase, kThreadsCases);

// The cut points a line's pieces mark: every piece's first end that is
// not, to the bit, the line's first end, and every piece's second end that
// is not the line's second end. An end that a trim moved onto the other
// end's place (a line cut down to the point where it touches) counts too.
// A line written as read gives none; a line of which nothing was written
// gives none either, its whole length being gone.

// The line from (0, 0, 0) to (0, 10, 0).
const Segment kRead = {{0, 0, 0}, {0, 10, 0}};

struct CutCase {
  const char* name;
  std::vector<Segment> pieces;
  std::vector<Point3> expected;
};

const CutCase kCutCases[] = {
    {"written_as_read", {kRead}, {}},
    {"second_end_cut", {{{0, 0, 0}, {0, 4, 0}}}, {{0, 4, 0}}},
    {"first_end_cut", {{{0, 4, 0}, {0, 10, 0}}}, {{0, 4, 0}}},
    {"both_ends_cut", {{{0, 2, 0}, {0, 7, 0}}}, {{0, 2, 0}, {0, 7, 0}}},
    // Cut down to the first end, where it touches: the second end moved.
    {"cut_to_the_first_end", {{{0, 0, 0}, {0, 0, 0}}}, {{0, 0, 0}}},
    // The middle gone: two pieces, one cut each.
    {"middle_gone",
     {{{0, 0, 0}, {0, 3, 0}}, {{0, 6, 0}, {0, 10, 0}}},
     {{0, 3, 0}, {0, 6, 0}}},
    {"nothing_written", {}, {}},
    // A zero of the other sign is another coordinate.
    {"negative_zero", {{{-0.0, 0, 0}, {0, 10, 0}}}, {{-0.0, 0, 0}}},
};

class PieceOfTest : public testing::TestWithParam<CutCase> {};

TEST_P(PieceOfTest, MarksEveryEndThatMoved) {
  std::vector<Point3> cuts;
  for (const Segment& segment : GetParam().pieces) {
    const LinePiece piece = PieceOf(kRead, 7, segment);
    EXPECT_EQ(piece.line, 7u);
    EXPECT_TRUE(SameBits(piece.segment.p1, segment.p1) &&
                SameBits(piece.segment.p2, segment.p2));
    if (piece.p1_cut) cuts.push_back(piece.segment.p1);
    if (piece.p2_cut) cuts.push_back(piece.segment.p2);
  }
  const std::vector<Point3>& expected = GetParam().expected;
  ASSERT_EQ(cuts.size(), expected.size());
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    EXPECT_EQ(cuts[i].x, expected[i].x) << i;
    EXPECT_EQ(std::signbit(cuts[i].x), std::signbit(expected[i].x)) << i;
    EXPECT_EQ(cuts[i].y, expected[i].y) << i;
    EXPECT_EQ(cuts[i].z, expected[i].z) << i;
  }
}

VANTREL_CASE_TABLE(PieceOfTest, CutCase, kCutCases);

// Two points written alike when their x rounds to the same whole unit and
// y and z are equal: a stand-in for the tool's rule of written text.
bool SameWholeX(const Point3& a, const Point3& b) {
  return std::round(a.x) == std::round(b.x) && a.y == b.y && a.z == b.z;
}

struct AsReadCase {
  const char* name;
  Segment piece;
  PointsAlike alike;
  bool as_read;
};

// Pieces of the line from (0, 0, 0) to (0, 10, 0).
const AsReadCase kAsReadCases[] = {
    {"the_line", kRead, nullptr, true},
    {"the_line_with_a_rule", kRead, SameWholeX, true},
    {"second_end_cut", {{0, 0, 0}, {0, 4, 0}}, SameWholeX, false},
    {"first_end_cut", {{0, 4, 0}, {0, 10, 0}}, SameWholeX, false},
    // Moved by less than the rule tells apart: as read with it, not to the
    // bit.
    {"moved_less_than_written", {{0.25, 0, 0}, {0, 10, 0}}, SameWholeX, true},
    {"moved_less_than_written_no_rule", {{0.25, 0, 0}, {0, 10, 0}}, nullptr,
     false},
    {"second_end_moved_less", {{0, 0, 0}, {-0.25, 10, 0}}, SameWholeX, true},
    // A zero of the other sign is written alike by a rule that compares
    // values, and is another coordinate to the bit.
    {"negative_zero", {{-0.0, 0, 0}, {0, 10, 0}}, SameWholeX, true},
    {"negative_zero_no_rule", {{-0.0, 0, 0}, {0, 10, 0}}, nullptr, false},
    // Turned round: the same two points, another record.
    {"turned_round", {{0, 10, 0}, {0, 0, 0}}, SameWholeX, false},
    {"cut_to_a_point", {{0, 0, 0}, {0, 0, 0}}, SameWholeX, false},
};

class WrittenAsReadTest : public testing::TestWithParam<AsReadCase> {};

TEST_P(WrittenAsReadTest, ComparesEachEndWithTheLines) {
  const AsReadCase& c = GetParam();
  EXPECT_EQ(WrittenAsRead(kRead, PieceOf(kRead, 0, c.piece), c.alike),
            c.as_read);
}

VANTREL_CASE_TABLE(WrittenAsReadTest, AsReadCase, kAsReadCases);

}  // namespace
