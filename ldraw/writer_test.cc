#include "ldraw/writer.h"

#include <gtest/gtest.h>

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
  lines.lines = c.lines;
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

}  // namespace
