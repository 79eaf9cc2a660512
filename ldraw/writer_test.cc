#include "ldraw/writer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "testing/case_table.h"

namespace {

struct WriterCase {
  const char* name;
  std::vector<Segment> segments;
  const char* surface_path;
  const char* line_path;
  const char* trimmed_path;
  LineEnds line_ends;
  std::string expected;
  NumberStyle numbers = NumberStyle::kSixDecimals;
};

const WriterCase kWriterCases[] = {
    {"no_segments",
     {},
     "surface.ldr",
     "lines.ldr",
     "trimmed.ldr",
     LineEnds::kLf,
     "0 Lines lines.ldr trimmed by surface.ldr\n"
     "0 Name: trimmed.ldr\n"
     "0 Author: Kolvane\n"
     "0\n"
     "0\n"},
    // Paths go out exactly as given: folders, spaces, backslashes, and
    // characters a format string would take for conversions.
    {"paths_as_given",
     {},
     "models/my surface.ldr",
     "../edges dir/lines 100%s.ldr",
     "C:\\out\\trim %d.ldr",
     LineEnds::kLf,
     "0 Lines ../edges dir/lines 100%s.ldr trimmed by models/my surface.ldr\n"
     "0 Name: C:\\out\\trim %d.ldr\n"
     "0 Author: Kolvane\n"
     "0\n"
     "0\n"},
    // A line end in a path would end its header record and start another
    // (here a real edge line): each CR and LF byte is written as '?', on
    // either line ends, and every other byte as given.
    {"line_ends_in_paths",
     {},
     "s\r\n2 24 0 0 0 1 1 1.ldr",
     "x\n2 24 1 1 1 9 9 9",
     "\rt\n\n.ldr\t",
     LineEnds::kLf,
     "0 Lines x?2 24 1 1 1 9 9 9 trimmed by s??2 24 0 0 0 1 1 1.ldr\n"
     "0 Name: ?t??.ldr\t\n"
     "0 Author: Kolvane\n"
     "0\n"
     "0\n"},
    {"line_ends_in_paths_crlf",
     {},
     "s.ldr",
     "x\r\n0 FILE y",
     "t.ldr",
     LineEnds::kCrLf,
     "0 Lines x??0 FILE y trimmed by s.ldr\r\n"
     "0 Name: t.ldr\r\n"
     "0 Author: Kolvane\r\n"
     "0\r\n"
     "0\r\n"},
    // Colour 24 and six decimals per coordinate, segments in order, a
    // segment shrunk to a point included.
    {"segments_in_order",
     {{{0, 0, 0}, {0, 5, 0}},
      {{1, 1.5, -2.25}, {0.0078125, -1e-7, -0.0}},
      {{-3, 4, 123.456}, {-3, 4, 123.456}}},
     "s.ldr",
     "l.ldr",
     "t.ldr",
     LineEnds::kLf,
     "0 Lines l.ldr trimmed by s.ldr\n"
     "0 Name: t.ldr\n"
     "0 Author: Kolvane\n"
     "0\n"
     "2 24 0.000000 0.000000 0.000000 0.000000 5.000000 0.000000\n"
     "2 24 1.000000 1.500000 -2.250000 0.007813 -0.000000 0.000000\n"
     "2 24 -3.000000 4.000000 123.456000 -3.000000 4.000000 123.456000\n"
     "0\n"},
    {"crlf_line_ends",
     {{{0, 0, 0}, {0, 5, 0}}},
     "s.ldr",
     "l.ldr",
     "t.ldr",
     LineEnds::kCrLf,
     "0 Lines l.ldr trimmed by s.ldr\r\n"
     "0 Name: t.ldr\r\n"
     "0 Author: Kolvane\r\n"
     "0\r\n"
     "2 24 0.000000 0.000000 0.000000 0.000000 5.000000 0.000000\r\n"
     "0\r\n"},
    // Compact numbers in every coordinate of every record, the header as
    // always. The six-decimal texts are those of segments_in_order.
    {"compact_numbers",
     {{{10, -4.5, 0}, {0, 5, 0}},
      {{1, 1.5, -2.25}, {0.0078125, -1e-7, -0.0}},
      {{-3, 4, 123.456}, {-3, 4, 123.456}}},
     "s.ldr",
     "l.ldr",
     "t.ldr",
     LineEnds::kLf,
     "0 Lines l.ldr trimmed by s.ldr\n"
     "0 Name: t.ldr\n"
     "0 Author: Kolvane\n"
     "0\n"
     "2 24 10 -4.5 0 0 5 0\n"
     "2 24 1 1.5 -2.25 0.007813 0 0\n"
     "2 24 -3 4 123.456 -3 4 123.456\n"
     "0\n",
     NumberStyle::kCompact},
};

class WriteTrimmedLineFileTest : public testing::TestWithParam<WriterCase> {};

TEST_P(WriteTrimmedLineFileTest, WritesHeaderSegmentsAndEndLine) {
  const WriterCase& c = GetParam();
  // Edge lines, each written whole.
  LineSet lines;
  std::vector<LinePiece> pieces;
  for (const Segment& s : c.segments) {
    pieces.push_back({s, lines.lines.size()});
    lines.lines.push_back({.segment = s});
  }
  std::string text;
  {
    TextWriter out(&text, c.line_ends);
    WriteTrimmedLineFile(out, lines, pieces, c.surface_path, c.line_path,
                         c.trimmed_path, c.numbers);
    EXPECT_TRUE(out.Flush());
  }
  EXPECT_EQ(text, c.expected);
}

VANTREL_CASE_TABLE(WriteTrimmedLineFileTest, WriterCase, kWriterCases);

// Pieces of lines: each takes its line's type, and a piece of a
// conditional line its line's control points.
struct PiecesCase {
  const char* name;
  std::vector<LineRecord> lines;
  std::vector<LinePiece> pieces;
  std::string expected;  // the records between the header and the end line
  NumberStyle numbers = NumberStyle::kSixDecimals;
};

const LineRecord kEdge = {.segment = {{0, 0, 0}, {0, 10, 0}}};
const LineRecord kConditional = {.segment = {{1, 0, 0}, {1, 10, 0}},
                                 .control1 = {2, 0.5, -3},
                                 .control2 = {-0.25, 1e-7, 4},
                                 .conditional = true};

const PiecesCase kPiecesCases[] = {
    {"conditional_line_whole",
     {kConditional},
     {{kConditional.segment, 0}},
     "5 24 1.000000 0.000000 0.000000 1.000000 10.000000 0.000000 "
     "2.000000 0.500000 -3.000000 -0.250000 0.000000 4.000000\n"},
    {"edge_line_in_two_pieces",
     {kEdge},
     {{{{0, 0, 0}, {0, 3, 0}}, 0}, {{{0, 7, 0}, {0, 10, 0}}, 0}},
     "2 24 0.000000 0.000000 0.000000 0.000000 3.000000 0.000000\n"
     "2 24 0.000000 7.000000 0.000000 0.000000 10.000000 0.000000\n"},
    {"conditional_line_in_two_pieces_keeps_its_control_points",
     {kConditional},
     {{{{1, 0, 0}, {1, 3, 0}}, 0}, {{{1, 7, 0}, {1, 10, 0}}, 0}},
     "5 24 1.000000 0.000000 0.000000 1.000000 3.000000 0.000000 "
     "2.000000 0.500000 -3.000000 -0.250000 0.000000 4.000000\n"
     "5 24 1.000000 7.000000 0.000000 1.000000 10.000000 0.000000 "
     "2.000000 0.500000 -3.000000 -0.250000 0.000000 4.000000\n"},
    // Each piece names its own line; a line without pieces writes nothing.
    {"lines_without_pieces_and_mixed_types",
     {kEdge, kConditional, kEdge},
     {{{{1, 2, 0}, {1, 10, 0}}, 1}, {{{0, 0, 0}, {0, 1, 0}}, 2}},
     "5 24 1.000000 2.000000 0.000000 1.000000 10.000000 0.000000 "
     "2.000000 0.500000 -3.000000 -0.250000 0.000000 4.000000\n"
     "2 24 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000\n"},
    // Compact numbers reach a conditional line's control points too.
    {"conditional_line_compact",
     {kConditional},
     {{{{1, 0, 0}, {1, 3, 0}}, 0}},
     "5 24 1 0 0 1 3 0 2 0.5 -3 -0.25 0 4\n",
     NumberStyle::kCompact},
};

class WritePiecesTest : public testing::TestWithParam<PiecesCase> {};

TEST_P(WritePiecesTest, WritesEachPieceAsItsLine) {
  const PiecesCase& c = GetParam();
  LineSet lines;
  lines.lines.assign(c.lines.begin(), c.lines.end());
  std::string text;
  {
    TextWriter out(&text, LineEnds::kLf);
    WriteTrimmedLineFile(out, lines, c.pieces, "s.ldr", "l.ldr", "t.ldr",
                         c.numbers);
    EXPECT_TRUE(out.Flush());
  }
  EXPECT_EQ(text,
            "0 Lines l.ldr trimmed by s.ldr\n0 Name: t.ldr\n"
            "0 Author: Kolvane\n0\n" +
                c.expected + "0\n");
}

VANTREL_CASE_TABLE(WritePiecesTest, PiecesCase, kPiecesCases);

// A piece is one point when its ends have the same six-decimal text in
// every coordinate, -0.000000 and 0.000000 alike. The texts in the
// comments are the six-decimal ones.
struct OnePointCase {
  const char* name;
  Segment segment;
  bool one_point;
};

const OnePointCase kOnePointCases[] = {
    {"same_point", {{1, -2, 3}, {1, -2, 3}}, true},
    // 1.000000 both; the other coordinates equal.
    {"shorter_than_half_a_millionth_in_x",
     {{1.0000001, 2, 3}, {1.0000004, 2, 3}},
     true},
    {"shorter_than_half_a_millionth_in_z",
     {{1, 2, -3.0000004}, {1, 2, -3.0000001}},
     true},
    // 5.000000, -7.000000 and 0.500000 in each end.
    {"shorter_than_half_a_millionth_in_all_three",
     {{5.0000003, -7.0000002, 0.4999996}, {5.0000001, -7.0000004, 0.5000004}},
     true},
    // -0.000000 against 0.000000, in one coordinate and in all three.
    {"minus_zero_against_zero", {{-1e-7, 4, 4}, {0, 4, 4}}, true},
    {"minus_zero_against_zero_in_all_three",
     {{-1e-7, 3e-7, -4e-7}, {2e-7, -3e-7, 0}},
     true},
    {"negative_zero_double", {{-0.0, 1, 1}, {0.0, 1, 1}}, true},
    // Less than half a millionth apart, but on either side of a step of
    // the sixth decimal: 1.000000 against 1.000001.
    {"across_a_rounding_step", {{1.0000004, 0, 0}, {1.0000006, 0, 0}}, false},
    // 0.000000 against 0.000001.
    {"a_millionth_in_z", {{0, 0, 0}, {0, 0, 1e-6}}, false},
    // 0.000000 against -0.000001: only a zero's sign is passed over.
    {"minus_zero_against_minus_a_millionth",
     {{-1e-7, 0, 0}, {-1e-6, 0, 0}},
     false},
    {"apart_in_y_only", {{2, 0, 2}, {2, 1, 2}}, false},
};

class WrittenAsOnePointTest : public testing::TestWithParam<OnePointCase> {};

TEST_P(WrittenAsOnePointTest, ComparesTheWrittenText) {
  const OnePointCase& c = GetParam();
  EXPECT_EQ(WrittenAsOnePoint(c.segment), c.one_point);
  // Either way round.
  EXPECT_EQ(WrittenAsOnePoint({c.segment.p2, c.segment.p1}), c.one_point);
}

VANTREL_CASE_TABLE(WrittenAsOnePointTest, OnePointCase, kOnePointCases);

// The pieces written as one point are those the pass drops from split
// lines: dropped, the others stay in their order and are written as they
// were; a piece of a conditional line goes by its ends alone, whatever its
// control points.
TEST(PointPiecesTest, DropsPointsKeepsTheRestInOrder) {
  LineSet lines;
  lines.lines = {kEdge, kConditional};
  LargeVector<LinePiece> pieces = {
      {{{0, 0, 0}, {0, 3, 0}}, 0},
      {{{0, 3, 0}, {0, 3.0000003, 0}}, 0},     // 3.000000 both: goes
      {{{1, 0, 0}, {1, 2e-7, 0}}, 1},          // conditional, 0.000000: goes
      {{{1, 5, 0}, {1, 5.0000006, 0}}, 1},     // 5.000001: stays
      {{{0, 7, -1e-7}, {0, 7, 0}}, 0},         // -0.000000: goes
      {{{0, 7, 0}, {0, 10, 0}}, 0},
  };
  std::erase_if(pieces, [](const LinePiece& piece) {
    return WrittenAsOnePoint(piece.segment);
  });
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].segment.p2.y, 3);
  EXPECT_EQ(pieces[1].line, 1u);
  EXPECT_EQ(pieces[1].segment.p2.y, 5.0000006);
  EXPECT_EQ(pieces[2].segment.p1.y, 7);
  std::string text;
  {
    TextWriter out(&text, LineEnds::kLf);
    WriteTrimmedLineFile(out, lines, pieces, "s.ldr", "l.ldr", "t.ldr");
    EXPECT_TRUE(out.Flush());
  }
  EXPECT_EQ(text,
            "0 Lines l.ldr trimmed by s.ldr\n0 Name: t.ldr\n"
            "0 Author: Kolvane\n0\n"
            "2 24 0.000000 0.000000 0.000000 0.000000 3.000000 0.000000\n"
            "5 24 1.000000 5.000000 0.000000 1.000000 5.000001 0.000000 "
            "2.000000 0.500000 -3.000000 -0.250000 0.000000 4.000000\n"
            "2 24 0.000000 7.000000 0.000000 0.000000 10.000000 0.000000\n"
            "0\n");
}

// The records are formatted on threads, each taking batches of consecutive
// pieces, and written in the pieces' order: the same bytes at any number of
// threads, in either number style, with pieces of conditional lines and
// several pieces of one line. Each piece's record tells its index (x1 = i,
// y2 = i + 0.5), so a batch written out of its place shows; the other
// coordinates take turns through numbers whose text is awkward, worked out
// by hand (halves go away from zero; -0 prints without its sign, a
// negative that rounds to zero with it).
struct AwkwardNumber {
  double value;
  const char* six_decimals;
  const char* compact;
};

const AwkwardNumber kAwkwardNumbers[] = {
    {-0.0, "0.000000", "0"},
    {-1e-7, "-0.000000", "0"},
    {0.0078125, "0.007813", "0.007813"},  // 1/128: a tie at six decimals
    {-0.0078125, "-0.007813", "-0.007813"},
    {1e20, "100000000000000000000.000000", "100000000000000000000"},
    {123456789012.5, "123456789012.500000", "123456789012.5"},
    {-1234.5, "-1234.500000", "-1234.5"},
};
constexpr std::size_t kAwkwardCount = std::size(kAwkwardNumbers);

struct ThreadsCase {
  const char* name;
  std::size_t pieces;
  std::size_t pieces_per_line;  // several: a line split
  bool conditional;             // every third line a conditional line
  NumberStyle numbers;
};

const ThreadsCase kThreadsCases[] = {
    {"six_decimals", 40, 1, false, NumberStyle::kSixDecimals},
    {"compact", 40, 1, false, NumberStyle::kCompact},
    {"split", 41, 3, false, NumberStyle::kSixDecimals},
    {"conditional_lines", 40, 2, true, NumberStyle::kSixDecimals},
    {"conditional_lines_compact", 40, 1, true, NumberStyle::kCompact},
    {"one_piece", 1, 1, true, NumberStyle::kSixDecimals},
    {"no_pieces", 0, 1, false, NumberStyle::kSixDecimals},
    // Runs of several blocks of text, written a block at a time while it
    // is their turn.
    {"many_pieces", 6000, 2, true, NumberStyle::kSixDecimals},
};

class WriterThreadsTest : public testing::TestWithParam<ThreadsCase> {};

TEST_P(WriterThreadsTest, SameBytesInPieceOrderAtAnyThreadCount) {
  const ThreadsCase& c = GetParam();
  const bool compact = c.numbers == NumberStyle::kCompact;
  auto awkward = [&](std::size_t k) {
    return kAwkwardNumbers[k % kAwkwardCount];
  };
  auto text_of = [&](const AwkwardNumber& n) {
    return std::string(" ") + (compact ? n.compact : n.six_decimals);
  };
  LineSet lines;
  std::vector<LinePiece> pieces;
  std::string expected =
      "0 Lines l.ldr trimmed by s.ldr\n0 Name: t.ldr\n"
      "0 Author: Kolvane\n0\n";
  for (std::size_t i = 0; i < c.pieces; ++i) {
    const std::size_t line = i / c.pieces_per_line;
    if (line == lines.lines.size()) {
      LineRecord record;
      record.conditional = c.conditional && line % 3 == 1;
      record.control1 = {awkward(line).value, awkward(line + 1).value,
                         awkward(line + 2).value};
      record.control2 = {awkward(line + 3).value, awkward(line + 4).value,
                         awkward(line + 5).value};
      lines.lines.push_back(record);
    }
    const double index = static_cast<double>(i);
    pieces.push_back({{{index, awkward(i).value, awkward(i + 1).value},
                       {awkward(i + 2).value, index + 0.5,
                        awkward(i + 3).value}},
                      line});
    const std::string whole = std::to_string(i);
    expected += lines.lines[line].conditional ? "5 24 " : "2 24 ";
    expected += compact ? whole : whole + ".000000";
    expected += text_of(awkward(i)) + text_of(awkward(i + 1)) +
                text_of(awkward(i + 2)) + " " + whole +
                (compact ? ".5" : ".500000") + text_of(awkward(i + 3));
    if (lines.lines[line].conditional) {
      for (std::size_t k = line; k < line + 6; ++k)
        expected += text_of(awkward(k));
    }
    expected += "\n";
  }
  expected += "0\n";
  // More threads than pieces, too, where that is not thousands.
  const int beyond = static_cast<int>(c.pieces < 100 ? c.pieces + 1 : 9);
  for (const int threads : {1, 2, 3, 8, beyond}) {
    std::string text;
    {
      TextWriter out(&text, LineEnds::kLf);
      WriteTrimmedLineFile(out, lines, pieces, "s.ldr", "l.ldr", "t.ldr",
                           c.numbers, threads);
      EXPECT_TRUE(out.Flush());
    }
    EXPECT_EQ(text, expected) << threads << " threads";
  }
}

VANTREL_CASE_TABLE(WriterThreadsTest, ThreadsCase, kThreadsCases);

}  // namespace
