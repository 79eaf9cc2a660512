/*
 * Tests RecordReader against a table of inputs. Each case wraps a string in a TextReader with the
 * given line-end convention, collects every record's line, fields and line number until Next()
 * returns false, and compares the whole list with the expected one. The cases cover numbering from
 * 1, fields cut at the first NUL while the line keeps it, a byte-order mark dropped from line one
 * only, and CR LF read as one line end.
 */
#include "ldraw/record_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "testing/case_table.h"

namespace {

// Owns copies of the record's views, since line() and fields() are valid only until the next call
// of Next().
struct Record {
  std::string line;
  std::string fields;
  std::int64_t line_number;

  bool operator==(const Record&) const = default;
};

// Lets gtest print a mismatched record with each string escaped, so embedded NULs and line ends
// show.
void PrintTo(const Record& r, std::ostream* os) {
  *os << testing::PrintToString(r.line) << " fields "
      << testing::PrintToString(r.fields) << " at " << r.line_number;
}

struct RecordCase {
  const char* name;
  std::string input;
  LineEnds line_ends;
  std::vector<Record> records;
};

// The UTF-8 byte-order mark.
const std::string kBom = "\xEF\xBB\xBF";

// Inputs holding a NUL are built with an explicit length, since constructing from a literal alone
// would stop at the first NUL.
const RecordCase kRecordCases[] = {
    {"lines_numbered_from_one", "2 24\n\n0 x", LineEnds::kLf,
     {{"2 24\n", "2 24\n", 1}, {"\n", "\n", 2}, {"0 x", "0 x", 3}}},
    // The fields end at the first NUL; the line is kept whole.
    {"fields_end_at_nul",
     std::string("1 16 a.dat\0b.dat\n\0" "2 24\n0 a\0b\0c\n", 31),
     LineEnds::kLf,
     {{std::string("1 16 a.dat\0b.dat\n", 17), "1 16 a.dat", 1},
      {std::string("\0" "2 24\n", 6), "", 2},
      {std::string("0 a\0b\0c\n", 8), "0 a", 3}}},
    // A byte-order mark is dropped from the first line's fields only.
    {"byte_order_mark_on_line_one", kBom + "0 x\n" + kBom + "0 y\n",
     LineEnds::kLf,
     {{kBom + "0 x\n", "0 x\n", 1}, {kBom + "0 y\n", kBom + "0 y\n", 2}}},
    {"byte_order_mark_then_nul", kBom + std::string("\0" "0 x\n", 5),
     LineEnds::kLf, {{kBom + std::string("\0" "0 x\n", 5), "", 1}}},
    // CR LF counts as one line end, and a NUL still ends the fields.
    {"crlf", std::string("a\r\nb\0c\r\nd\re\r\n", 13), LineEnds::kCrLf,
     {{"a\n", "a\n", 1},
      {std::string("b\0c\n", 4), "b", 2},
      {"d\re\n", "d\re\n", 3}}},
};

class RecordReaderTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordReaderTest, GivesLinesAndFields) {
  const RecordCase& c = GetParam();
  TextReader in(std::string_view(c.input), c.line_ends);
  RecordReader records(in);
  std::vector<Record> read;
  while (records.Next()) {
    read.push_back({std::string(records.line()), std::string(records.fields()),
                    records.line_number()});
  }
  EXPECT_EQ(read, c.records);
}

VANTREL_CASE_TABLE(RecordReaderTest, RecordCase, kRecordCases);

}  // namespace
