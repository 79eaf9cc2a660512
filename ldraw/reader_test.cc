#include "ldraw/reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/text_file.h"
#include "testing/case_table.h"
#include "testing/ldraw_text.h"

namespace {

using vantrel_testing::Bits;
using vantrel_testing::kByteOrderMark;
using vantrel_testing::LongComment;
using vantrel_testing::Repeat;

using SegmentCoordinates = std::array<double, 6>;

std::vector<SegmentCoordinates> Coordinates(const LineSet& lines) {
  std::vector<SegmentCoordinates> out;
  for (const LineRecord& line : lines.lines) {
    const Segment& s = line.segment;
    out.push_back({s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z});
  }
  return out;
}

const std::string kTriangle = "3 16 1 2 3 4 5 6 7 8 9\n";
const std::string kQuadrilateral = "4 16 1 2 3 4 5 6 7 8 9 10 11 12\n";
const std::string kLine = "2 24 1 2 3 4 5 6\n";
constexpr SegmentCoordinates kLineRead = {1, 2, 3, 4, 5, 6};

// --------------------------------------------------------------- line file

struct LineCase {
  const char* name;
  std::string input;
  std::vector<SegmentCoordinates> expected;
  std::string removed;  // what the removed-line file receives
  std::int64_t references = 0;  // type-1 records passed over
};

const LineCase kLineCases[] = {
    {"empty", "", {}, ""},
    {"line", kLine, {kLineRead}, ""},
    {"indented_with_tabs_and_spaces", " \t2 24 1 2 3 4 5 6\n", {kLineRead},
     ""},
    {"signed_type", "+2 24 1 2 3 4 5 6\n", {kLineRead}, ""},
    {"number_forms", "2 16 -1.5 .25 1e1 0x1p3 +2 -0\n",
     {{-1.5, 0.25, 10, 8, 2, -0.0}}, ""},
    {"text_after_last_field_ignored", "2 24 1 2 3 4 5 6 7 x\n", {kLineRead},
     ""},
    {"direct_colour", "2 0x2FF0000 1 2 3 4 5 6\n", {kLineRead}, ""},
    {"last_line_is_a_line_without_line_end", "0 a\n2 24 1 2 3 4 5 6",
     {kLineRead}, "0 a\n"},
    // Every other record goes to the removed-line file, whole and in order.
    {"other_records_in_order",
     "0 Name: x.dat\n" + kLine + "1 16 0 0 0 1 0 0 0 1 0 0 0 1 y.dat\n" +
         kTriangle + kQuadrilateral + "2 24 6 5 4 3 2 1\n" +
         "5 24 1 2 3 4 5 6 7 8 9 10 11 12\n\n  \t\nplain text\n",
     {kLineRead, {6, 5, 4, 3, 2, 1}},
     "0 Name: x.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 y.dat\n" + kTriangle +
         kQuadrilateral +
         "5 24 1 2 3 4 5 6 7 8 9 10 11 12\n\n  \t\nplain text\n",
     1},
    // Type-1 records are counted as the surface file's reader counts them,
    // well-formed or not.
    {"references_well_formed_or_not",
     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n1 x\n 01\n-1 16\n11 16\n",
     {},
     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n1 x\n 01\n-1 16\n11 16\n",
     3},
    {"last_line_without_line_end", "0 a\n0 b", {}, "0 a\n0 b"},
    // A record copied keeps no CR of a CR LF line end: the removed-line
    // file has one kind of line end.
    {"crlf_read_in_lf_mode", "0 a\r\n2 24 1 2 3 4 5 6\r\n0 b\rc\r\n",
     {kLineRead}, "0 a\n0 b\rc\n"},
    // Records that are not lines, however they start with 2.
    {"missing_coordinate", "2 24 1 2 3 4 5\n", {}, "2 24 1 2 3 4 5\n"},
    {"type_alone", "2\n", {}, "2\n"},
    {"malformed_coordinate", "2 24 1 2 3 4 5 y\n", {}, "2 24 1 2 3 4 5 y\n"},
    {"decimal_comma", "2 24 1,5 2 3 4 5 6\n", {}, "2 24 1,5 2 3 4 5 6\n"},
    {"nan_coordinate", "2 24 nan 2 3 4 5 6\n", {}, "2 24 nan 2 3 4 5 6\n"},
    {"nan_payload_coordinate", "2 24 1 2 3 4 5 nan(7)\n", {},
     "2 24 1 2 3 4 5 nan(7)\n"},
    {"infinite_coordinate", "2 24 1 2 3 4 inf 6\n", {},
     "2 24 1 2 3 4 inf 6\n"},
    {"overflowing_coordinate", "2 24 1 2 3 4 5 -1e999\n", {},
     "2 24 1 2 3 4 5 -1e999\n"},
    {"type_beyond_int", "4294967298 24 1 2 3 4 5 6\n", {},
     "4294967298 24 1 2 3 4 5 6\n"},
    // Fields end at a NUL; the removed copy holds the whole line.
    {"nul_after_fields", std::string("2 24 1 2 3 4 5 6\0 x\n", 20),
     {kLineRead}, ""},
    {"nul_inside_fields", std::string("2 24 1 2 3\0 4 5 6\n", 18), {},
     std::string("2 24 1 2 3\0 4 5 6\n", 18)},
    {"nul_first", std::string("\0" "2 24 1 2 3 4 5 6\n", 18), {},
     std::string("\0" "2 24 1 2 3 4 5 6\n", 18)},
    {"nul_in_comment", std::string("0 a\0b\0c\n", 8), {},
     std::string("0 a\0b\0c\n", 8)},
    // One line is one record, however long.
    {"long_comment", LongComment("2 24 1 2 3 4 5 6", 1500), {},
     LongComment("2 24 1 2 3 4 5 6", 1500)},
    {"long_line", "2 24 1 2 3 4 5 6" + std::string(3000, ' ') + "2\n",
     {kLineRead}, ""},
    // The byte-order mark opening a file is skipped for the fields only.
    {"byte_order_mark_before_line", kByteOrderMark + kLine + kLine,
     {kLineRead, kLineRead}, ""},
    {"byte_order_mark_before_comment", kByteOrderMark + "0 a\n" + kLine,
     {kLineRead}, kByteOrderMark + "0 a\n"},
    {"byte_order_mark_alone", kByteOrderMark, {}, kByteOrderMark},
    {"byte_order_mark_on_second_line", "0 a\n" + kByteOrderMark + kLine, {},
     "0 a\n" + kByteOrderMark + kLine},
};

class ReadLineFileTest : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLineFileTest, ReadsLinesAndCopiesTheRest) {
  const LineCase& c = GetParam();
  TextReader in(std::string_view(c.input), LineEnds::kLf);
  std::string removed_text;
  TextWriter removed(&removed_text, LineEnds::kLf);
  LineSet lines;
  ASSERT_EQ(ReadLineFile(in, &removed, lines), ReadResult::kOk);
  EXPECT_EQ(Coordinates(lines), c.expected);
  EXPECT_EQ(Bits(Coordinates(lines)), Bits(c.expected));
  EXPECT_EQ(removed_text, c.removed);
  EXPECT_EQ(lines.unfollowed_references, c.references);
}

TEST_P(ReadLineFileTest, ReadsLinesWithoutRemovedFile) {
  const LineCase& c = GetParam();
  TextReader in(std::string_view(c.input), LineEnds::kLf);
  LineSet lines;
  ASSERT_EQ(ReadLineFile(in, nullptr, lines), ReadResult::kOk);
  EXPECT_EQ(Coordinates(lines), c.expected);
  EXPECT_EQ(Bits(Coordinates(lines)), Bits(c.expected));
}

VANTREL_CASE_TABLE(ReadLineFileTest, LineCase, kLineCases);

// Without conditional lines, no line read is one.
TEST_P(ReadLineFileTest, ReadsNoConditionalLinesByDefault) {
  const LineCase& c = GetParam();
  TextReader in(std::string_view(c.input), LineEnds::kLf);
  LineSet lines;
  ASSERT_EQ(ReadLineFile(in, nullptr, lines), ReadResult::kOk);
  for (const LineRecord& line : lines.lines) EXPECT_FALSE(line.conditional);
}

// ------------------------------------------------ line file, conditional lines

using ConditionalCoordinates = std::array<double, 12>;

struct ConditionalCase {
  const char* name;
  std::string input;
  // Each line read: its twelve numbers (the last six 0 for an edge line)
  // and whether it is a conditional line.
  std::vector<std::pair<ConditionalCoordinates, bool>> expected;
  std::string removed;
};

const std::string kConditional = "5 24 1 2 3 4 5 6 7 8 9 10 11 12\n";
constexpr ConditionalCoordinates kConditionalRead = {1, 2, 3, 4,  5,  6,
                                                     7, 8, 9, 10, 11, 12};
constexpr ConditionalCoordinates kLineAsConditional = {1, 2, 3, 4, 5, 6,
                                                       0, 0, 0, 0, 0, 0};

const ConditionalCase kConditionalCases[] = {
    {"conditional_line", kConditional, {{kConditionalRead, true}}, ""},
    // In their places among the edge lines.
    {"among_edge_lines",
     "0 a\n" + kLine + kConditional + kLine + "5 16 0 0 0 1 1 1 2 2 2 3 3 3\n",
     {{kLineAsConditional, false},
      {kConditionalRead, true},
      {kLineAsConditional, false},
      {{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, true}},
     "0 a\n"},
    // The rules of edge lines: a direct colour, number forms, text after
    // the last field.
    {"same_rules_as_edge_lines",
     "+5 0x2FF0000 -1.5 .25 1e1 0x1p3 +2 -0 1 2 3 4 5 6 x\n",
     {{{-1.5, 0.25, 10, 8, 2, -0.0, 1, 2, 3, 4, 5, 6}, true}},
     ""},
    // Not complete, finite lines: to the removed-line file.
    {"eleven_numbers", "5 24 1 2 3 4 5 6 7 8 9 10 11\n", {},
     "5 24 1 2 3 4 5 6 7 8 9 10 11\n"},
    {"nan_control_point", "5 24 1 2 3 4 5 6 7 8 9 10 nan 12\n", {},
     "5 24 1 2 3 4 5 6 7 8 9 10 nan 12\n"},
    {"infinite_end", "5 24 1 2 3 4 inf 6 7 8 9 10 11 12\n", {},
     "5 24 1 2 3 4 inf 6 7 8 9 10 11 12\n"},
    {"overflowing_control_point", "5 24 1 2 3 4 5 6 7 8 9 10 11 1e999\n", {},
     "5 24 1 2 3 4 5 6 7 8 9 10 11 1e999\n"},
    {"no_colour", "5\n", {}, "5\n"},
};

class ReadConditionalLinesTest
    : public testing::TestWithParam<ConditionalCase> {};

TEST_P(ReadConditionalLinesTest, ReadsThemAsLines) {
  const ConditionalCase& c = GetParam();
  TextReader in(std::string_view(c.input), LineEnds::kLf);
  std::string removed_text;
  TextWriter removed(&removed_text, LineEnds::kLf);
  LineSet lines;
  ASSERT_EQ(ReadLineFile(in, &removed, lines, kLineLimit,
                         ConditionalLines::kLines),
            ReadResult::kOk);
  std::vector<std::pair<ConditionalCoordinates, bool>> got;
  for (const LineRecord& line : lines.lines) {
    const Segment& s = line.segment;
    got.push_back({{s.p1.x, s.p1.y, s.p1.z, s.p2.x, s.p2.y, s.p2.z,
                    line.control1.x, line.control1.y, line.control1.z,
                    line.control2.x, line.control2.y, line.control2.z},
                   line.conditional});
  }
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(removed_text, c.removed);
}

VANTREL_CASE_TABLE(ReadConditionalLinesTest, ConditionalCase,
                   kConditionalCases);

// Conditional lines count toward the limit with the edge lines; without
// them, they don't.
TEST(ReadConditionalLines, CountTowardTheLimit) {
  // The fourth line, past the limit of 3, is a conditional line.
  const std::string input = kLine + kConditional + kLine + "0 a\n" +
                            kConditional + "0 b\n";
  for (const auto& [conditional, result, stored, removed] :
       {std::tuple{ConditionalLines::kLines, ReadResult::kLimitExceeded,
                   std::size_t{3}, std::string("0 a\n")},
        std::tuple{ConditionalLines::kRemoved, ReadResult::kOk,
                   std::size_t{2},
                   kConditional + "0 a\n" + kConditional + "0 b\n"}}) {
    TextReader in(std::string_view(input), LineEnds::kLf);
    std::string removed_text;
    TextWriter out(&removed_text, LineEnds::kLf);
    LineSet lines;
    EXPECT_EQ(ReadLineFile(in, &out, lines, 3, conditional), result);
    EXPECT_EQ(lines.lines.size(), stored);
    EXPECT_EQ(removed_text, removed);
  }
}

TEST(ReadLineFile, CrLfLineEnds) {
  // Line ends come in as CR LF and go out as CR LF; a lone CR is kept.
  const std::string input =
      "0 a\r\n" + std::string("2 24 1 2 3 4 5 6\r\n") + "0 b\rc\r\n0 d";
  TextReader in(std::string_view(input), LineEnds::kCrLf);
  std::string removed_text;
  TextWriter removed(&removed_text, LineEnds::kCrLf);
  LineSet lines;
  ASSERT_EQ(ReadLineFile(in, &removed, lines), ReadResult::kOk);
  EXPECT_EQ(Coordinates(lines), (std::vector<SegmentCoordinates>{kLineRead}));
  EXPECT_EQ(removed_text, "0 a\r\n0 b\rc\r\n0 d");
}

// The limit of 1000 lines.
struct LineLimitCase {
  const char* name;
  std::string input;
  ReadResult result;
  std::size_t stored;
  std::string removed;
  std::size_t limit = kLineLimit;
};

const LineLimitCase kLineLimitCases[] = {
    {"thousand_lines", Repeat(kLine, 1000), ReadResult::kOk, 1000, ""},
    {"thousand_and_one_lines", Repeat(kLine, 1001),
     ReadResult::kLimitExceeded, 1000, ""},
    // Records up to the one past the limit are copied, none after it.
    {"copied_until_limit_exceeded",
     "0 a\n" + Repeat(kLine, 1000) + "0 b\n" + kLine + "0 c\n",
     ReadResult::kLimitExceeded, 1000, "0 a\n0 b\n"},
    // Records that are not lines don't count.
    {"non_lines_after_limit_reached",
     Repeat(kLine, 1000) + "0 a\n" + kTriangle + "2 24 1 2 3\n" +
         LongComment("2 24 1 2 3 4 5 6", 1100),
     ReadResult::kOk, 1000,
     "0 a\n" + kTriangle + "2 24 1 2 3\n" +
         LongComment("2 24 1 2 3 4 5 6", 1100)},
    // Another limit, as --no-limits sets.
    {"past_a_lower_limit", "0 a\n" + Repeat(kLine, 3) + "0 b\n" + kLine,
     ReadResult::kLimitExceeded, 3, "0 a\n0 b\n", 3},
    {"within_a_higher_limit", Repeat(kLine, 1500), ReadResult::kOk, 1500, "",
     1500},
};

class ReadLineFileLimitTest : public testing::TestWithParam<LineLimitCase> {};

TEST_P(ReadLineFileLimitTest, CountsLines) {
  const LineLimitCase& c = GetParam();
  TextReader in(std::string_view(c.input), LineEnds::kLf);
  std::string removed_text;
  TextWriter removed(&removed_text, LineEnds::kLf);
  LineSet lines;
  EXPECT_EQ(ReadLineFile(in, &removed, lines, c.limit), c.result);
  EXPECT_EQ(lines.lines.size(), c.stored);
  EXPECT_EQ(removed_text, c.removed);
}

VANTREL_CASE_TABLE(ReadLineFileLimitTest, LineLimitCase, kLineLimitCases);

// Records of a line's type that the reader can't read: how many, and the
// text line of the first.
struct UnreadCase {
  const char* name;
  ConditionalLines conditional;
  std::string input;
  std::int64_t count;
  std::int64_t first_line;
  LineEnds line_ends = LineEnds::kLf;
};

constexpr ConditionalLines kRemoved = ConditionalLines::kRemoved;

const UnreadCase kUnreadCases[] = {
    {"lines_decimal_comma", kRemoved, "2 24 1,5 2 3 4 5 6\n", 1, 1},
    {"lines_missing_a_field", kRemoved, kLine + "2 24 1 2 3 4 5\n", 1, 2},
    {"lines_inf_and_nan", kRemoved,
     kLine + kLine + "2 24 inf 2 3 4 5 6\n" + kLine + "2 24 1 2 3 nan 5 6\n",
     2, 3},
    {"lines_byte_order_mark_first_record", kRemoved,
     kByteOrderMark + "2 24 1 2\n" + kLine, 1, 1},
    {"lines_crlf_line_numbers", kRemoved, "0 a\r\n\r\n2 24 x\r\n", 1, 3,
     LineEnds::kCrLf},
    {"lines_other_types_not_counted", kRemoved,
     kLine + "3 16 bad\n4 16\n1 16 bad\n0 2 24\n5 24 1 2\n", 0, 0},
    {"conditional_missing_control_points", ConditionalLines::kLines,
     kLine + "5 24 1 2 3 4 5 6\n", 1, 2},
    {"conditional_and_line", ConditionalLines::kLines,
     "2 24 1\n5 24 1 2 3 4 5 6 7 8 9 10 11 inf\n", 2, 1},
};

class UnreadRecordsTest : public testing::TestWithParam<UnreadCase> {};

TEST_P(UnreadRecordsTest, CountsThemFromTheFirst) {
  const UnreadCase& c = GetParam();
  TextReader in(std::string_view(c.input), c.line_ends);
  // They go to the removed-line file as before.
  std::string removed_text;
  TextWriter removed(&removed_text, LineEnds::kLf);
  LineSet lines;
  ASSERT_EQ(ReadLineFile(in, &removed, lines, kLineLimit, c.conditional),
            ReadResult::kOk);
  EXPECT_EQ(lines.unread.count, c.count);
  EXPECT_EQ(lines.unread.first_line, c.first_line);
}

VANTREL_CASE_TABLE(UnreadRecordsTest, UnreadCase, kUnreadCases);

}  // namespace
