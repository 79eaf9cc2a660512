// The trimming pass as one object (LinePass): its progress told in
// reports of 64 lines or more, the pieces of split lines that its rule
// names dropped, the triangles prepared beside the reading or after it to
// the same pieces at one thread and several, and a preparation beside the
// reading abandoned before Run. The rules it decides by: the number of
// threads, and whether to prepare beside the reading.

#include "trim/line_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cores.h"
#include "testing/case_table.h"

namespace {

struct PassThreadsCase {
  const char* name;
  int jobs;
  int cores;
  std::size_t lines;
  std::size_t triangles;
  int threads;
};

const PassThreadsCase kPassThreadsCases[] = {
    {"asked_for", 3, 4, 10, 5, 3},
    {"asked_for_more_than_lines", 8, 16, 3, 5, 3},
    // No more than the cores, where they are known.
    {"asked_for_more_than_cores", 4000, 2, 100'000, 5, 2},
    {"asked_for_cores_unknown", 3, 0, 10, 5, 3},
    {"asked_for_no_lines", 4, 2, 0, 5, 1},
    {"default_small", 0, 4, 1000, 1000, 1},
    {"default_just_below", 0, 4, 3999, 1000, 1},
    // Every core, at most one per 1000 lines.
    {"default_large", 0, 4, 4000, 1000, 4},
    {"default_large_fewer_cores", 0, 2, 4000, 1000, 2},
    {"default_large_few_lines", 0, 4, 2000, 1'000'000, 2},
    {"default_large_too_few_lines", 0, 4, 999, 1'000'000, 1},
    {"default_large_no_cores_known", 0, 0, 4000, 1000, 1},
};

class PassThreadsTest : public testing::TestWithParam<PassThreadsCase> {};

TEST_P(PassThreadsTest, ThreadCount) {
  const PassThreadsCase& c = GetParam();
  EXPECT_EQ(PassThreads(c.jobs, c.cores, c.lines, c.triangles), c.threads);
}

VANTREL_CASE_TABLE(PassThreadsTest, PassThreadsCase, kPassThreadsCases);

struct BesideCase {
  const char* name;
  int jobs;
  int cores;
  std::size_t triangles;
  std::uint64_t line_file_bytes;
  bool beside;
};

const BesideCase kBesideCases[] = {
    {"asked_for_two", 2, 2, 32'000, 1'048'576, true},
    {"asked_for_two_on_one_core", 2, 1, 32'000, 1'048'576, false},
    {"asked_for_two_cores_unknown", 2, 0, 32'000, 1'048'576, true},
    {"asked_for_one", 1, 4, 1'000'000, 100'000'000, false},
    {"default_two_cores", 0, 2, 32'000, 1'048'576, true},
    {"default_one_core", 0, 1, 1'000'000, 100'000'000, false},
    {"default_no_cores_known", 0, 0, 1'000'000, 100'000'000, false},
    {"too_few_triangles", 2, 2, 31'999, 100'000'000, false},
    {"too_small_a_line_file", 2, 2, 1'000'000, 1'048'575, false},
    {"line_file_of_unknown_size", 2, 2, 1'000'000, 0, false},
};

class PrepareBesideReadingTest : public testing::TestWithParam<BesideCase> {};

TEST_P(PrepareBesideReadingTest, Decides) {
  const BesideCase& c = GetParam();
  EXPECT_EQ(PrepareBesideReading(c.jobs, c.cores, c.triangles,
                                 c.line_file_bytes),
            c.beside);
}

VANTREL_CASE_TABLE(PrepareBesideReadingTest, BesideCase, kBesideCases);

// `count` lines from (0, 0, 0) to (1, 0, 0), far from the one triangle
// of the scenes of the progress tests: nothing to cut.
std::vector<LineRecord> Uncut(std::size_t count) {
  LineRecord line;
  line.segment = {{0, 0, 0}, {1, 0, 0}};
  return std::vector<LineRecord>(count, line);
}

const std::vector<Triangle> kFarTriangle = {
    {{0, 0, 100}, {1, 0, 100}, {0, 1, 100}}};

struct ReportCase {
  const char* name;
  std::size_t lines;
  std::vector<std::size_t> reports;  // worked out by hand
};

const ReportCase kReportCases[] = {
    {"no_lines", 0, {}},
    {"fewer_than_a_report", 63, {63}},
    {"one_report", 64, {64}},
    {"one_over", 65, {64, 1}},
    {"several_and_the_rest", 200, {64, 64, 64, 8}},
};

class LinePassReportTest : public testing::TestWithParam<ReportCase> {};

// On one thread a line is finished at a time: reports of exactly 64 lines,
// then the rest.
TEST_P(LinePassReportTest, SixtyFourAtATimeThenTheRest) {
  const ReportCase& c = GetParam();
  const std::vector<LineRecord> lines = Uncut(c.lines);
  LinePass pass(kFarTriangle, {.jobs = 1}, 0);
  std::vector<std::size_t> reports;
  LargeVector<LinePiece> pieces;
  pass.Run(
      lines, [&reports](std::size_t n) { reports.push_back(n); }, nullptr,
      pieces);
  EXPECT_EQ(reports, c.reports);
  EXPECT_EQ(pieces.size(), c.lines);
  EXPECT_EQ(pass.threads(), 1);
}

VANTREL_CASE_TABLE(LinePassReportTest, ReportCase, kReportCases);

// The threads a pass asked for `jobs` runs on here: no more than the cores
// the process may use, where they are known.
int ThreadsFor(int jobs) {
  const int cores = UsableCores();
  return cores > 0 && jobs > cores ? cores : jobs;
}

// On several threads a report counts the lines the other threads finished
// meanwhile too: every report but the last has 64 lines or more, and they
// come on the calling thread and add up to the lines.
TEST(LinePassTest, ReportsOnSeveralThreads) {
  const std::vector<LineRecord> lines = Uncut(1000);
  LinePass pass(kFarTriangle, {.jobs = 3}, 0);
  std::vector<std::size_t> reports;
  int elsewhere = 0;
  const std::thread::id caller = std::this_thread::get_id();
  LargeVector<LinePiece> pieces;
  pass.Run(
      lines,
      [&](std::size_t n) {
        reports.push_back(n);
        if (std::this_thread::get_id() != caller) ++elsewhere;
      },
      nullptr, pieces);
  EXPECT_EQ(pass.threads(), ThreadsFor(3));
  EXPECT_EQ(elsewhere, 0);
  ASSERT_FALSE(reports.empty());
  std::size_t total = 0;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    total += reports[i];
    if (i + 1 < reports.size()) {
      EXPECT_GE(reports[i], kLinesPerReport) << i;
    }
    EXPECT_GT(reports[i], 0u) << i;
  }
  EXPECT_EQ(total, lines.size());
}

// Two floors 2 units apart, x + y <= 0 within 10 of the origin: z = 0
// facing +z and z = 2 facing -z. Split, an upright line from z = -1 to
// z = 3 through both keeps what lies below the first, (-1, 0), and above
// the second, (2, 3); shortened, it keeps (-1, 0) alone, the second floor
// out of its reach.
const std::vector<Triangle> kTwoFloors = {
    {{-10, -10, 0}, {10, -10, 0}, {-10, 10, 0}},
    {{-10, -10, 2}, {-10, 10, 2}, {10, -10, 2}},
};

// Lines 0 to 5, at x = i, y = -6.
std::vector<LineRecord> UprightLines() {
  std::vector<LineRecord> lines;
  for (int i = 0; i < 6; ++i) {
    LineRecord line;
    line.segment = {{static_cast<double>(i), -6, -1}, {static_cast<double>(i), -6, 3}};
    lines.push_back(line);
  }
  return lines;
}

// Holds two points alike when the first has x + z odd: as a piece's ends,
// it names of line i the piece from z = -1 where i is even, the piece from
// z = 2 where i is odd.
bool OddSum(const Point3& a, const Point3&) {
  return static_cast<int>(a.x + a.z) % 2 != 0;
}

// What each line keeps: where its first piece goes, the one from z = 2
// (its first end cut); else the one from z = -1 (its second end cut).
struct Kept {
  std::size_t line;
  double from_z, to_z;
  bool p1_cut, p2_cut;
};

void ExpectPieces(const LargeVector<LinePiece>& got,
                  const std::vector<Kept>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    const double x = static_cast<double>(want[k].line);
    EXPECT_EQ(got[k].line, want[k].line) << "piece " << k;
    EXPECT_EQ(got[k].segment.p1.x, x) << "piece " << k;
    EXPECT_EQ(got[k].segment.p2.x, x) << "piece " << k;
    EXPECT_EQ(got[k].segment.p1.y, -6) << "piece " << k;
    EXPECT_EQ(got[k].segment.p2.y, -6) << "piece " << k;
    EXPECT_EQ(got[k].segment.p1.z, want[k].from_z) << "piece " << k;
    EXPECT_EQ(got[k].segment.p2.z, want[k].to_z) << "piece " << k;
    EXPECT_EQ(got[k].p1_cut, want[k].p1_cut) << "piece " << k;
    EXPECT_EQ(got[k].p2_cut, want[k].p2_cut) << "piece " << k;
  }
}

TEST(LinePassTest, SplitDropsThePiecesTheRuleNames) {
  const std::vector<LineRecord> lines = UprightLines();
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(testing::Message() << jobs << " threads");
    LinePass pass(kTwoFloors, {.cut = CutMode::kSplit, .jobs = jobs}, 0);
    LargeVector<LinePiece> pieces;
    // Both crossings of every line count, those of dropped pieces too.
    EXPECT_EQ(pass.Run(lines, [](std::size_t) {}, OddSum, pieces).trims, 12);
    ExpectPieces(pieces, {{0, 2, 3, true, false},
                          {1, -1, 0, false, true},
                          {2, 2, 3, true, false},
                          {3, -1, 0, false, true},
                          {4, 2, 3, true, false},
                          {5, -1, 0, false, true}});
  }
}

TEST(LinePassTest, SplitWithoutARuleKeepsEveryPiece) {
  const std::vector<LineRecord> lines = UprightLines();
  LinePass pass(kTwoFloors, {.cut = CutMode::kSplit, .jobs = 2}, 0);
  LargeVector<LinePiece> pieces;
  EXPECT_EQ(pass.Run(lines, [](std::size_t) {}, nullptr, pieces).trims, 12);
  std::vector<Kept> want;
  for (std::size_t i = 0; i < 6; ++i) {
    want.push_back({i, -1, 0, false, true});
    want.push_back({i, 2, 3, true, false});
  }
  ExpectPieces(pieces, want);
}

// Shortened lines are written as the trims leave them: the rule is for
// split lines only.
TEST(LinePassTest, ShortenKeepsWhatTheRuleWouldName) {
  const std::vector<LineRecord> lines = UprightLines();
  LinePass pass(kTwoFloors, {.jobs = 1}, 0);
  LargeVector<LinePiece> pieces;
  EXPECT_EQ(pass.Run(lines, [](std::size_t) {}, OddSum, pieces).trims, 6);
  std::vector<Kept> want;
  for (std::size_t i = 0; i < 6; ++i) want.push_back({i, -1, 0, false, true});
  ExpectPieces(pieces, want);
}

// Stands in for the tool's rule (WrittenAlike, which trim can't see): two
// points are written alike when they round to the same whole units, as
// if the file were written without decimals. So a cut that moves an end by
// a quarter unit is less than the written precision.
bool WholeUnits(const Point3& a, const Point3& b) {
  return std::round(a.x) == std::round(b.x) &&
         std::round(a.y) == std::round(b.y) &&
         std::round(a.z) == std::round(b.z);
}

// One line through the two floors (kTwoFloors) at x = y = -5, from z = from
// to z = to, or beside them at x = 50.
LineRecord Upright(double x, double from, double to) {
  LineRecord line;
  line.segment = {{x, -5, from}, {x, -5, to}};
  return line;
}

constexpr PassSettings kDefault = {};
constexpr PassSettings kBehind = {.dropped = DroppedSide::kBehind};
constexpr PassSettings kSplit = {.cut = CutMode::kSplit};
constexpr PassSettings kBehindSplit = {.dropped = DroppedSide::kBehind,
                                       .cut = CutMode::kSplit};
constexpr PassSettings kOnlyCrossings = {.crossing = CrossingRule::kCrossOnly};
constexpr PassSettings kBehindOnlyCrossings = {
    .crossing = CrossingRule::kCrossOnly, .dropped = DroppedSide::kBehind};

struct ChangedCase {
  const char* name;
  PassSettings settings;
  LineRecord line;
  PointsAlike alike;
  std::int64_t trims;
  std::size_t pieces;  // written
  std::int64_t changed;
};

// Worked out by hand. The floor z = 0 faces +z and the floor z = 2 faces
// -z, so by default what lies above z = 0 or below z = 2 goes (a line from
// z = -1 to 3 keeps -1 to 0), with --behind what lies below z = 0 or above
// z = 2 (it keeps 0 to 2), and --split keeps both outside pieces (-1 to 0
// and 2 to 3).
const ChangedCase kChangedCases[] = {
    {"not_touched", kDefault, Upright(50, -1, 3), nullptr, 0, 1, 0},
    {"not_touched_split", kSplit, Upright(50, -1, 3), nullptr, 0, 1, 0},
    // From z = 0 down: it touches z = 0 from the side that stays, a trim
    // that puts the first end where it was.
    {"touched_at_an_end", kDefault, Upright(-5, 0, -1), nullptr, 1, 1, 0},
    {"touched_at_an_end_split", kSplit, Upright(-5, 0, -1), nullptr, 1, 1, 0},
    {"touched_at_an_end_only_crossings", kOnlyCrossings, Upright(-5, 0, -1),
     nullptr, 0, 1, 0},
    // Behind, it touches from the side that goes: cut down to the point
    // (written, however short, without --split), ...
    {"touched_behind_cut_to_a_point", kBehind, Upright(-5, 0, -1), nullptr,
     1, 1, 1},
    // ... or dropped whole with --split, ...
    {"touched_behind_dropped_split", kBehindSplit, Upright(-5, 0, -1),
     nullptr, 1, 0, 1},
    // ... and kept whole when only crossings cut.
    {"touched_behind_only_crossings", kBehindOnlyCrossings,
     Upright(-5, 0, -1), nullptr, 0, 1, 0},
    // Through both floors.
    {"shortened", kDefault, Upright(-5, -1, 3), nullptr, 1, 1, 1},
    {"shortened_at_both_ends_behind", kBehind, Upright(-5, -1, 3), nullptr, 2,
     1, 1},
    {"cut_in_two_split", kSplit, Upright(-5, -1, 3), nullptr, 2, 2, 1},
    {"both_ends_cut_behind_split", kBehindSplit, Upright(-5, -1, 3), nullptr,
     2, 1, 1},
    // From z = 0 up: all of it in front of z = 0, cut down to its first end
    // by default, nothing left of it with --split.
    {"cut_to_a_point", kDefault, Upright(-5, 0, 1), nullptr, 1, 1, 1},
    {"dropped_whole_split", kSplit, Upright(-5, 0, 1), nullptr, 1, 0, 1},
    {"not_cut_only_crossings", kOnlyCrossings, Upright(-5, 0, 1), nullptr, 0,
     1, 0},
    // Up to z = 0.25, cut at 0: a quarter unit, less than the written
    // precision of WholeUnits; to the bit, a change.
    {"moved_less_than_written", kDefault, Upright(-5, -4, 0.25), WholeUnits,
     1, 1, 0},
    {"moved_less_than_written_split", kSplit, Upright(-5, -4, 0.25),
     WholeUnits, 1, 1, 0},
    {"moved_less_than_written_to_the_bit", kDefault, Upright(-5, -4, 0.25),
     nullptr, 1, 1, 1},
    // Behind, the other end goes: from -4 to 0, a change however written.
    {"moved_behind", kBehind, Upright(-5, -4, 0.25), WholeUnits, 1, 1, 1},
    // A line as read that is written as one point, touching nothing: kept
    // as it is by default, gone with --split.
    {"one_point_as_read", kDefault, Upright(50, 1, 1.25), WholeUnits, 0, 1,
     0},
    {"one_point_as_read_split", kSplit, Upright(50, 1, 1.25), WholeUnits, 0,
     0, 1},
    // Split from z = -0.25: the piece from -0.25 to 0 is written as one
    // point and goes, 2 to 3 stays: one piece, not the line.
    {"piece_written_as_a_point_split", kSplit, Upright(-5, -0.25, 3),
     WholeUnits, 2, 1, 1},
};

class LinePassChangedTest : public testing::TestWithParam<ChangedCase> {};

TEST_P(LinePassChangedTest, CountsTheLinesNotWrittenAsRead) {
  const ChangedCase& c = GetParam();
  LinePass pass(kTwoFloors, c.settings, 0);
  LargeVector<LinePiece> pieces;
  const std::vector<LineRecord> lines = {c.line};
  const CutCounts counts = pass.Run(lines, [](std::size_t) {}, c.alike, pieces);
  EXPECT_EQ(counts.trims, c.trims);
  EXPECT_EQ(pieces.size(), c.pieces);
  EXPECT_EQ(counts.changed, c.changed);
}

VANTREL_CASE_TABLE(LinePassChangedTest, ChangedCase, kChangedCases);

// Lines of the table, many times over, in one pass on one thread and on
// several: each line counted once, whichever thread cut it.
TEST(LinePassTest, CountsChangedLinesOnAnyThreads) {
  struct ByMode {
    PassSettings settings;
    std::int64_t changed_a_round;
  };
  // A round: untouched; -1 to 3; -4 to 0.25; -0.25 to 3; 0 to -1.
  // By default they keep the line, -1 to 0, -4 to 0 (written as read),
  // -0.25 to 0 and the line (a touch from the side that stays): 2 changed.
  // Behind and split, the line, 0 to 2, nothing (0 to 0.25 is written as
  // one point), 0 to 2 and nothing (a touch from the side that goes): 4.
  const ByMode modes[] = {{kDefault, 2}, {kBehindSplit, 4}};
  constexpr int kRounds = 40;
  std::vector<LineRecord> lines;
  for (int round = 0; round < kRounds; ++round) {
    lines.push_back(Upright(50, -1, 3));
    lines.push_back(Upright(-5, -1, 3));
    lines.push_back(Upright(-5, -4, 0.25));
    lines.push_back(Upright(-5, -0.25, 3));
    lines.push_back(Upright(-5, 0, -1));
  }
  for (const ByMode& mode : modes) {
    for (const int jobs : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << jobs << " threads");
      PassSettings asked = mode.settings;
      asked.jobs = jobs;
      LinePass pass(kTwoFloors, asked, 0);
      LargeVector<LinePiece> pieces;
      EXPECT_EQ(pass.Run(lines, [](std::size_t) {}, WholeUnits, pieces)
                    .changed,
                mode.changed_a_round * kRounds);
      EXPECT_EQ(pass.threads(), ThreadsFor(jobs));
    }
  }
}

// A floor of 127 x 127 unit squares at z = 0, each two triangles facing
// +z: 32,258 triangles, enough to be prepared beside the reading.
constexpr int kSide = 127;

std::vector<Triangle> Floor() {
  std::vector<Triangle> triangles;
  for (int x = 0; x < kSide; ++x) {
    for (int y = 0; y < kSide; ++y) {
      const double x0 = x, x1 = x + 1, y0 = y, y1 = y + 1;
      triangles.push_back({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}});
      triangles.push_back({{x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
    }
  }
  return triangles;
}

// Line k upright through square (k mod 127, 7k mod 127), inside its first
// triangle: cut to (-1, 0) by it, the part in front gone.
std::vector<LineRecord> FloorLines(int count) {
  std::vector<LineRecord> lines;
  for (int k = 0; k < count; ++k) {
    const double x = k % kSide + 0.5, y = 7 * k % kSide + 0.25;
    LineRecord line;
    line.segment = {{x, y, -1}, {x, y, 1}};
    lines.push_back(line);
  }
  return lines;
}

// Prepared after the reading on the pass's one thread, or beside it and
// then cut on two or three threads: the same pieces, worked out by hand.
TEST(LinePassTest, PreparedBesideOrAfterTheSamePieces) {
  const std::vector<Triangle> triangles = Floor();
  const std::vector<LineRecord> lines = FloorLines(1000);
  for (const int jobs : {1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << jobs << " threads");
    ASSERT_EQ(PrepareBesideReading(jobs, 0, triangles.size(),
                                   kBesideLineBytes),
              jobs >= 2);
    LinePass pass(triangles, {.jobs = jobs}, kBesideLineBytes);
    LargeVector<LinePiece> pieces;
    std::size_t told = 0;
    EXPECT_EQ(pass.Run(lines, [&told](std::size_t n) { told += n; }, nullptr,
                       pieces)
                  .trims,
              1000);
    EXPECT_EQ(told, 1000u);
    EXPECT_EQ(pass.threads(), ThreadsFor(jobs));
    EXPECT_EQ(pass.trimmer().kept_count(), 2 * kSide * kSide);
    ASSERT_EQ(pieces.size(), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const Segment& line = lines[k].segment;
      const LinePiece& piece = pieces[k];
      EXPECT_EQ(piece.line, k);
      EXPECT_TRUE(piece.segment.p1.x == line.p1.x &&
                  piece.segment.p1.y == line.p1.y &&
                  piece.segment.p1.z == -1 && piece.segment.p2.x == line.p1.x &&
                  piece.segment.p2.y == line.p1.y && piece.segment.p2.z == 0)
          << "piece " << k;
      EXPECT_FALSE(piece.p1_cut) << "piece " << k;
      EXPECT_TRUE(piece.p2_cut) << "piece " << k;
    }
  }
}

// A run whose reading fails never calls Run: the pass goes while the
// triangles may still be being prepared beside it, and waits for that
// before the triangles go.
TEST(LinePassTest, PreparationBesideAbandoned) {
  for (int round = 0; round < 3; ++round) {
    std::vector<Triangle> triangles = Floor();
    { LinePass pass(triangles, {.jobs = 2}, kBesideLineBytes); }
    triangles.assign(triangles.size(), kFarTriangle[0]);
  }
}

}  // namespace
