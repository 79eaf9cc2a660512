/*
 * Tests LineFiles by loading a line file through a MemoryLibrary and then expanding it: the Inline
 * helper runs Load, LineCount and Expand in that order and gathers what each gives into an
 * Inlined, so every test compares plain values. The groups check where the lines stand after
 * placing, what the removed-line file receives (colours, facing, NOCLIP/CLIP brackets and number
 * styles), which load errors stop reading, which unread records are counted, which sub-files are
 * listed, and how the limits are checked before anything is produced. LineCount and Expand are
 * only called after a load that succeeded.
 */
#include "ldraw/line_files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ldraw/surface_files.h"
#include "testing/case_table.h"
#include "testing/ldraw_text.h"
#include "testing/load_error_case.h"
#include "testing/memory_library.h"

namespace {

using vantrel_testing::LoadErrorCase;
using vantrel_testing::Moved;
using vantrel_testing::Repeat;

// The line file resolved through a library in memory.
struct Inlined {
  LoadResult load;
  // Stays kOk when the load fails, because Inline returns before Expand is called.
  ReadResult read = ReadResult::kOk;
  // Stays 0 on a failed load; otherwise at most limit + 1, since the count is capped there.
  std::size_t count = 0;  // LineCount()
  LargeVector<LineRecord> lines;
  UnreadRecords unread;
  // The removed-line file's whole text, with LF line ends.
  std::string removed;
};

// The line file is always loaded as "lines.ldr": the error cases name it as the file of a missing
// reference and as the subject when a followed file refers back to it.
Inlined Inline(const std::string& line_file, MemoryLibrary& library,
               std::size_t limit = kLineLimit,
               ConditionalLines conditional = ConditionalLines::kRemoved,
               NumberStyle numbers = NumberStyle::kCompact) {
  Inlined r;
  TextReader in{std::string_view(line_file)};
  LineFiles files;
  r.load = files.Load(in, "lines.ldr", library, limit, conditional);
  // A failed load leaves count 0, read kOk, and lines and removed empty, which the error tests
  // rely on.
  if (r.load.status != LoadStatus::kOk) return r;
  r.count = files.LineCount();
  LineSet lines;
  // Expand writes through this writer into r.removed, so r.removed only holds the text once Flush
  // has run below.
  TextWriter removed(&r.removed, LineEnds::kLf);
  r.read = files.Expand(lines, &removed, numbers);
  // Without this, text still held by the writer would be missing from r.removed when it is
  // compared.
  removed.Flush();
  r.lines = std::move(lines.lines);
  // Holds the line file's own unread records only; a followed file's malformed lines are never
  // counted here.
  r.unread = lines.unread;
  return r;
}

// A line's ends, and its control points when it is conditional, as
// numbers to compare.
std::vector<double> Numbers(const LineRecord& line) {
  const Segment& s = line.segment;
  // A plain line gives six numbers; a conditional one gives twelve, control1 before control2.
  std::vector<double> n = {s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z};
  if (line.conditional) {
    for (const Point3& p : {line.control1, line.control2})
      n.insert(n.end(), {p.x, p.y, p.z});
  }
  return n;
}

std::vector<std::vector<double>> Numbers(const LargeVector<LineRecord>& lines) {
  std::vector<std::vector<double>> out;
  // One list per line, in the order Expand produced the lines, so the order of the run is compared
  // as well.
  for (const LineRecord& line : lines) out.push_back(Numbers(line));
  return out;
}

// ---------------------------------------------------------------- the lines

// Every line in the reference's place, depth first, its ends placed: e.dat's
// line from (0,0,0) to (1,0,0) moved by (10,0,0) within f.dat and by
// (0,100,0) within the line file stands at (10,100,0)-(11,100,0).
TEST(LineFiles, LinesStandInTheirPlaceDepthFirst) {
  MemoryLibrary library;
  library.Add("e.dat", "2 24 0 0 0 1 0 0\n");
  library.Add("f.dat", "2 24 0 0 0 0 0 5\n" + Moved(10, 0, 0, "e.dat") +
                           "2 24 0 0 0 0 0 6\n");
  // Expected order: the line file's (0,0,1) line, then f.dat's lines with e.dat's line between
  // them, then the line file's (0,0,2) line, then e.dat again moved by (0,0,7).
  const Inlined r = Inline("2 24 0 0 0 0 0 1\n" + Moved(0, 100, 0, "f.dat") +
                               "2 24 0 0 0 0 0 2\n" + Moved(0, 0, 7, "e.dat"),
                           library);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  ASSERT_EQ(r.read, ReadResult::kOk);
  // Six lines in all: two of the line file's own, two of f.dat's, and e.dat's line once through
  // f.dat and once directly.
  EXPECT_EQ(r.count, 5u + 1u);
  EXPECT_EQ(Numbers(r.lines), (std::vector<std::vector<double>>{
                                  {0, 0, 0, 0, 0, 1},
                                  {0, 100, 0, 0, 100, 5},
                                  {10, 100, 0, 11, 100, 0},
                                  {0, 100, 0, 0, 100, 6},
                                  {0, 0, 0, 0, 0, 2},
                                  {0, 0, 7, 1, 0, 7}}));
  // Every record here is a line or a followed reference, and neither is written, so the
  // removed-line file is empty.
  EXPECT_EQ(r.removed, "");
}

// The lines are placed exactly as the surface's points: three levels of
// transforms whose numbers are not exact in binary, the same points once as
// a triangle resolved in the surface file and once as lines resolved in
// the line file, equal to the bit (the surface's placing is checked by hand
// in surface_files_test.cc).
TEST(LineFiles, LinesArePlacedAsTheSurfaceIs) {
  MemoryLibrary library;
  library.Add("a.dat",
              "1 16 -0.35 7.1 2.2 1.7 0.1 -0.3 -0.2 0.45 1.9 0.3 -1.1 0.6 "
              "s\\b.dat\n");
  library.Add("s/b.dat",
              "1 16 0.01 0.02 -0.03 0.3 0.3 0.4 -0.5 0.1 0.6 0.7 -0.8 0.9 "
              "48\\c.dat\n");
  // The triangle's corners A, B and C reappear as the line A-B and the conditional line B-C whose
  // control points are both A, so each placed number can be matched bit for bit.
  library.Add("48/c.dat",
              "3 16 0.1 0.2 0.3 1.7 -2.9 3.3 -4.1 5.5 0.7\n"
              "2 24 0.1 0.2 0.3 1.7 -2.9 3.3\n"
              "5 24 1.7 -2.9 3.3 -4.1 5.5 0.7 0.1 0.2 0.3 0.1 0.2 0.3\n");
  const std::string top =
      "1 16 1.5 -2.25 0.1 0.3 -0.7 1.1 0.9 0.2 -0.4 0.6 1.3 0.8 a.dat\n";

  TextReader surface_in{std::string_view(top)};
  SurfaceFiles surface;
  ASSERT_EQ(surface.Load(surface_in, "surface.ldr", &library, kTriangleLimit)
                .status,
            LoadStatus::kOk);
  SurfaceSet surfaces;
  ASSERT_EQ(surface.Expand(surfaces), ReadResult::kOk);
  ASSERT_EQ(surfaces.triangles.size(), 1u);
  const Triangle& t = surfaces.triangles[0];

  // With kLines the type-5 record becomes a line; the type-3 record goes to the removed-line file,
  // which leaves exactly two lines.
  const Inlined r = Inline(top, library, kLineLimit, ConditionalLines::kLines);
  ASSERT_EQ(r.lines.size(), 2u);
  // Compares bit patterns rather than values, so a difference in rounding, or -0.0 against 0.0,
  // still fails the test.
  auto bits = [](const std::vector<double>& numbers) {
    std::vector<std::uint64_t> out;
    for (const double d : numbers) out.push_back(std::bit_cast<std::uint64_t>(d));
    return out;
  };
  EXPECT_EQ(bits(Numbers(r.lines[0])),
            bits({t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.b.z}));
  EXPECT_EQ(bits(Numbers(r.lines[1])),
            bits({t.b.x, t.b.y, t.b.z, t.c.x, t.c.y, t.c.z, t.a.x, t.a.y,
                  t.a.z, t.a.x, t.a.y, t.a.z}));
}

// ------------------------------------------------------- the removed file

// What the removed-line file gets, each case written out by hand. Numbers
// are compact: every coordinate here is a small integer.
struct RemovedCase {
  const char* name;
  std::string line_file;
  std::vector<std::pair<std::string, std::string>> files;
  std::string removed;
  // kRemoved makes a followed file's type-5 record an optional line, written to the removed-line
  // file instead of the run.
  ConditionalLines conditional = ConditionalLines::kRemoved;
};

// Corners (0,0,0), (1,0,0) and (0,1,0); reversed, they are written (0,0,0), (0,1,0), (1,0,0), as
// in certified_cw_file.
const std::string kTri = "3 16 0 0 0 1 0 0 0 1 0\n";  // normal +z
// Reversed, it is written (0,0,0), (0,1,0), (1,1,0), (1,0,0): q1, q4, q3, q2.
const std::string kQuad = "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n";  // normal +z
const std::string kCertified = "0 BFC CERTIFY CCW\n";
const std::string kCertifiedCw = "0 BFC CERTIFY CW\n";

// Facing is reversed when an odd number of these hold: a certified CW file, a mirroring transform,
// a spent INVERTNEXT, and a certified CW line file. In invertnext_and_mirror_cancel, two of them
// hold, so the triangle keeps its order and only x changes sign.
const RemovedCase kRemovedCases[] = {
    // The line file's own records go as read, the placed ones where the
    // reference stood; the reference itself and the followed file's type-0
    // records are not written.
    {"in_the_references_place",
     "0 own comment\n" + Moved(5, 0, 0, "t.dat") + "3 16 9 9 9 8 8 8 7 7 7\n",
     {{"t.dat", "0 a comment\n0 Name: t.dat\n" + kTri}},
     "0 own comment\n3 16 5 0 0 6 0 0 5 1 0\n3 16 9 9 9 8 8 8 7 7 7\n"},
    {"nested_placed_innermost_first",
     Moved(0, 0, 100, "a.dat"),
     {{"a.dat", "1 16 0 0 0 0 -1 0 1 0 0 0 0 1 t.dat\n"}, {"t.dat", kTri}},
     // (x, y, z) -> (-y, x, z), then + (0, 0, 100); the rotation's
     // determinant is +1.
     "3 16 0 0 100 0 1 100 -1 0 100\n"},
    {"quadrilateral_stays_whole", Moved(0, 0, 0, "q.dat"),
     {{"q.dat", kQuad}}, "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n"},
    {"optional_line_placed", Moved(1, 2, 3, "o.dat"),
     {{"o.dat", "5 24 0 0 0 1 0 0 0 1 0 0 0 1\n"}},
     "5 24 1 2 3 2 2 3 1 3 3 1 2 4\n"},
    {"conditional_lines_are_lines", Moved(1, 2, 3, "o.dat"),
     {{"o.dat", "5 24 0 0 0 1 0 0 0 1 0 0 0 1\n"}}, "",
     ConditionalLines::kLines},
    {"malformed_records_of_followed_files_dropped", Moved(0, 0, 0, "m.dat"),
     {{"m.dat", "3 16 0 0 0 1 0 0 0 1\n4 16 x\n2 24 0 0\n1 16 0 0 0 1 x.dat\n"
                "6 16 0\nno type\n" + kTri}},
     "3 16 0 0 0 1 0 0 0 1 0\n"},
    {"malformed_reference_of_the_line_file_as_read",
     "1 16 0 0 0 1 0 0 0 1 0 0 0 t.dat\n", {}, 
     "1 16 0 0 0 1 0 0 0 1 0 0 0 t.dat\n"},
    {"six_decimals_kept_by_text_records", "3 16 0.5 0 0 1 0 0 0 1 0\n", {},
     "3 16 0.5 0 0 1 0 0 0 1 0\n"},

    // Colour 16 is the colour of the reference, through every level.
    {"colour_16_inherited", Moved(0, 0, 0, "t.dat", "4"),
     {{"t.dat", kTri + "3 24 0 0 0 1 0 0 0 1 0\n"
                "3 0x2FF0000 0 0 0 1 0 0 0 1 0\n3 1 0 0 0 1 0 0 0 1 0\n"}},
     "3 4 0 0 0 1 0 0 0 1 0\n3 24 0 0 0 1 0 0 0 1 0\n"
     "3 0x2FF0000 0 0 0 1 0 0 0 1 0\n3 1 0 0 0 1 0 0 0 1 0\n"},
    {"colour_16_through_two_levels", Moved(0, 0, 0, "a.dat", "4"),
     {{"a.dat", Moved(0, 0, 0, "t.dat") + Moved(0, 0, 0, "t.dat", "2")},
      {"t.dat", kTri}},
     "3 4 0 0 0 1 0 0 0 1 0\n3 2 0 0 0 1 0 0 0 1 0\n"},
    {"colour_16_of_the_line_file_stays", Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kTri}}, "3 16 0 0 0 1 0 0 0 1 0\n"},
    {"colour_016_is_16", Moved(0, 0, 0, "t.dat", "0x2FF0000"),
     {{"t.dat", "3 016 0 0 0 1 0 0 0 1 0\n"}},
     "3 0x2FF0000 0 0 0 1 0 0 0 1 0\n"},

    // Facing: reversed, (A, B, C) is written (A, C, B), (q1 q2 q3 q4)
    // (q1 q4 q3 q2).
    {"certified_cw_file", Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kCertifiedCw + kTri + kQuad}},
     "3 16 0 0 0 0 1 0 1 0 0\n4 16 0 0 0 0 1 0 1 1 0 1 0 0\n"},
    {"uncertified_cw_file", Moved(0, 0, 0, "t.dat"),
     {{"t.dat", "0 BFC CW\n" + kTri}}, "3 16 0 0 0 1 0 0 0 1 0\n"},
    // A mirror in x: B (1,0,0) goes to (-1,0,0).
    {"mirrored", "1 16 0 0 0 -1 0 0 0 1 0 0 0 1 t.dat\n", {{"t.dat", kTri}},
     "3 16 0 0 0 0 1 0 -1 0 0\n"},
    {"invertnext_applied_not_written",
     "0 BFC INVERTNEXT\n0 between\n" + Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kTri}}, "0 between\n3 16 0 0 0 0 1 0 1 0 0\n"},
    {"invertnext_and_mirror_cancel",
     "0 BFC INVERTNEXT\n1 16 0 0 0 -1 0 0 0 1 0 0 0 1 t.dat\n",
     {{"t.dat", kTri}}, "3 16 0 0 0 -1 0 0 0 1 0\n"},
    {"invertnext_spent_by_a_line_is_written",
     "0 BFC INVERTNEXT\n2 24 0 0 0 1 1 1\n" + Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kTri}}, "0 BFC INVERTNEXT\n3 16 0 0 0 1 0 0 0 1 0\n"},
    {"invertnext_spent_by_a_malformed_reference_is_written",
     "0 BFC INVERTNEXT\n1 16 0 0 0 t.dat\n" + Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kTri}},
     "0 BFC INVERTNEXT\n1 16 0 0 0 t.dat\n3 16 0 0 0 1 0 0 0 1 0\n"},
    {"invertnext_in_a_followed_file",
     Moved(0, 0, 0, "a.dat"),
     {{"a.dat", "0 BFC INVERTNEXT\n" + Moved(0, 0, 0, "t.dat")},
      {"t.dat", kTri}},
     "3 16 0 0 0 0 1 0 1 0 0\n"},
    {"invertnext_on_an_empty_file",
     "0 BFC INVERTNEXT\n" + Moved(0, 0, 0, "e.dat"), {{"e.dat", "0 empty\n"}},
     ""},
    // The line file's winding where the reference stands counts once more.
    {"line_file_cw", kCertifiedCw + Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kCertified + kTri}},
     kCertifiedCw + "3 16 0 0 0 0 1 0 1 0 0\n"},
    {"line_file_cw_and_file_cw", kCertifiedCw + Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kCertifiedCw + kTri}},
     kCertifiedCw + "3 16 0 0 0 1 0 0 0 1 0\n"},
    {"line_file_back_to_ccw",
     kCertifiedCw + "0 BFC CCW\n" + Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kCertified + kTri}},
     kCertifiedCw + "0 BFC CCW\n3 16 0 0 0 1 0 0 0 1 0\n"},
    // An uncertified line file's winding says nothing, as in every file.
    {"line_file_uncertified_cw", "0 BFC CW\n" + Moved(0, 0, 0, "t.dat"),
     {{"t.dat", kCertified + kTri}}, "0 BFC CW\n3 16 0 0 0 1 0 0 0 1 0\n"},

    // Facing unknown: between NOCLIP and CLIP where the line file is
    // certified and clips.
    {"uncertified_file_bracketed",
     kCertified + Moved(0, 0, 0, "u.dat") + "0 after\n",
     {{"u.dat", kTri + kQuad}},
     kCertified + "0 BFC NOCLIP\n" + kTri + kQuad + "0 BFC CLIP\n0 after\n"},
    {"below_an_uncertified_file_bracketed",
     kCertified + Moved(0, 0, 0, "u.dat"),
     {{"u.dat", Moved(0, 0, 0, "c.dat")}, {"c.dat", kCertified + kTri}},
     kCertified + "0 BFC NOCLIP\n" + kTri + "0 BFC CLIP\n"},
    {"only_the_uncertified_part_bracketed",
     kCertified + Moved(0, 0, 0, "c.dat"),
     {{"c.dat", kCertified + "3 1 0 0 0 1 0 0 0 1 0\n" +
                    Moved(0, 0, 0, "u.dat") + "3 2 0 0 0 1 0 0 0 1 0\n"},
      {"u.dat", kTri}},
     kCertified + "3 1 0 0 0 1 0 0 0 1 0\n0 BFC NOCLIP\n" + kTri +
         "0 BFC CLIP\n3 2 0 0 0 1 0 0 0 1 0\n"},
    {"nocertify_within_a_file",
     kCertified + Moved(0, 0, 0, "c.dat"),
     {{"c.dat", kCertified + "3 1 0 0 0 1 0 0 0 1 0\n0 BFC NOCERTIFY\n" + kTri}},
     kCertified + "3 1 0 0 0 1 0 0 0 1 0\n0 BFC NOCLIP\n" + kTri +
         "0 BFC CLIP\n"},
    {"uncertified_line_file_no_bracket", Moved(0, 0, 0, "u.dat"),
     {{"u.dat", kTri}}, kTri},
    {"line_file_not_clipping_no_bracket",
     kCertified + "0 BFC NOCLIP\n" + Moved(0, 0, 0, "u.dat") +
         "0 BFC CLIP\n",
     {{"u.dat", kTri}},
     kCertified + "0 BFC NOCLIP\n" + kTri + "0 BFC CLIP\n"},
    {"line_file_clipping_again",
     kCertified + "0 BFC NOCLIP\n0 BFC CCW CLIP\n" + Moved(0, 0, 0, "u.dat"),
     {{"u.dat", kTri}},
     kCertified + "0 BFC NOCLIP\n0 BFC CCW CLIP\n0 BFC NOCLIP\n" + kTri +
         "0 BFC CLIP\n"},
    {"adjacent_references_one_bracket",
     kCertified + Moved(0, 0, 0, "u.dat") + Moved(0, 0, 0, "u.dat"),
     {{"u.dat", kTri}},
     kCertified + "0 BFC NOCLIP\n" + kTri + kTri + "0 BFC CLIP\n"},
    {"lines_only_no_bracket", kCertified + Moved(0, 0, 0, "u.dat"),
     {{"u.dat", "2 24 0 0 0 1 1 1\n"}}, kCertified},
};

class RemovedTest : public testing::TestWithParam<RemovedCase> {};

TEST_P(RemovedTest, WritesWhatIsWrittenOut) {
  const RemovedCase& c = GetParam();
  MemoryLibrary library;
  // Each case adds its own files to a fresh library, so no case sees another's files.
  for (const auto& [name, text] : c.files) library.Add(name, text);
  const Inlined r = Inline(c.line_file, library, kLineLimit, c.conditional);
  // Prints the load's subject on failure, to show which file stopped the load.
  ASSERT_EQ(r.load.status, LoadStatus::kOk) << r.load.subject;
  ASSERT_EQ(r.read, ReadResult::kOk);
  EXPECT_EQ(r.removed, c.removed);
}

VANTREL_CASE_TABLE(RemovedTest, RemovedCase, kRemovedCases);

TEST(LineFiles, SixDecimalsByDefaultStyle) {
  MemoryLibrary library;
  // In six-decimal style, -0.0000004 rounds to -0.000000 and keeps its sign, as the expected text
  // shows.
  library.Add("t.dat", "3 16 0.5 -0.0000004 0 1 0 0 0 1 0\n");
  const Inlined r =
      Inline(Moved(0, 0, 0, "t.dat"), library, kLineLimit,
             ConditionalLines::kRemoved, NumberStyle::kSixDecimals);
  EXPECT_EQ(r.removed,
            "3 16 0.500000 -0.000000 0.000000 1.000000 0.000000 0.000000 "
            "0.000000 1.000000 0.000000\n");
}

// ----------------------------------------------------------------- errors

const LoadErrorCase kErrorCases[] = {
    {"missing", "0 x\n2 24 0 0 0 1 1 1\n" + Moved(0, 0, 0, "S\\Gone.DAT"), {},
     LoadStatus::kNotFound, "S\\Gone.DAT", "lines.ldr", 3},
    {"missing_deeper", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", "2 24 0 0 0 1 1 1\r\n" + Moved(0, 0, 0, "b.dat")},
      {"b.dat", "0 b\r\n\r\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 gone.dat\r\n"}},
     LoadStatus::kNotFound, "gone.dat", "b.dat", 3},
    {"cycle", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", "2 24 0 0 0 1 1 1\n" + Moved(0, 0, 0, "b.dat")},
      {"b.dat", Moved(0, 0, 0, "A.dat")}},
     LoadStatus::kCycle, "A.dat"},
    {"line_file_referred_to", Moved(0, 0, 0, "a.dat"),
     {{"a.dat", Moved(0, 0, 0, "lines.ldr")}, {"lines.ldr", ""}},
     LoadStatus::kCycle, "lines.ldr"},
    {"unreadable", Moved(0, 0, 0, "bad.dat"), {{"bad.dat", ""}},
     LoadStatus::kUnreadable, "bad.dat"},
};

class InlineErrorTest : public testing::TestWithParam<LoadErrorCase> {};

TEST_P(InlineErrorTest, StopsAtTheFirst) {
  const LoadErrorCase& c = GetParam();
  MemoryLibrary library;
  library.Add(c.files);
  // Applied in every case; only the "unreadable" case refers to bad.dat, and there it yields
  // kUnreadable.
  library.MakeUnreadable("bad.dat");
  const Inlined r = Inline(c.top, library);
  vantrel_testing::ExpectLoadError(r.load, c);
}

VANTREL_CASE_TABLE(InlineErrorTest, LoadErrorCase, kErrorCases);

// The line file's own records of a line's type that give no line are
// counted, from the text line of the first; a followed file's are not, and
// type 5 is a line's type only with conditional lines.
TEST(LineFiles, CountsTheLineFilesUnreadRecordsOnly) {
  MemoryLibrary library;
  // The first line, with "1,5" as a coordinate, gives no line, but it is in a followed file, so it
  // is not counted as unread.
  library.Add("a.dat", "2 24 0 0 0 1,5 0 0\n2 24 0 0 0 1 0 0\n");
  const std::string top = "0 x\n" + Moved(0, 0, 0, "a.dat") +
                          "5 24 0 0 0 1 0 0 0 1 0\n2 24 0 0 0 1 0 0\n"
                          "2 24 inf 0 0 1 0 0\n";
  const Inlined plain = Inline(top, library);
  ASSERT_EQ(plain.read, ReadResult::kOk);
  EXPECT_EQ(plain.lines.size(), 2u);
  EXPECT_EQ(plain.unread.count, 1);
  EXPECT_EQ(plain.unread.first_line, 5);
  const Inlined conditional =
      Inline(top, library, kLineLimit, ConditionalLines::kLines);
  ASSERT_EQ(conditional.read, ReadResult::kOk);
  EXPECT_EQ(conditional.unread.count, 2);
  EXPECT_EQ(conditional.unread.first_line, 3);
}

TEST(LineFiles, ListsTheSubfilesRead) {
  MemoryLibrary library;
  library.Add("a.dat", Moved(0, 0, 0, "b.dat"));
  library.Add("b.dat", "2 24 0 0 0 1 1 1\n");
  // B.DAT names the same file as b.dat in another case, so the tree holds only one b.dat.
  const std::string top = Moved(0, 0, 0, "a.dat") + Moved(0, 0, 0, "B.DAT");
  TextReader in{std::string_view(top)};
  LineFiles files;
  ASSERT_EQ(files.Load(in, "lines.ldr", library, kLineLimit,
                       ConditionalLines::kRemoved)
                .status,
            LoadStatus::kOk);
  // Each path is listed once, as first named, even though b.dat is referred to twice.
  EXPECT_EQ(files.SubfilePaths(), (std::vector<std::string>{"a.dat", "b.dat"}));
  // The second reference reuses what was already read rather than reading the file again.
  EXPECT_EQ(library.reads("b.dat"), 1);
}

// ----------------------------------------------------------------- limits

struct LimitCase {
  const char* name;
  std::string line_file;
  ReadResult read;
  std::size_t count;  // LineCount(): at most limit + 1
  // Every case uses this default except the lifted-limit one.
  std::size_t limit = 1000;
};

const std::string kLine = "2 24 0 0 0 1 1 1\n";

// l3.dat yields 1000 lines, exactly the default limit, so it passes; one more line exceeds it. The
// record cases yield no lines, so their count is 0, and t3.dat's 1000 triangles sit exactly at the
// record limit.
const LimitCase kLimitCases[] = {
    {"lines_at_the_limit", Moved(0, 0, 0, "l3.dat"), ReadResult::kOk, 1000},
    {"own_line_past_the_limit", Moved(0, 0, 0, "l3.dat") + kLine,
     ReadResult::kLimitExceeded, 1001},
    {"own_lines_count_too", Repeat(kLine, 1001), ReadResult::kLimitExceeded,
     1001},
    // A billion lines: counted, not produced.
    {"bomb_of_lines", Moved(0, 0, 0, "l9.dat"), ReadResult::kLimitExceeded,
     1001},
    {"bomb_of_lines_lifted_limit", Moved(0, 0, 0, "l9.dat"),
     ReadResult::kLimitExceeded, kLiftedLimit + 1u, kLiftedLimit},
    {"records_at_the_limit", Moved(0, 0, 0, "t3.dat"), ReadResult::kOk, 0},
    {"record_past_the_limit", Moved(0, 0, 0, "t3.dat") + Moved(0, 0, 0, "t.dat"),
     ReadResult::kRecordLimitExceeded, 0},
    {"bomb_of_records", Moved(0, 0, 0, "t9.dat"),
     ReadResult::kRecordLimitExceeded, 0},
    // The line file's own records are not counted.
    {"own_records_not_counted", Repeat("3 16 0 0 0 1 0 0 0 1 0\n", 1001),
     ReadResult::kOk, 0},
};

class InlineLimitTest : public testing::TestWithParam<LimitCase> {};

TEST_P(InlineLimitTest, CountsBeforeProducing) {
  const LimitCase& c = GetParam();
  MemoryLibrary library;
  library.Add("l.dat", kLine);
  library.Add("t.dat", kTri);
  // l<e>.dat yields 10^e lines, t<e>.dat 10^e triangles.
  library.AddPowersOfTen("l", "l.dat", 9);
  library.AddPowersOfTen("t", "t.dat", 9);
  // Conditional lines are removed here, so only type-2 records count as lines.
  const Inlined r =
      Inline(c.line_file, library, c.limit, ConditionalLines::kRemoved);
  ASSERT_EQ(r.load.status, LoadStatus::kOk);
  EXPECT_EQ(r.count, c.count);
  EXPECT_EQ(r.read, c.read);
  // When a limit is exceeded, Expand produces neither lines nor removed records, so both must stay
  // empty.
  if (r.read != ReadResult::kOk) {
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.removed, "");
  }
}

VANTREL_CASE_TABLE(InlineLimitTest, LimitCase, kLimitCases);

}  // namespace
